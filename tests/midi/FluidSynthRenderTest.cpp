// The built-in synthesizer rendering a play stream offline: the WAV file's samples must be
// silent where the stream rests and sound where it plays, each note from its scheduled frame
// (within FluidSynth's block), and the file as long as the schedule and the tail; and a render
// that cannot be done must say why and leave the file that was there.
#include "midi/FluidSynthRender.h"
#include "midi/FluidSynthOutput.h"
#include "platform/FileIo.h"
#include "playback/MidiFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace vorelin;
namespace fs = std::filesystem;

constexpr std::uint8_t Rest = 0xFF;
constexpr std::uint8_t Program = 0xC0, Controller = 0xB0, NoteOn = 0x90, NoteOff = 0x80;
constexpr std::uint8_t Volume = 7, Reverb = 91, Chorus = 93;
constexpr std::uint8_t C4 = 60;
constexpr int FluidBlockFrames = 64;
constexpr int OnsetLevel = 8; // of 32767: above the dither of a silent render

// 96 ticks per quarter note at 120 bpm: a quarter note lasts 500 ms.
constexpr std::uint16_t Ppqn = 96, Bpm = 120;

// A piano note of 250 ms, a rest of 1 s, and the same note again, without reverb or chorus so
// that the rest is silent once the first note has died away.
MemoryStream TwoNotesAroundARest() {
    MemoryStream stream;
    const std::vector<TimedEvent> records = {
        {0, Program, 0, 0},         {0, Controller, Volume, 100}, {0, Controller, Reverb, 0},
        {0, Controller, Chorus, 0}, {0, NoteOn, C4, 100},         {48, NoteOff, C4, 0},
        {192, 0, Rest, 0}, // 1000 ms
        {0, NoteOn, C4, 100},       {48, NoteOff, C4, 0},
    };
    for (const TimedEvent& record : records)
        WriteTimedEvent(stream, record);
    return stream;
}
constexpr std::int64_t FirstNoteMs = 0, FirstNoteOffMs = 250, SecondNoteMs = 1250, EndMs = 1500;

// Renders what the player sends for `passes` passes over the stream, as vorelin-cli render does.
double RenderStream(const MemoryStream& stream, int passes, const RenderOptions& options,
                    const std::string& wavPath) {
    std::int64_t endMs = 0;
    const std::vector<TimedMessage> schedule = PlaySchedule(stream, Ppqn, Bpm, passes, &endMs);
    return RenderMessagesToWav(schedule, endMs, options, wavPath).Seconds;
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t LittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
    return value;
}

// A 16-bit stereo PCM WAV file as the renderer writes it: its header checked, its frames as the
// louder of the two channels' magnitudes.
struct Wav {
    std::uint32_t SampleRate = 0;
    std::vector<int> Peaks; // one per frame

    // Root mean square over [fromMs, toMs), in full scale.
    double Rms(std::int64_t fromMs, std::int64_t toMs) const {
        const std::size_t from = FrameAt(fromMs), to = std::min(FrameAt(toMs), Peaks.size());
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += double(Peaks[i]) * Peaks[i];
        return to > from ? std::sqrt(sum / double(to - from)) / 32768.0 : 0.0;
    }
    // The first frame from fromMs on whose peak reaches level, or -1.
    std::int64_t FirstAbove(std::int64_t fromMs, int level) const {
        for (std::size_t i = FrameAt(fromMs); i < Peaks.size(); ++i)
            if (Peaks[i] >= level)
                return static_cast<std::int64_t>(i);
        return -1;
    }
    std::size_t FrameAt(std::int64_t ms) const { return static_cast<std::size_t>(ms * SampleRate / 1000); }
};

Wav ReadWav(const std::string& path) {
    const std::vector<std::uint8_t> file = ReadAll(path);
    Wav wav;
    EXPECT_GE(file.size(), 44u);
    if (file.size() < 44)
        return wav;
    const std::string text(file.begin(), file.begin() + 44);
    EXPECT_EQ(text.substr(0, 4), "RIFF");
    EXPECT_EQ(LittleEndian(file, 4, 4), file.size() - 8);
    EXPECT_EQ(text.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(LittleEndian(file, 16, 4), 16u);
    EXPECT_EQ(LittleEndian(file, 20, 2), 1u); // PCM
    EXPECT_EQ(LittleEndian(file, 22, 2), 2u); // stereo
    wav.SampleRate = LittleEndian(file, 24, 4);
    EXPECT_EQ(LittleEndian(file, 28, 4), wav.SampleRate * 4); // bytes per second
    EXPECT_EQ(LittleEndian(file, 32, 2), 4u);                 // bytes per frame
    EXPECT_EQ(LittleEndian(file, 34, 2), 16u);                // bits per sample
    EXPECT_EQ(text.substr(36, 4), "data");
    EXPECT_EQ(LittleEndian(file, 40, 4), file.size() - 44);
    for (std::size_t at = 44; at + 4 <= file.size(); at += 4) {
        const auto left = static_cast<std::int16_t>(LittleEndian(file, at, 2));
        const auto right = static_cast<std::int16_t>(LittleEndian(file, at + 2, 2));
        wav.Peaks.push_back(std::max(std::abs(int{left}), std::abs(int{right})));
    }
    return wav;
}

class FluidSynthRenderTest : public ::testing::Test {
protected:
    FluidSynthRenderTest()
        : folder(fs::temp_directory_path() /
                 ("vorelin-render-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::create_directories(folder);
    }
    ~FluidSynthRenderTest() override {
        std::error_code error;
        fs::remove_all(folder, error);
    }
    void SetUp() override {
        const FluidSynthOutput probe; // finds the first of the default sound fonts that exists
        if (probe.SoundFont().empty())
            GTEST_SKIP() << "skipped: no General MIDI sound font installed (scripts/install-deps.sh "
                            "installs timgm6mb-soundfont)";
        soundFont = probe.SoundFont();
    }

    std::string Path(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
    std::string soundFont;
};

TEST_F(FluidSynthRenderTest, SilentInTheRestAndSoundingWhereTheNotesPlay) {
    const std::string wavPath = Path("two notes.wav");
    ::testing::internal::CaptureStderr();
    const double seconds = RenderStream(TwoNotesAroundARest(), 1, RenderOptions{}, wavPath);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    const Wav wav = ReadWav(wavPath);
    ASSERT_EQ(wav.SampleRate, 44100u);
    // The schedule's 1.5 s and the tail's 0.5 s, to the frame.
    EXPECT_EQ(wav.Peaks.size(), 88'200u);
    EXPECT_DOUBLE_EQ(seconds, 2.0);

    const double firstNote = wav.Rms(FirstNoteMs, FirstNoteOffMs);
    const double restEnd = wav.Rms(SecondNoteMs - 500, SecondNoteMs);
    const double secondNote = wav.Rms(SecondNoteMs, EndMs);
    EXPECT_GT(firstNote, 0.005) << "the first note does not sound";
    EXPECT_GT(secondNote, 0.005) << "the second note does not sound";
    EXPECT_LT(restEnd, 0.0002) << "the rest is not silent";

    // Nothing sounds before its frame, and the second note sounds no later than FluidSynth's next
    // block and the attack the first note took: a message sent a millisecond late misses it.
    const std::int64_t attack = wav.FirstAbove(FirstNoteMs, OnsetLevel);
    const auto scheduled = static_cast<std::int64_t>(wav.FrameAt(SecondNoteMs));
    const std::int64_t onset = wav.FirstAbove(SecondNoteMs - 500, OnsetLevel);
    EXPECT_GE(attack, 0);
    EXPECT_LT(attack, FluidBlockFrames);
    EXPECT_GE(onset, scheduled);
    EXPECT_LE(onset, scheduled + FluidBlockFrames + attack);
}

struct LengthCase {
    int SampleRate;
    double TailSeconds;
    int Passes;
    std::size_t Frames;
};

TEST_F(FluidSynthRenderTest, LastsTheScheduleAndTheTailToTheFrame) {
    const LengthCase cases[] = {
        {48000, 0.25, 2, 144'000 + 12'000}, // two passes of 1.5 s
        {22050, 0.0, 1, 33'075},
        {8000, 0.1, 1, 12'000 + 800},
        {44100, 0.3, 0, 13'230}, // no pass: the tail alone
    };
    for (const LengthCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.SampleRate) + " Hz, " + std::to_string(test.Passes) + " passes");
        const std::string wavPath = Path("length.wav");
        const RenderOptions options{{soundFont}, test.SampleRate, test.TailSeconds};
        const double seconds = RenderStream(TwoNotesAroundARest(), test.Passes, options, wavPath);
        const Wav wav = ReadWav(wavPath);
        EXPECT_EQ(wav.SampleRate, static_cast<std::uint32_t>(test.SampleRate));
        EXPECT_EQ(wav.Peaks.size(), test.Frames);
        EXPECT_DOUBLE_EQ(seconds, double(test.Frames) / test.SampleRate);
        if (test.Passes == 2) {
            EXPECT_GT(wav.Rms(EndMs + SecondNoteMs, 2 * EndMs), 0.005) << "the second pass does not sound";
            EXPECT_LT(wav.Rms(EndMs + SecondNoteMs - 500, EndMs + SecondNoteMs), 0.0002);
        }
    }
}

// A list that does not come from the player's schedule may hold messages past its end: they are
// left out, and the file still ends where the list says.
TEST_F(FluidSynthRenderTest, MessagesPastTheEndAreLeftOut) {
    const std::string wavPath = Path("past the end.wav");
    const std::vector<TimedMessage> messages = {{0, Program, 0, 0}, {2000, NoteOn, C4, 100}};
    const double seconds =
        RenderMessagesToWav(messages, 1000, RenderOptions{{soundFont}, 8000, 0.5}, wavPath).Seconds;
    EXPECT_DOUBLE_EQ(seconds, 1.5);
    const Wav wav = ReadWav(wavPath);
    EXPECT_EQ(wav.Peaks.size(), 12'000u);
    EXPECT_LT(wav.Rms(0, 1500), 0.0002) << "a note past the end sounds";
}

TEST_F(FluidSynthRenderTest, ReplacesTheFileThatWasThere) {
    const std::string wavPath = Path("old.wav");
    std::ofstream(wavPath) << "the old file";
    RenderStream(TwoNotesAroundARest(), 1, RenderOptions{{soundFont}}, wavPath);
    EXPECT_EQ(ReadWav(wavPath).Peaks.size(), 88'200u);
}

struct FailureCase {
    const char* Name;
    RenderOptions Options;
    std::string WavPath;
    std::string Reason; // found in the error's reason
};

TEST_F(FluidSynthRenderTest, FailsQuietlyAndLeavesTheFileThatWasThere) {
    std::ofstream(Path("broken.sf2")) << "RIFF this is no sound font";
    fs::create_directory(Path("folder.sf2"));
    fs::create_directory(Path("folder.wav"));
    const std::string wavPath = Path("kept.wav");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<FailureCase> cases = {
        {"missing sound fonts",
         {{Path("missing.sf2"), Path("folder.sf2")}},
         wavPath,
         "no sound font found (tried " + Path("missing.sf2") + ", " + Path("folder.sf2") + ")"},
        {"broken sound font",
         {{Path("missing.sf2"), Path("broken.sf2")}},
         wavPath,
         "no sound font loads (" + Path("broken.sf2") + " does not load"},
        {"sample rate too low",
         {{soundFont}, 4000},
         wavPath,
         "a sample rate of 4000 Hz is outside 8000 to 96000 Hz"},
        {"sample rate too high", {{soundFont}, 192000}, wavPath, "192000 Hz is outside"},
        {"no sample rate", {{soundFont}, 0}, wavPath, "0 Hz is outside"},
        {"negative tail", {{soundFont}, 44100, -0.5}, wavPath, "seconds is no length"},
        {"tail not a number", {{soundFont}, 44100, nan}, wavPath, "seconds is no length"},
        {"endless tail", {{soundFont}, 44100, infinity}, wavPath, "seconds is no length"},
        {"tail past a WAV file",
         {{soundFont}, 44100, 7 * 3600.0},
         wavPath,
         "a tail of 25200 seconds, longer than a WAV file holds at 44100 Hz"},
        {"no such folder", {{soundFont}}, Path("missing/out.wav"), ""},
        {"a folder", {{soundFont}}, Path("folder.wav"), "a folder"},
    };
    for (const FailureCase& test : cases) {
        SCOPED_TRACE(test.Name);
        std::ofstream(wavPath) << "the old file";
        ::testing::internal::CaptureStderr();
        try {
            RenderStream(TwoNotesAroundARest(), 1, test.Options, test.WavPath);
            ADD_FAILURE() << "rendered";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), test.WavPath);
            EXPECT_NE(error.Reason().find(test.Reason), std::string::npos) << error.Reason();
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        std::ifstream kept(wavPath);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
                  "the old file");
    }
    EXPECT_FALSE(fs::exists(Path("missing")));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4); // no leftovers
}

// Given one message at a time, as the player's schedule makes them, the file is the same as from
// the whole list, and it takes its place only when the caller commits it.
TEST_F(FluidSynthRenderTest, RendersASourceIntoTheFileAsItGoes) {
    const MemoryStream stream = TwoNotesAroundARest();
    const RenderOptions options{{soundFont}, 8000, 0.25};
    RenderStream(stream, 3, options, Path("list.wav"));
    std::int64_t endMs = 0;
    PlaySchedule(stream, Ppqn, Bpm, 3, &endMs);
    ScheduleReader source(stream, Ppqn, Bpm, 3);
    AtomicFileWriter wav(Path("source.wav"));
    EXPECT_DOUBLE_EQ(RenderMessagesToWav(source, endMs, options, wav).Seconds, 4.75);
    EXPECT_FALSE(fs::exists(Path("source.wav")));
    wav.Commit();
    EXPECT_EQ(ReadAll(Path("source.wav")), ReadAll(Path("list.wav")));
}

// The messages of a pass, the stop asked for after the given one, as an interrupt would.
class StoppingSource : public TimedMessageSource {
public:
    StoppingSource(const MemoryStream& stream, std::atomic<int>& stop, std::size_t stopAfter)
        : m_schedule(stream, Ppqn, Bpm, 1), m_stop(stop), m_stopAfter(stopAfter) {}
    bool Next(TimedMessage& message) override {
        if (m_given++ == m_stopAfter)
            m_stop = 2;
        return m_schedule.Next(message);
    }

private:
    ScheduleReader m_schedule;
    std::atomic<int>& m_stop;
    std::size_t m_stopAfter;
    std::size_t m_given = 0;
};

// A render stopped half way throws and puts nothing in place: the old file stays, and no
// temporary file is left.
TEST_F(FluidSynthRenderTest, AStoppedRenderLeavesWhatWasThere) {
    const std::string wavPath = Path("kept.wav");
    for (const std::size_t stopAfter : {std::size_t{0}, std::size_t{6}}) {
        SCOPED_TRACE(stopAfter);
        std::ofstream(wavPath) << "the old file";
        std::atomic<int> stop{0};
        RenderOptions options{{soundFont}, 8000, 0.5};
        options.Stop = &stop;
        StoppingSource source(TwoNotesAroundARest(), stop, stopAfter);
        {
            AtomicFileWriter wav(wavPath);
            EXPECT_THROW(RenderMessagesToWav(source, EndMs, options, wav), RenderStopped);
        }
        std::ifstream kept(wavPath);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
                  "the old file");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

// A stream longer than a WAV file holds (4 GiB: 37 h at 8 kHz, 6 h 45 min at 44.1 kHz) is refused
// before it is rendered.
TEST_F(FluidSynthRenderTest, RefusesAStreamLongerThanAWavFile) {
    MemoryStream stream;
    WriteTimedEvent(stream, {0, NoteOn, C4, 100});
    WriteTimedEvent(stream, {0x7FFFFFFF, 0, Rest, 0}); // 129 days at 96 ticks and 120 bpm
    for (const int sampleRate : {8000, 96000}) {
        try {
            RenderStream(stream, 1, RenderOptions{{soundFont}, sampleRate}, Path("long.wav"));
            ADD_FAILURE() << "rendered";
        } catch (const FileError& error) {
            EXPECT_NE(error.Reason().find(
                          "the stream plays for 11184810 seconds, longer than a WAV file holds at " +
                          std::to_string(sampleRate) + " Hz"),
                      std::string::npos)
                << error.Reason();
        }
    }
    EXPECT_FALSE(fs::exists(Path("long.wav")));
}

// The level: a gain makes the same samples louder or quieter, one too loud for 16 bits is cut off
// and said to be, normalizing peaks the file at -1 dBFS, a silent render stays silent, and the
// peak returned is the file's own.
TEST_F(FluidSynthRenderTest, TheLevelScalesTheSameSamplesAndThePeakIsTheFiles) {
    std::int64_t endMs = 0;
    const std::vector<TimedMessage> schedule = PlaySchedule(TwoNotesAroundARest(), Ppqn, Bpm, 1, &endMs);
    RenderOptions options{{soundFont}};
    const RenderedWav plain = RenderMessagesToWav(schedule, endMs, options, Path("plain.wav"));
    const Wav plainWav = ReadWav(Path("plain.wav"));
    ASSERT_FALSE(plain.Clipped);
    ASSERT_LT(plain.PeakDbfs, -6.0);

    struct Case {
        const char* Name;
        double GainDb;
        bool Normalize;
        bool Clipped;
    };
    for (const Case& c : {Case{"quieter", -12, false, false}, Case{"louder", 6, false, false},
                          Case{"too loud", 40, false, true}, Case{"normalized", 0, true, false}}) {
        SCOPED_TRACE(c.Name);
        options.GainDb = c.GainDb;
        if (c.Normalize) {
            fs::remove(Path("level.wav"));
            ScheduleReader first(TwoNotesAroundARest(), Ppqn, Bpm, 1);
            options.GainDb = NormalizingGainDb(first, endMs, options, Path("level.wav"));
            EXPECT_FALSE(fs::exists(Path("level.wav"))) << "a measure writes a file";
        }
        const RenderedWav rendered = RenderMessagesToWav(schedule, endMs, options, Path("level.wav"));
        const Wav wav = ReadWav(Path("level.wav"));
        ASSERT_EQ(wav.Peaks.size(), plainWav.Peaks.size());

        const double db = c.Normalize ? NormalizedPeakDbfs - plain.PeakDbfs : c.GainDb;
        const double factor = std::pow(10.0, db / 20);
        std::size_t unlike = 0;
        for (std::size_t i = 0; i < wav.Peaks.size(); ++i) {
            // Both rounded from the same samples; full scale is 32767 up and 32768 down.
            const double expected = std::min(factor * plainWav.Peaks[i], 32768.0);
            const double slack = 1 + factor / 2 + (expected >= 32767 ? 1 : 0);
            if (std::abs(wav.Peaks[i] - expected) > slack)
                ++unlike;
        }
        EXPECT_EQ(unlike, 0u) << "frames that are not the plain render's made " << db << " dB louder";
        const int filePeak = *std::max_element(wav.Peaks.begin(), wav.Peaks.end());
        EXPECT_NEAR(rendered.PeakDbfs, 20 * std::log10(filePeak / 32768.0), 1e-9);
        EXPECT_EQ(rendered.Clipped, c.Clipped);
        if (c.Normalize) {
            EXPECT_NEAR(rendered.PeakDbfs, NormalizedPeakDbfs, 0.01);
        }
    }

    const std::vector<TimedMessage> silence = {{0, Program, 0, 0}};
    TimedMessageList measured(silence);
    options.GainDb = NormalizingGainDb(measured, 500, options, Path("silent.wav"));
    EXPECT_EQ(options.GainDb, 0.0) << "a silent render is made louder";
    const RenderedWav silent = RenderMessagesToWav(silence, 500, options, Path("silent.wav"));
    EXPECT_TRUE(std::isinf(silent.PeakDbfs) && silent.PeakDbfs < 0) << silent.PeakDbfs;
    EXPECT_FALSE(silent.Clipped);
    const Wav silentWav = ReadWav(Path("silent.wav"));
    EXPECT_EQ(*std::max_element(silentWav.Peaks.begin(), silentWav.Peaks.end()), 0);
}

} // namespace
