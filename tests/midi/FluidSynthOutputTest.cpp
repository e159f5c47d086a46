// The built-in synthesizer where nothing may sound: a missing or broken sound font and a machine
// without a sound card must fail the open cleanly and quietly, and rendering into a WAV file
// must work with the sound fonts the install script brings. What the rendering sounds like is
// measured end to end (scripts/ci/midi-tests.sh).
#include "midi/FluidSynthOutput.h"
#include "tests/midi/JackEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace vorelin;
namespace fs = std::filesystem;

class FluidSynthOutputTest : public ::testing::Test {
protected:
    FluidSynthOutputTest()
        : folder(fs::temp_directory_path() /
                 ("vorelin-fluid-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::create_directories(folder);
    }
    ~FluidSynthOutputTest() override {
        std::error_code error;
        fs::remove_all(folder, error);
    }

    std::string Path(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first bytes of a file, as a download cut short leaves it.
void CopyStart(const std::string& from, const std::string& to, std::size_t bytes) {
    std::ifstream in(from, std::ios::binary);
    std::string start(bytes, '\0');
    in.read(start.data(), static_cast<std::streamsize>(bytes));
    start.resize(static_cast<std::size_t>(in.gcount()));
    std::ofstream(to, std::ios::binary) << start;
}

TEST_F(FluidSynthOutputTest, IsOneDeviceWithItsWholeName) {
    FluidSynthOutput synth(FluidSynthOptions{{"/usr/share/sounds/sf2/TimGM6mb.sf2"}, {}});
    EXPECT_EQ(synth.DeviceCount(), 1);
    EXPECT_EQ(synth.DeviceName(0), "VORELIN built-in synthesizer");
    EXPECT_EQ(synth.DeviceName(1), "");
    EXPECT_EQ(synth.DeviceName(-1), "");
    if (fs::exists("/usr/share/sounds/sf2/TimGM6mb.sf2")) {
        EXPECT_EQ(synth.DeviceFullName(0), "VORELIN built-in synthesizer (TimGM6mb.sf2)");
    }
    EXPECT_EQ(synth.DeviceFullName(1), "");
}

// Its name says the sound font it will play before it is opened: what is no file is passed over,
// and what is no sound font skipped.
TEST_F(FluidSynthOutputTest, IsNamedAfterTheFirstSoundFontThatLooksLikeOne) {
    const std::string real = FluidSynthOutput().SoundFont();
    ASSERT_NE(real, "") << "no General MIDI sound font: run scripts/install-deps.sh";
    std::ofstream(Path("second.sf2")) << "x";
    fs::create_symlink(real, Path("third.sf2"));
    fs::create_directory(Path("folder.sf2"));
    FluidSynthOutput synth(FluidSynthOptions{
        {Path("missing.sf2"), Path("folder.sf2"), Path("second.sf2"), Path("third.sf2"), real}, {}});
    EXPECT_EQ(synth.SoundFont(), Path("third.sf2"));
    EXPECT_EQ(synth.DeviceFullName(0), "VORELIN built-in synthesizer (third.sf2)");
    ASSERT_EQ(synth.SkippedSoundFonts().size(), 1u);
    EXPECT_EQ(synth.SkippedSoundFonts()[0].Text(), Path("second.sf2") + " does not load: not a sound font");
}

TEST_F(FluidSynthOutputTest, MissingSoundFontFailsTheOpenQuietly) {
    ::testing::internal::CaptureStderr();
    FluidSynthOutput synth(FluidSynthOptions{{Path("missing.sf2")}, Path("out.wav")});
    MidiHandle handle = 5;
    const bool opened = synth.Open(0, handle);
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(opened);
    EXPECT_EQ(handle, NoMidiHandle);
    EXPECT_EQ(synth.SoundFont(), "");
    EXPECT_EQ(synth.DeviceFullName(0), "VORELIN built-in synthesizer");
    EXPECT_NE(synth.LastError().find("sound font"), std::string::npos) << synth.LastError();
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(fs::exists(Path("out.wav")));
}

// A file that is no sound font, one cut short, one whose inside only FluidSynth finds broken (it
// and the libraries under it would say so on stderr if they were let), a WAV file that cannot be made.
TEST_F(FluidSynthOutputTest, BrokenSoundFontOrWavFileFailsTheOpenQuietly) {
    std::ofstream(Path("broken.sf2")) << "RIFF this is no sound font";
    const std::string real = FluidSynthOutput().SoundFont();
    ASSERT_NE(real, "") << "no General MIDI sound font: run scripts/install-deps.sh";
    CopyStart(real, Path("short.sf2"), 5000);
    // A RIFF sound font's header, true to the file's length, over bytes that are no chunks.
    std::ofstream(Path("inside.sf2"), std::ios::binary)
        << std::string("RIFF\x10\0\0\0sfbk", 12) << "no chunks!!!";
    struct Case {
        std::string SoundFont;
        std::string WavFile;
        std::string Reason;
    };
    const std::vector<Case> cases = {
        {Path("broken.sf2"), Path("out.wav"),
         "no sound font loads (" + Path("broken.sf2") + " does not load: not a sound font)"},
        {Path("short.sf2"), Path("out.wav"),
         "no sound font loads (" + Path("short.sf2") + " does not load: cut short (5000 of "},
        {Path("inside.sf2"), Path("out.wav"),
         "no sound font loads (" + Path("inside.sf2") + " does not load: "},
        {real, Path("no-such-folder/out.wav"), "no audio output could be opened (tried file)"},
    };
    for (const Case& test : cases) {
        ::testing::internal::CaptureStderr();
        FluidSynthOutput synth(FluidSynthOptions{{test.SoundFont}, test.WavFile});
        MidiHandle handle = 5;
        const bool opened = synth.Open(0, handle);
        const std::string printed = ::testing::internal::GetCapturedStderr();

        EXPECT_FALSE(opened) << test.Reason;
        EXPECT_EQ(handle, NoMidiHandle);
        EXPECT_NE(synth.LastError().find(test.Reason), std::string::npos) << synth.LastError();
        EXPECT_EQ(printed, "") << test.Reason;
    }
    EXPECT_FALSE(fs::exists(Path("out.wav")));
}

// Here that is most often a machine without a sound card, where every audio driver fails (and
// JACK's must not start a server of its own); on a desktop it opens. Either way, quietly.
TEST_F(FluidSynthOutputTest, TheSoundCardOpensOrFailsQuietly) {
    const vorelin::testing::NoJackServer noServer;
    ::testing::internal::CaptureStderr();
    FluidSynthOutput synth;
    MidiHandle handle = NoMidiHandle;
    const bool opened = synth.Open(0, handle);
    if (opened) {
        EXPECT_TRUE(synth.SendShortMessage(handle, ShortMessage(0xC0, 0, 0)));
        synth.Reset(handle);
        synth.Close(handle);
    }
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(printed, "");
    EXPECT_EQ(opened, handle != NoMidiHandle);
    // What the front ends show beside "ERROR OPENNING", through the interface the player sees.
    const MidiOutput& output = synth;
    EXPECT_EQ(output.OpenFailure(), opened ? "" : synth.LastError());
    if (!opened && !synth.SoundFont().empty()) {
        EXPECT_NE(synth.LastError().find("no audio output could be opened"), std::string::npos)
            << synth.LastError();
    }
}

TEST_F(FluidSynthOutputTest, RendersIntoAWavFileWithNewHandles) {
    FluidSynthOutput synth(FluidSynthOptions{DefaultSoundFonts(), Path("out.wav")});
    ASSERT_NE(synth.SoundFont(), "") << "no General MIDI sound font: run scripts/install-deps.sh";
    std::set<MidiHandle> seen;
    for (int round = 0; round < 2; ++round) {
        MidiHandle handle = NoMidiHandle;
        ASSERT_TRUE(synth.Open(0, handle)) << synth.LastError();
        EXPECT_TRUE(seen.insert(handle).second) << "handle " << handle << " given twice";
        const std::vector<std::uint32_t> messages = {
            ShortMessage(0xC0, 0, 0),    ShortMessage(0xB0, 7, 100),  ShortMessage(0x90, 60, 100),
            ShortMessage(0xE0, 0, 0x40), ShortMessage(0xA0, 60, 10),  ShortMessage(0xD0, 20, 0),
            ShortMessage(0x80, 60, 0),   ShortMessage(0x80, 61, 0), // a note that never sounded
            ShortMessage(0xF8, 0, 0),    ShortMessage(0x3C, 0x40, 0), ShortMessage(0xB0, 0xFF, 0xFF),
        };
        for (const std::uint32_t message : messages)
            EXPECT_TRUE(synth.SendShortMessage(handle, message)) << std::hex << message;
        synth.Reset(handle);
        synth.Close(handle);
        EXPECT_FALSE(synth.SendShortMessage(handle, ShortMessage(0x90, 60, 100)));
        synth.Close(handle);
    }
    const std::string wav = ReadAll(Path("out.wav"));
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 4), "WAVE");
}

TEST_F(FluidSynthOutputTest, NumbersOutsideTheDeviceDoNotOpen) {
    FluidSynthOutput synth(FluidSynthOptions{DefaultSoundFonts(), Path("out.wav")});
    for (const std::int32_t device : {-1, 1, 2}) {
        MidiHandle handle = 5;
        EXPECT_FALSE(synth.Open(device, handle)) << device;
        EXPECT_EQ(handle, NoMidiHandle);
    }
    EXPECT_FALSE(fs::exists(Path("out.wav")));
    synth.Reset(NoMidiHandle);
    synth.Close(NoMidiHandle);
}

} // namespace
