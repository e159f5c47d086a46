// The player's schedule without a player, checked against the player itself on small streams and
// on the streams the audition commands build from real styles; and the stream as a MIDI file,
// byte for byte.
#include "playback/MidiFileWriter.h"

#include "convert/SectionAssignment.h"
#include "playback/Audition.h"
#include "playback/Player.h"
#include "style/StyleLoader.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingMidiOutput.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorelin {
void PrintTo(const TimedMessage& message, std::ostream* out) {
    *out << message.TimeMs << " ms: " << std::hex << int{message.Status} << ' ' << int{message.Data1} << ' '
         << int{message.Data2} << std::dec;
}
} // namespace vorelin

namespace {

using namespace vorelin;
using namespace vorelin::testing;
namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;
using Schedule = std::vector<TimedMessage>;

constexpr std::uint8_t Ext = 0xFF, End = 0xFC; // the rest codes: time extension, end of pattern
constexpr std::uint8_t NoteOn = 0x90, NoteOff = 0x80, ProgramCh10 = 0xC9, ControllerCh10 = 0xB9;
constexpr std::uint8_t C4 = 60, E4 = 64;

MemoryStream Stream(const std::vector<TimedEvent>& records) {
    MemoryStream stream;
    for (const TimedEvent& record : records)
        WriteTimedEvent(stream, record);
    return stream;
}

// Hex digits in pairs; blanks between them are for the reader.
Bytes Hex(std::string_view text) {
    Bytes bytes;
    std::string digits;
    for (const char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c)) != 0)
            digits += c;
        else
            EXPECT_TRUE(c == ' ') << "not hex: " << c;
    }
    EXPECT_EQ(digits.size() % 2, 0u) << text;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// What the real player sends for passes passes, and when it resets the output. Each wait lasts
// exactly its length: the pump moves the clock 1 ms at every turn but the first of each wait
// (a new wait has read a new record, or begun a new pass after a count line).
struct PlayerRun {
    Schedule Sent;
    std::int64_t ResetMs = -1;
};

PlayerRun PlayWithThePlayer(MemoryStream stream, std::uint16_t ppqn, std::uint16_t bpm, int passes) {
    auto ws = std::make_unique<Workspace>();
    RecordingUi ui;
    ManualClock clock;
    RecordingMidiOutput midi(clock);
    ws->Repeat = passes > 1;
    std::pair<std::size_t, std::size_t> lastWait{~std::size_t{0}, 0};
    ui.OnProcessMessages = [&](int) {
        const std::pair<std::size_t, std::size_t> wait{stream.Position(), ws->PlayLog.size()};
        if (wait == lastWait)
            clock.Advance(1);
        lastWait = wait;
        ws->Repeat = static_cast<int>(ws->PlayLog.size()) + 1 < passes;
    };
    PlayStream(*ws, ui, midi, clock, stream, ppqn, bpm);

    PlayerRun run;
    for (const SentMessage& sent : midi.Sent)
        run.Sent.push_back({sent.TimeMs, sent.Status, sent.Data1, sent.Data2});
    for (const RecordedCall& call : midi.Calls)
        if (call.Kind == MidiCall::Reset)
            run.ResetMs = call.TimeMs;
    EXPECT_EQ(ws->PlayLog.size(), static_cast<std::size_t>(PlayedPasses(stream, ppqn, bpm, passes)));
    return run;
}

// The schedule and the player agree on every message and time, and the player's closing pause
// of 500 ms begins at the schedule's total.
void ExpectThePlayersSchedule(const MemoryStream& stream, std::uint16_t ppqn, std::uint16_t bpm, int passes) {
    SCOPED_TRACE("ppqn " + std::to_string(ppqn) + ", bpm " + std::to_string(bpm) + ", " +
                 std::to_string(passes) + " passes");
    std::int64_t totalMs = -1;
    const Schedule schedule = PlaySchedule(stream, ppqn, bpm, passes, &totalMs);
    const PlayerRun run = PlayWithThePlayer(stream, ppqn, bpm, passes);
    EXPECT_EQ(schedule, run.Sent);
    EXPECT_EQ(totalMs + 500, run.ResetMs);
}

TEST(PlaySchedule, RestsMoveTheTimeOnAndSendNothing) {
    // At 96 ticks per quarter note and 120 bpm a tick lasts 5.208 ms.
    const MemoryStream stream = Stream({
        {0, NoteOn, C4, 100},
        {10, 0x00, Ext, 2},   // 10 + 2 x 256 = 522 ticks: 2718.75 ms
        {96, NoteOff, C4, 0}, // 500 ms after the rest
        {0, NoteOn, End, 0},  // a rest, whatever its status: 0 ms
        {0, NoteOn, E4, 90},
        {96, NoteOff, E4, 0x80}, // sent unchanged, data byte and all
        {192, 0x00, End, 1},     // 448 ticks at the end: 2333.33 ms
    });
    std::int64_t totalMs = -1;

    const Schedule schedule = PlaySchedule(stream, 96, 120, 1, &totalMs);

    EXPECT_EQ(schedule, (Schedule{{0, NoteOn, C4, 100},
                                  {3219, NoteOff, C4, 0},
                                  {3219, NoteOn, E4, 90},
                                  {3719, NoteOff, E4, 0x80}}));
    EXPECT_EQ(totalMs, 3719 + 2333);
}

TEST(PlaySchedule, EachWaitIsRoundedOnItsOwnAndTheWaitsAddUp) {
    // 2.5, 2.5, 2.5 and 7.5 ms, halves to even: 2, 2, 2 and 8, where the exact times would be
    // 2.5, 5, 7.5 and 15.
    const MemoryStream stream = Stream({
        {1, NoteOn, C4, 100},
        {1, NoteOff, C4, 0},
        {1, NoteOn, E4, 100},
        {3, NoteOff, E4, 0},
    });
    std::int64_t totalMs = -1;

    const Schedule schedule = PlaySchedule(stream, 96, 250, 1, &totalMs);

    EXPECT_EQ(
        schedule,
        (Schedule{{2, NoteOn, C4, 100}, {4, NoteOff, C4, 0}, {6, NoteOn, E4, 100}, {14, NoteOff, E4, 0}}));
    EXPECT_EQ(totalMs, 14);
}

TEST(PlaySchedule, EveryPassPlaysTheWholeStreamSetupIncluded) {
    const MemoryStream stream = Stream({
        {0, ProgramCh10, 25, 0},
        {0, ControllerCh10, 7, 100},
        {0, NoteOn, C4, 100},
        {96, NoteOff, C4, 0},
        {96, 0, Ext, 0}, // the pass ends with a rest: the next pass begins after it
    });
    std::int64_t totalMs = -1;

    const Schedule schedule = PlaySchedule(stream, 96, 120, 3, &totalMs);

    Schedule expected;
    for (const std::int64_t start : {0, 1000, 2000}) {
        expected.push_back({start, ProgramCh10, 25, 0});
        expected.push_back({start, ControllerCh10, 7, 100});
        expected.push_back({start, NoteOn, C4, 100});
        expected.push_back({start + 500, NoteOff, C4, 0});
    }
    EXPECT_EQ(schedule, expected);
    EXPECT_EQ(totalMs, 3000);
}

TEST(PlaySchedule, NothingForNoPassesNoRecordOrATrailingPiece) {
    MemoryStream stream = Stream({{96, NoteOn, C4, 100}});
    std::int64_t totalMs = -1;
    for (const int passes : {0, -1, std::numeric_limits<int>::min()}) {
        EXPECT_EQ(PlaySchedule(stream, 96, 120, passes, &totalMs), Schedule{}) << passes;
        EXPECT_EQ(totalMs, 0) << passes;
    }
    EXPECT_EQ(PlaySchedule(MemoryStream(), 96, 120, std::numeric_limits<int>::max(), &totalMs), Schedule{});
    EXPECT_EQ(totalMs, 0);

    // Seven bytes of a second record are not one, and the stream's position stays where it was.
    const std::uint8_t piece[7] = {1, 0, 0, 0, NoteOff, C4, 0};
    stream.Write(piece, sizeof piece);
    stream.Seek(3);
    EXPECT_EQ(PlaySchedule(stream, 96, 120, 2, &totalMs),
              (Schedule{{500, NoteOn, C4, 100}, {1000, NoteOn, C4, 100}}));
    EXPECT_EQ(totalMs, 1000);
    EXPECT_EQ(stream.Position(), 3u);
    EXPECT_EQ(PlaySchedule(stream, 96, 120, 1).size(), 1u); // without a total
}

TEST(PlaySchedule, NoResolutionWaitsNothingAndNoTempoPlaysAt120) {
    const MemoryStream stream = Stream({{96, NoteOn, C4, 100}, {96, NoteOff, C4, 0}});
    std::int64_t totalMs = -1;
    EXPECT_EQ(PlaySchedule(stream, 0, 120, 1, &totalMs),
              (Schedule{{0, NoteOn, C4, 100}, {0, NoteOff, C4, 0}}));
    EXPECT_EQ(totalMs, 0);
    EXPECT_EQ(PlaySchedule(stream, 96, 0, 1, &totalMs),
              (Schedule{{500, NoteOn, C4, 100}, {1000, NoteOff, C4, 0}}));
    EXPECT_EQ(totalMs, 1000);
}

TEST(PlaySchedule, TimesStopAtTheLargestValue) {
    // The longest rest at 1 tick per quarter note and 1 bpm waits about 8,000 years; 40,000 passes
    // of it would pass the range of a 64-bit millisecond count.
    const MemoryStream stream = Stream({{0, NoteOn, C4, 100}, {0xFFFFFFFF, 0, Ext, 0xFF}});
    std::int64_t totalMs = 0;

    const Schedule schedule = PlaySchedule(stream, 1, 1, 40'000, &totalMs);

    ASSERT_EQ(schedule.size(), 40'000u);
    EXPECT_EQ(schedule[1].TimeMs, (0xFFFFFFFFLL + 0xFF00) * 60'000);
    EXPECT_EQ(schedule.back().TimeMs, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(totalMs, std::numeric_limits<std::int64_t>::max());
    for (std::size_t i = 1; i < schedule.size(); ++i)
        ASSERT_LE(schedule[i - 1].TimeMs, schedule[i].TimeMs) << i;
}

TEST(PlaySchedule, IsWhatThePlayerSends) {
    const std::vector<std::vector<TimedEvent>> streams = {
        {{0, NoteOn, C4, 100}},
        {{0, ProgramCh10, 1, 0},
         {0, NoteOn, C4, 100},
         {0, NoteOn, E4, 100},
         {7, NoteOff, C4, 0},
         {13, NoteOff, E4, 0}},
        {{3, NoteOn, C4, 100}, {10, 0, Ext, 2}, {1, NoteOff, C4, 0}, {0, NoteOn, End, 0}, {5, 0, End, 1}},
        {{1, NoteOn, C4, 100}, {1, NoteOff, C4, 0}, {1, NoteOn, C4, 100}, {3, NoteOff, C4, 0}},
        {{0, 0, Ext, 0}, {0, 0, End, 0}}, // rests alone
    };
    const std::pair<std::uint16_t, std::uint16_t> timeBases[] = {
        {96, 250}, {96, 120}, {1920, 97}, {7, 30}, {0, 120}};
    for (const auto& records : streams) {
        const MemoryStream stream = Stream(records);
        for (const auto& [ppqn, bpm] : timeBases)
            for (const int passes : {1, 3})
                ExpectThePlayersSchedule(stream, ppqn, bpm, passes);
    }
}

// The streams the audition commands build from real styles: style channels at the style's
// resolution, and CKF parts and merged sections at 96 ticks per quarter note.
TEST(PlaySchedule, IsWhatThePlayerSendsForRealStyles) {
    const fs::path folder = VORELIN_STYLES_DIR;
    const char* const styles[] = {"8Beat.T160.sty", "JazzBluesSimple.S740.sty", "RocknRoll.sty"};
    if (!fs::exists(folder / styles[0]))
        GTEST_SKIP() << "no style collection at " << folder;
    for (const char* name : styles) {
        SCOPED_TRACE(name);
        auto ws = std::make_unique<Workspace>();
        RecordingUi ui;
        LoadStyle(*ws, ui, (folder / name).string());
        ConvertStyle(*ws, ui);
        const auto bpm = static_cast<std::uint16_t>(ws->TempoBpm);
        int played = 0;
        for (int c = 0; c < MidiChannels; ++c) {
            const MemoryStream stream = StyleChannelStream(*ws, 4, c);
            played += stream.Size() > 0 ? 1 : 0;
            ExpectThePlayersSchedule(stream, ws->Ppqn, bpm, 1);
        }
        for (int j = 0; j < CkfSections; ++j) {
            for (int p = 0; p < CkfParts; ++p)
                ExpectThePlayersSchedule(PatternPartStream(*ws, j, p), CkfTicksPerQuarter, bpm, 1);
            ExpectThePlayersSchedule(PatternSectionStream(*ws, j), CkfTicksPerQuarter, bpm, 2);
        }
        EXPECT_GT(played, 3);
    }
}

// The header and the track of a file whose track is the tempo event and then body.
Bytes MidiFile(std::uint16_t division, const Bytes& tempoAndBody) {
    const std::size_t length = tempoAndBody.size();
    return Join({Hex("4D 54 68 64  00 00 00 06"), // MThd, 6 bytes
                 Hex("00 00  00 01"),             // format 0, one track
                 {static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)},
                 Hex("4D 54 72 6B"), // MTrk
                 {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                  static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)},
                 tempoAndBody});
}

const Bytes Tempo120 = Hex("00 FF 51 03 07 A1 20"); // 500,000 microseconds per quarter note
const Bytes EndOfTrack = Hex("FF 2F 00");

TEST(StreamToMidiFile, SmallStreamByteForByte) {
    const MemoryStream stream = Stream({
        {0, ProgramCh10, 25, 0x77}, // one data byte
        {0, ControllerCh10, 7, 100},
        {0, 0x99, 36, 100},
        {48, 0x89, 36, 0},
        {10, 0x00, Ext, 1},    // rest: 266 ticks for the next event
        {0, 0xD9, 0x85, 0x33}, // channel pressure, its data byte cut to seven bits
        {20, 0xF8, 0, 0},      // a system message: left out, its 20 ticks carried
        {0, 0x3C, 0x40, 0},    // a data byte where the status should be: left out
        {5, 0xE9, 0x00, 0xC0}, // pitch wheel
        {100, NoteOn, End, 0}, // the end event: 100 ticks for the next pass
    });

    const Bytes file = StreamToMidiFile(stream, 96, 120, 2);

    const Bytes expected = Hex("4D 54 68 64  00 00 00 06" // MThd, 6 bytes
                               "00 00  00 01  00 60"      // format 0, one track, 96 ticks per quarter
                               "4D 54 72 6B  00 00 00 39" // MTrk, 57 bytes
                               "00 FF 51 03 07 A1 20"     // tempo: 500,000 us per quarter (120 bpm)
                               "00 C9 19"                 // program 25 on channel 10
                               "00 B9 07 64"              // volume 100
                               "00 99 24 64"              // note on 36
                               "30 89 24 00"              // 48 ticks: note off
                               "82 0A D9 05"              // 266 ticks: channel pressure 5
                               "19 E9 00 40"              // 25 ticks: pitch wheel 0x2000
                               "64 C9 19"                 // pass 2, 100 ticks after the end event
                               "00 B9 07 64"
                               "00 99 24 64"
                               "30 89 24 00"
                               "82 0A D9 05"
                               "19 E9 00 40"
                               "64 FF 2F 00"); // 100 ticks: end of track
    EXPECT_EQ(file, expected);
}

struct DeltaCase {
    std::uint32_t Time;
    std::uint8_t RestUnits; // a rest of this many 256 ticks before the note, when not 0
    std::string Delta;
};

TEST(StreamToMidiFile, DeltasAreVariableLengthQuantities) {
    const std::string carry = "FF FF FF 7F  FF 01 00 "; // the largest delta, on an empty text event
    std::string sixteenCarries;
    for (int i = 0; i < 16; ++i)
        sixteenCarries += carry;
    const std::vector<DeltaCase> cases = {
        {0, 0, "00"},
        {0x7F, 0, "7F"},
        {0x80, 0, "81 00"},
        {0x2000, 0, "C0 00"},
        {0x3FFF, 0, "FF 7F"},
        {0x4000, 0, "81 80 00"},
        {0x1FFFFF, 0, "FF FF 7F"},
        {0x200000, 0, "81 80 80 00"},
        {0x0FFFFFFF, 0, "FF FF FF 7F"},
        {0x10000000, 0, carry + "01"},
        {0x20000000, 0, carry + carry + "02"},
        // 0xFFFFFFFF + 0xFF00 ticks = 16 x 0x0FFFFFFF + 0xFF0F
        {0xFFFFFFFF, 0xFF, sixteenCarries + "83 FE 0F"},
    };
    for (const DeltaCase& test : cases) {
        std::vector<TimedEvent> records;
        if (test.RestUnits != 0)
            records.push_back({test.Time, 0, Ext, test.RestUnits});
        records.push_back({test.RestUnits != 0 ? 0 : test.Time, NoteOn, C4, 100});
        EXPECT_EQ(StreamToMidiFile(Stream(records), 96, 120, 1),
                  MidiFile(96, Join({Tempo120, Hex(test.Delta), Hex("90 3C 64  00"), EndOfTrack})))
            << std::hex << test.Time;
    }
}

struct TimeBaseCase {
    std::uint16_t Ppqn, Bpm;
    std::uint16_t Division;
    std::uint32_t Tempo;
};

TEST(StreamToMidiFile, DivisionAndTempoSayTheTicksLength) {
    const TimeBaseCase cases[] = {
        {96, 120, 96, 500'000},
        {1920, 160, 1920, 375'000},
        {96, 7, 96, 8'571'429}, // 8,571,428.57
        {96, 65535, 96, 916},   // 915.53
        {96, 4, 96, 15'000'000},
        {96, 3, 96, 0xFFFFFF},          // 20,000,000 does not fit: the slowest tempo
                                        // there is
        {96, 0, 96, 500'000},           // no tempo: 120 bpm, as the player plays it
        {0, 120, 96, 500'000},          // no resolution: written as 96
        {0x8000, 120, 0x4000, 250'000}, // half the division, half the quarter note
        {0xFFFF, 120, 0x7FFF, 249'996}, // 249,996.19
    };
    const MemoryStream stream = Stream({{0, NoteOn, C4, 100}});
    for (const TimeBaseCase& test : cases) {
        SCOPED_TRACE("ppqn " + std::to_string(test.Ppqn) + ", bpm " + std::to_string(test.Bpm));
        EXPECT_EQ(MidiFileDivision(test.Ppqn), test.Division);
        EXPECT_EQ(MidiFileTempo(test.Ppqn, test.Bpm), test.Tempo);
        const Bytes tempo = {0x00,
                             0xFF,
                             0x51,
                             0x03,
                             static_cast<std::uint8_t>(test.Tempo >> 16),
                             static_cast<std::uint8_t>(test.Tempo >> 8),
                             static_cast<std::uint8_t>(test.Tempo)};
        EXPECT_EQ(StreamToMidiFile(stream, test.Ppqn, test.Bpm, 1),
                  MidiFile(test.Division, Join({tempo, Hex("00 90 3C 64  00"), EndOfTrack})));
    }
}

TEST(StreamToMidiFile, WithoutMessagesOnlyTheTimeIsLeft) {
    const Bytes empty = MidiFile(96, Join({Tempo120, Hex("00"), EndOfTrack}));
    EXPECT_EQ(StreamToMidiFile(MemoryStream(), 96, 120, 3), empty);
    EXPECT_EQ(StreamToMidiFile(MemoryStream(), 96, 120, std::numeric_limits<int>::max()), empty);
    const MemoryStream stream = Stream({{0, NoteOn, C4, 100}});
    EXPECT_EQ(StreamToMidiFile(stream, 96, 120, 0), empty);
    EXPECT_EQ(StreamToMidiFile(stream, 96, 120, -5), empty);
    // Rests alone: the end of track comes after all of them, three passes of 2 x 300 ticks.
    const MemoryStream rests = Stream({{44, 0, Ext, 1}, {300, NoteOn, End, 0}});
    EXPECT_EQ(StreamToMidiFile(rests, 96, 120, 3), MidiFile(96, Join({Tempo120, Hex("8E 08"), EndOfTrack})));
}

} // namespace

namespace {

// Streams of every kind a render meets: messages, rests, what a file cannot hold, delays longer
// than a delta, and nothing at all.
std::vector<MemoryStream> CountedStreams() {
    const std::uint32_t Long = 0xF0000000; // more than a delta holds
    return {
        Stream({}),
        Stream({{0, NoteOn, C4, 100}}),
        Stream({{3, NoteOn, C4, 100},
                {10, 0, Ext, 2},
                {1, NoteOff, C4, 0},
                {0, NoteOn, End, 0},
                {5, 0, End, 1}}),
        Stream({{0, ProgramCh10, 1, 0}, {7, 0xF8, 0, 0}, {2, 0x40, 1, 1}, {4, ControllerCh10, 7, 100}}),
        Stream({{Long, NoteOn, C4, 100}, {Long, NoteOff, C4, 0}, {Long, 0, Ext, 255}}),
        Stream({{Long, 0, Ext, 255}, {Long, 0, End, 0}}), // long rests alone
        Stream({{44, 0, Ext, 1}, {300, NoteOn, End, 0}}),
        Stream({{1, NoteOn, C4, 100}, {Long, 0xF8, 0, 0}}), // a long wait after the last message
    };
}

// Counted from one pass, the render is what the schedule and the file come to, whatever the
// number of passes.
TEST(CountSchedule, IsWhatTheScheduleAndTheFileComeTo) {
    int streamNumber = 0;
    for (const MemoryStream& stream : CountedStreams()) {
        for (const int passes : {-1, 0, 1, 2, 3, 7}) {
            SCOPED_TRACE("stream " + std::to_string(streamNumber) + ", " + std::to_string(passes) +
                         " passes");
            std::int64_t totalMs = 0;
            const Schedule schedule = PlaySchedule(stream, 96, 120, passes, &totalMs);
            const ScheduleSize size = CountSchedule(stream, 96, 120, passes);
            EXPECT_EQ(size.Messages, schedule.size());
            EXPECT_EQ(size.MessagesPerPass * static_cast<std::uint64_t>(size.Passes), schedule.size());
            EXPECT_EQ(size.EndMs, totalMs);
            EXPECT_EQ(size.MidiFileBytes, StreamToMidiFile(stream, 96, 120, passes).size());
        }
        ++streamNumber;
    }
}

// A render of any number of passes is counted in the time of one, and its figures never wrap.
TEST(CountSchedule, ManyPassesAreCountedWithoutMakingThem) {
    const MemoryStream stream = Stream({{0xFFFFFFFF, NoteOn, C4, 100}, {0xFFFFFFFF, 0, Ext, 255}});
    const ScheduleSize size = CountSchedule(stream, 96, 120, std::numeric_limits<int>::max());
    EXPECT_EQ(size.MessagesPerPass, 1u);
    EXPECT_EQ(size.Messages, std::uint64_t{std::numeric_limits<int>::max()});
    EXPECT_GT(size.MidiFileBytes, size.Messages * 4);
    EXPECT_EQ(size.EndMs, std::numeric_limits<std::int64_t>::max()); // as PlaySchedule's times stop
    const std::int64_t passMs = WaitMs(0xFFFFFFFF, 96, 120) + WaitMs(0xFFFFFFFFull + 255 * 256, 96, 120);
    EXPECT_EQ(CountSchedule(stream, 96, 120, 1000).EndMs, 1000 * passMs);
}

// The schedule given one message at a time is PlaySchedule's, and so is its end.
TEST(ScheduleReader, GivesThePlayersScheduleOneMessageAtATime) {
    for (const MemoryStream& stream : CountedStreams()) {
        for (const int passes : {0, 1, 3}) {
            std::int64_t totalMs = 0;
            const Schedule schedule = PlaySchedule(stream, 1920, 97, passes, &totalMs);
            ScheduleReader reader(stream, 1920, 97, passes);
            Schedule read;
            for (TimedMessage message; reader.Next(message);)
                read.push_back(message);
            EXPECT_EQ(read, schedule);
            EXPECT_EQ(reader.NowMs(), totalMs);
            TimedMessage after;
            EXPECT_FALSE(reader.Next(after));
        }
    }
}

// Within the limits nothing is refused; above them the reason gives the figures.
TEST(RenderRefusal, NamesTheFiguresOfARenderTooLarge) {
    ScheduleSize size;
    size.Passes = 100;
    size.MessagesPerPass = MaxRenderMessages / 100;
    size.Messages = MaxRenderMessages;
    size.MidiFileBytes = MaxRenderMidiFileBytes;
    EXPECT_EQ(RenderRefusal(size, true), "");
    size.MidiFileBytes = MaxRenderMidiFileBytes + 1;
    EXPECT_EQ(RenderRefusal(size, true),
              "the MIDI file would take 67108865 bytes, more than the 67108864 a render may write");
    EXPECT_EQ(RenderRefusal(size, false), ""); // no MIDI file is written
    size.MessagesPerPass = 60'001;
    size.Messages = 6'000'100;
    EXPECT_EQ(RenderRefusal(size, false),
              "the render would send 6000100 messages (60001 a pass, 100 passes), "
              "more than the 5000000 a render may send");
}

} // namespace
