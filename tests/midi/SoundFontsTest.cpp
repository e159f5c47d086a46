// One sound font choice for the built-in synthesizer's play and its render: given the same
// candidates, both must take the same sound font, skip the same damaged ones before it with the
// same reasons, and fail with the same words when none loads; the device's name must say before an
// open what the open will play; VORELIN_SOUNDFONTS must stand in for the defaults, and a sound font
// named by the caller must be the only one tried.
#include "midi/SoundFonts.h"
#include "midi/FluidSynthOutput.h"
#include "midi/FluidSynthRender.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace vorelin;
namespace fs = std::filesystem;

constexpr std::uint8_t NoteOn = 0x90, NoteOff = 0x80, C4 = 60;
constexpr std::size_t ShortBytes = 5000;
constexpr int SampleRate = 8000;

// The variable set for one scope, and put back as it was.
class SoundFontsVariable {
public:
    explicit SoundFontsVariable(const std::string& value) {
        if (const char* was = std::getenv(vorelin::SoundFontsVariable)) {
            m_was = was;
            m_wasSet = true;
        }
        setenv(vorelin::SoundFontsVariable, value.c_str(), 1);
    }
    ~SoundFontsVariable() {
        if (m_wasSet)
            setenv(vorelin::SoundFontsVariable, m_was.c_str(), 1);
        else
            unsetenv(vorelin::SoundFontsVariable);
    }
    SoundFontsVariable(const SoundFontsVariable&) = delete;
    SoundFontsVariable& operator=(const SoundFontsVariable&) = delete;

private:
    std::string m_was;
    bool m_wasSet = false;
};

class SoundFontsTest : public ::testing::Test {
protected:
    SoundFontsTest()
        : folder(fs::temp_directory_path() /
                 ("vorelin-soundfonts-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::create_directories(folder);
    }
    ~SoundFontsTest() override {
        std::error_code error;
        fs::remove_all(folder, error);
    }
    void SetUp() override {
        real = ChooseSoundFont(DefaultSoundFonts(), nullptr).Font;
        if (real.empty())
            GTEST_SKIP() << "skipped: no General MIDI sound font installed (scripts/install-deps.sh "
                            "installs timgm6mb-soundfont)";
        // Two good sound fonts, a file of garbage named as one, one cut short as a broken download
        // leaves it, and one whose header is right but whose inside only FluidSynth finds broken.
        fs::create_symlink(real, Path("first.sf2"));
        fs::create_symlink(real, Path("second.sf2"));
        std::ofstream(Path("garbage.sf2"), std::ios::binary) << "this is no sound font at all";
        std::ifstream in(real, std::ios::binary);
        std::string start(ShortBytes, '\0');
        in.read(start.data(), static_cast<std::streamsize>(start.size()));
        std::ofstream(Path("short.sf2"), std::ios::binary) << start;
        std::ofstream(Path("inside.sf2"), std::ios::binary)
            << std::string("RIFF\x10\0\0\0sfbk", 12) << "no chunks!!!";
        fs::create_directory(Path("folder.sf2"));
    }

    std::string Path(const std::string& name) const { return (folder / name).string(); }
    std::vector<std::string> Paths(const std::vector<std::string>& names) const {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(Path(name));
        return paths;
    }

    // Renders a note with those candidates; the sound font used, or the error's reason in failure.
    RenderedWav Render(const std::vector<std::string>& candidates, std::string& failure) const {
        const std::vector<TimedMessage> note = {{0, NoteOn, C4, 100}, {200, NoteOff, C4, 0}};
        try {
            return RenderMessagesToWav(note, 250, RenderOptions{candidates, SampleRate, 0.1},
                                       Path("render.wav"));
        } catch (const FileError& error) {
            failure = error.Reason();
        }
        return {};
    }

    fs::path folder;
    std::string real;
};

std::vector<std::string> SkippedPaths(const std::vector<SkippedSoundFont>& skipped) {
    std::vector<std::string> paths;
    for (const SkippedSoundFont& font : skipped)
        paths.push_back(font.Path);
    return paths;
}

struct ChoiceCase {
    const char* Name;
    std::vector<std::string> Candidates;
    std::string Font;                 // empty: none loads
    std::vector<std::string> Skipped; // those that are there and do not load, in order
    std::string Failure;              // the start of why none loads
};

// The same candidates through the device's name, its open (the play) and a render.
TEST_F(SoundFontsTest, PlayAndRenderTakeTheFirstThatLoadsAndSkipTheSameOnes) {
    const std::string bytes = std::to_string(fs::file_size(real));
    const std::vector<ChoiceCase> cases = {
        {"all good", {"first.sf2", "second.sf2"}, "first.sf2", {}, ""},
        {"the first damaged", {"garbage.sf2", "second.sf2"}, "second.sf2", {"garbage.sf2"}, ""},
        {"missing ones passed over, damaged ones skipped in order",
         {"missing.sf2", "folder.sf2", "garbage.sf2", "short.sf2", "first.sf2", "second.sf2"},
         "first.sf2",
         {"garbage.sf2", "short.sf2"},
         ""},
        {"all damaged",
         {"garbage.sf2", "missing.sf2", "short.sf2"},
         "",
         {"garbage.sf2", "short.sf2"},
         "no sound font loads (" + Path("garbage.sf2") + " does not load: not a sound font; " +
             Path("short.sf2") + " does not load: cut short (" + std::to_string(ShortBytes) + " of " + bytes +
             " bytes))"},
        {"none there",
         {"missing.sf2", "folder.sf2"},
         "",
         {},
         "no sound font found (tried " + Path("missing.sf2") + ", " + Path("folder.sf2") + ")"},
    };
    for (const ChoiceCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const std::vector<std::string> candidates = Paths(test.Candidates);
        const std::string font = test.Font.empty() ? "" : Path(test.Font);

        ::testing::internal::CaptureStderr();
        FluidSynthOutput play(FluidSynthOptions{candidates, Path("play.wav")});
        EXPECT_EQ(play.SoundFont(), font) << "named before the open";
        MidiHandle handle = NoMidiHandle;
        const bool opened = play.Open(0, handle);
        if (opened)
            play.Close(handle);
        std::string failure;
        const RenderedWav rendered = Render(candidates, failure);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

        EXPECT_EQ(opened, !font.empty()) << play.LastError();
        EXPECT_EQ(play.SoundFont(), font);
        EXPECT_EQ(SkippedPaths(play.SkippedSoundFonts()), Paths(test.Skipped));
        EXPECT_EQ(play.LastError(), test.Failure);
        EXPECT_EQ(rendered.SoundFont.Font, font);
        EXPECT_EQ(SkippedPaths(rendered.SoundFont.Skipped), font.empty() ? Paths({}) : Paths(test.Skipped));
        EXPECT_EQ(failure, test.Failure);
        if (!font.empty()) {
            EXPECT_GT(rendered.PeakDbfs, -60) << "the note is heard";
        }
    }
}

// A sound font whose header passes names the device until an open finds that FluidSynth cannot
// load it; the open takes the next, and from then on the name says so.
TEST_F(SoundFontsTest, AnOpenSkipsWhatOnlyFluidSynthFindsBroken) {
    const std::vector<std::string> candidates = Paths({"inside.sf2", "second.sf2"});
    FluidSynthOutput play(FluidSynthOptions{candidates, Path("play.wav")});
    EXPECT_EQ(play.SoundFont(), Path("inside.sf2"));
    MidiHandle handle = NoMidiHandle;
    ASSERT_TRUE(play.Open(0, handle)) << play.LastError();
    play.Close(handle);
    EXPECT_EQ(play.DeviceFullName(0), "VORELIN built-in synthesizer (second.sf2)");
    ASSERT_EQ(SkippedPaths(play.SkippedSoundFonts()), Paths({"inside.sf2"}));
    EXPECT_NE(play.SkippedSoundFonts()[0].Reason, "");

    std::string failure;
    const RenderedWav rendered = Render(candidates, failure);
    EXPECT_EQ(rendered.SoundFont.Font, Path("second.sf2")) << failure;
    EXPECT_EQ(SkippedPaths(rendered.SoundFont.Skipped), Paths({"inside.sf2"}));
}

// The variable stands in for the defaults of both, its list in the order given; a sound font named
// by the caller (render --soundfont) is the only one tried, the variable notwithstanding.
TEST_F(SoundFontsTest, TheVariableReplacesTheDefaultsAndANamedFontStandsAlone) {
    const SoundFontsVariable variable(Path("garbage.sf2") + ":" + Path("missing.sf2") +
                                      "::" + Path("second.sf2"));
    FluidSynthOutput play(FluidSynthOptions{{}, Path("play.wav")});
    EXPECT_EQ(play.SoundFont(), Path("second.sf2"));
    EXPECT_EQ(SkippedPaths(play.SkippedSoundFonts()), Paths({"garbage.sf2"}));
    std::string failure;
    EXPECT_EQ(Render({}, failure).SoundFont.Font, Path("second.sf2")) << failure;
    EXPECT_EQ(ChooseSoundFont({}, nullptr).Warnings(),
              std::vector<std::string>{"sound font skipped: " + Path("garbage.sf2") +
                                       " does not load: not a sound font"});

    Render({Path("garbage.sf2")}, failure);
    EXPECT_EQ(failure, "no sound font loads (" + Path("garbage.sf2") + " does not load: not a sound font)");
    Render({Path("missing.sf2")}, failure);
    EXPECT_EQ(failure, "no sound font found (tried " + Path("missing.sf2") + ")");

    const SoundFontsVariable none(Path("missing.sf2"));
    EXPECT_EQ(ChooseSoundFont({}, nullptr).Warnings(),
              std::vector<std::string>{"no sound font found (tried " + Path("missing.sf2") + ")"});
}

} // namespace
