// The audition commands: the streams they build from the workspace (setup blocks, channels, rests,
// the merged and sorted CKF section with its log), what they play through the recording output,
// the grid's right click, and Stop.
#include "playback/Audition.h"

#include "playback/Player.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingMidiOutput.h"
#include "tests/support/RecordingUi.h"
#include "workspace/ConversionLog.h"
#include "workspace/NameTables.h"
#include "workspace/Texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

// A record of a play stream, comparable.
struct Record {
    std::uint32_t Time;
    std::uint8_t Status, Data1, Data2;

    bool operator==(const Record&) const = default;
};

std::vector<Record> Records(MemoryStream stream) {
    std::vector<Record> records;
    stream.Seek(0);
    TimedEvent event;
    while (ReadTimedEvent(stream, event))
        records.push_back({event.Time, event.Status, event.Data1, event.Data2});
    return records;
}

// The setup block of settings sent on channel m.
std::vector<Record> SetupRecords(const PartSetting& s, std::uint8_t m) {
    return {{0, static_cast<std::uint8_t>(0xC0 + m), s.Tone, 0},
            {0, static_cast<std::uint8_t>(0xB0 + m), 7, s.Volume},
            {0, static_cast<std::uint8_t>(0xB0 + m), 10, s.Pane},
            {0, static_cast<std::uint8_t>(0xB0 + m), 91, s.Reverb},
            {0, static_cast<std::uint8_t>(0xB0 + m), 93, s.Chorus}};
}

std::vector<Record> Join(std::vector<Record> first, const std::vector<Record>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

constexpr std::uint8_t Ext = 0xFF, End = 0xFC; // time extension, end of pattern
constexpr std::uint8_t Kick = 36, Snare = 38, BassE = 40, C4 = 60;
constexpr PartSetting Sound{5, 1, 90, 20, 30, 40, 7, 8}; // Bank, Table and Break are never sent

class AuditionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetForLoad(ws);
        SetFourFour(ws, 96);
        ws.TempoBpm = 120;
        for (auto& section : ws.PatternSettings)
            for (auto& setting : section)
                setting = Sound;
    }

    void SetPattern(int j, int p, const std::vector<PatternEvent>& events) {
        MemoryStream& pattern = *ws.PatternStreams[j][p];
        pattern.Clear();
        for (const PatternEvent& event : events) {
            const std::uint8_t bytes[3] = {event.Delta, event.Key, event.Value};
            pattern.Write(bytes, sizeof bytes);
        }
    }
    // A named part of style section s on channel c with notes at absolute times.
    void SetChannel(int s, int c, std::uint8_t dest, const std::vector<Record>& notes) {
        ws.StyleParts[s][c].PartName = "Part";
        ws.StyleParts[s][c].DestChannel = dest;
        ws.ChannelSettings[s][c] = Sound;
        for (const Record& note : notes)
            WriteTimedEvent(*ws.ChannelStreams[s][c], {note.Time, note.Status, note.Data1, note.Data2, 0});
    }
    // The pump moves the clock by 1 ms a turn, so every record is sent at least 1 ms after the
    // one before and a wait of W ms (W > 0) takes exactly W.
    void OneMsPerTurn(std::function<void(int call)> then = nullptr) {
        ui.OnProcessMessages = [this, then](int call) {
            clock.Advance(1);
            if (then)
                then(call);
        };
    }
    std::vector<std::int64_t> SentTimes() const {
        std::vector<std::int64_t> times;
        for (const SentMessage& sent : midi.Sent)
            times.push_back(sent.TimeMs);
        return times;
    }

    Workspace ws;
    RecordingUi ui;
    ManualClock clock;
    RecordingMidiOutput midi{clock};
};

TEST_F(AuditionTest, EachPartSendsItsSetupBlockOnChannelNinePlusPart) {
    for (int p = 0; p < CkfParts; ++p) {
        SCOPED_TRACE(CkfPartNames[p]);
        ws.PatternSettings[4][p].Tone = static_cast<std::uint8_t>(10 + p);
        PartSetting expected = Sound;
        expected.Tone = static_cast<std::uint8_t>(10 + p);

        // An erased part sends its setup block only.
        EXPECT_EQ(Records(PatternPartStream(ws, 4, p)),
                  SetupRecords(expected, static_cast<std::uint8_t>(9 + p)));
    }
}

TEST_F(AuditionTest, PatternEventsPlayAsNotesAndRests) {
    SetPattern(1, 1, {{0, C4, 100}, {96, C4, 0}, {16, Ext, 2}, {48, End, 0}, {0, Ext, 0}});
    ws.PatternStreams[1][1]->Write("\x01\x02", 2); // not a whole event

    EXPECT_EQ(Records(PatternPartStream(ws, 1, 1)),
              Join(SetupRecords(Sound, 10), {{0, 0x9A, C4, 100},
                                             {96, 0x8A, C4, 0},
                                             {16, 0x9A, Ext, 2}, // rests keep the status their value gives
                                             {48, 0x8A, End, 0},
                                             {0, 0x8A, Ext, 0}}));
}

// A silent part would tell nothing: its volume is sent as 100, and the 100 stays in the record.
TEST_F(AuditionTest, VolumeZeroIsRaisedToOneHundredInTheRecordItself) {
    ws.PatternSettings[2][3].Volume = 0;
    ws.PatternSettings[5][0].Volume = 0;
    SetChannel(1, 4, 4, {});
    ws.ChannelSettings[1][4].Volume = 0;

    EXPECT_EQ(Records(PatternPartStream(ws, 2, 3))[1], (Record{0, 0xBC, 7, 100}));
    EXPECT_EQ(Records(PatternSectionStream(ws, 5))[1], (Record{0, 0xB9, 7, 100}));
    EXPECT_EQ(Records(StyleChannelStream(ws, 1, 4))[1], (Record{0, 0xB4, 7, 100}));
    EXPECT_EQ(ws.PatternSettings[2][3].Volume, 100);
    EXPECT_EQ(ws.PatternSettings[5][0].Volume, 100);
    EXPECT_EQ(ws.ChannelSettings[1][4].Volume, 100);
}

// The settings editor shows the raised volume while the part plays.
TEST_F(AuditionTest, RaisedVolumeIsShownBeforeThePlay) {
    ws.PatternSettings[0][1].Volume = 0;
    int changesAtFirstTurn = -1;
    ui.OnProcessMessages = [&](int call) {
        if (call == 1)
            changesAtFirstTurn = ui.ChangeCount(View::PatternSettings);
    };

    PlayCkfPart(ws, ui, midi, clock, 1, 2);
    PlayCkfPart(ws, ui, midi, clock, 1, 2); // nothing left to raise

    EXPECT_EQ(changesAtFirstTurn, 1);
    EXPECT_EQ(ui.ChangeCount(View::PatternSettings), 1);
}

TEST_F(AuditionTest, PartPlaysAtNinetySixTicksAndTheTempoLowSixteenBits) {
    ws.Ppqn = 480; // the style's resolution is not the pattern's
    ws.TempoBpm = 0x10000 + 120;
    SetPattern(0, 1, {{0, C4, 100}, {96, C4, 0}});
    OneMsPerTurn();

    PlayCkfPart(ws, ui, midi, clock, 1, 2);

    EXPECT_EQ(SentTimes(), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 506})); // a quarter at 120 is 500 ms
}

// The end event's rest closes every pass: it is waited for before the setup block comes again.
TEST_F(AuditionTest, EndEventRestPlaysOnceAtTheEndOfEachPass) {
    ws.TempoBpm = 125; // 5 ms a tick
    SetPattern(0, 2, {{0, C4, 100}, {48, C4, 0}, {48, End, 0}, {0, Ext, 0}});
    ws.Repeat = true;
    OneMsPerTurn([this](int call) {
        if (call == 600) // in the second pass, which begins at 488
            ws.Repeat = false;
    });

    PlayCkfPart(ws, ui, midi, clock, 1, 3);

    // 1 ms a record, 240 ms for each 48 ticks; the rest and the filler send nothing.
    EXPECT_EQ(SentTimes(),
              (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 246, 488, 489, 490, 491, 492, 493, 733}));
}

TEST_F(AuditionTest, EmptyChannelPlaysNothingEvenWithNotes) {
    SetChannel(1, 3, 3, {{0, 0x93, C4, 100}});
    ws.StyleParts[1][3].PartName = Texts::EmptyPartName;
    ws.SectionLineIndex = 0;
    ws.ChannelLineIndex = 3;

    PlayStyleChannel(ws, ui, midi, clock);

    EXPECT_EQ(StyleChannelStream(ws, 1, 3).Size(), 0u);
    EXPECT_TRUE(midi.Calls.empty());
}

TEST_F(AuditionTest, OneNoteChannelPlaysItsSetupAndTheNoteAtOnce) {
    SetChannel(2, 5, 5, {{1920, 0x95, C4, 100}});

    EXPECT_EQ(Records(StyleChannelStream(ws, 2, 5)), Join(SetupRecords(Sound, 5), {{0, 0x95, C4, 100}}));
}

TEST_F(AuditionTest, ChannelNotesPlayOnTheDestinationChannel) {
    struct DestCase {
        std::uint8_t Dest, Played;
    };
    const DestCase cases[] = {{8, 9}, {9, 9}, {10, 10}, {3, 3}, {15, 15}};
    for (const DestCase& c : cases) {
        SCOPED_TRACE("destination " + std::to_string(c.Dest));
        ResetForLoad(ws);
        SetChannel(1, 3, c.Dest, {{100, 0x93, Kick, 100}, {196, 0x83, Kick, 64}});
        const auto on = static_cast<std::uint8_t>(0x90 + c.Played);
        const auto off = static_cast<std::uint8_t>(0x80 + c.Played);

        // The setup block stays on the channel's own line.
        EXPECT_EQ(Records(StyleChannelStream(ws, 1, 3)),
                  Join(SetupRecords(Sound, 3), {{0, on, Kick, 100}, {96, off, Kick, 64}}));
    }
}

// Delays between the notes taken; the lead-in before the first note is not played, and what is
// not a note is left out.
TEST_F(AuditionTest, ChannelNotesBecomeDelaysFromTheFirstNote) {
    SetChannel(3, 0, 0,
               {{1000, 0x90, C4, 100},
                {1480, 0x80, C4, 0},
                {1480, 0x90, BassE, 90},
                {1500, 0xB0, 7, 100}, // not a note
                {2000, 0x80, BassE, 0},
                {1990, 0x90, C4, 1}}); // earlier than the one before: only a damaged file gives that

    EXPECT_EQ(Records(StyleChannelStream(ws, 3, 0)), Join(SetupRecords(Sound, 0), {{0, 0x90, C4, 100},
                                                                                   {480, 0x80, C4, 0},
                                                                                   {0, 0x90, BassE, 90},
                                                                                   {520, 0x80, BassE, 0},
                                                                                   {0, 0x90, C4, 1}}));
}

// The channel list shows the section of the selected section line (none: section 0).
TEST_F(AuditionTest, DoubleClickPlaysTheSelectedChannelOfTheListedSection) {
    struct SelectionCase {
        int SectionLine, ChannelLine;
        int Plays; // the section played, or -1 for nothing
    };
    const SelectionCase cases[] = {
        {-1, 2, 0},  {0, 2, 1},   {2, 2, 3},   {2, -1, -1},
        {2, 16, -1}, {23, 2, 24}, {24, 2, -1}, {std::numeric_limits<int>::max(), 2, -1},
    };
    for (int s = 0; s < MaxStyleSections; ++s) {
        SetChannel(s, 2, 2, {{0, 0x92, C4, 100}});
        ws.ChannelSettings[s][2].Tone = static_cast<std::uint8_t>(s);
    }
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE("lines " + std::to_string(c.SectionLine) + ", " + std::to_string(c.ChannelLine));
        midi.Sent.clear();
        ws.SectionLineIndex = c.SectionLine;
        ws.ChannelLineIndex = c.ChannelLine;

        PlayStyleChannel(ws, ui, midi, clock);

        if (c.Plays < 0) {
            EXPECT_TRUE(midi.Sent.empty());
        } else {
            ASSERT_EQ(midi.Sent.size(), 6u);
            EXPECT_EQ(midi.Sent[0].Status, 0xC2);
            EXPECT_EQ(midi.Sent[0].Data1, c.Plays);
        }
    }
}

TEST_F(AuditionTest, ChannelPlaysAtTheStyleResolutionAndTheTempoLowSixteenBits) {
    ws.Ppqn = 480;
    ws.TempoBpm = 0x10000 + 120;
    SetChannel(1, 1, 1, {{0, 0x91, C4, 100}, {480, 0x81, C4, 0}});
    ws.SectionLineIndex = 0;
    ws.ChannelLineIndex = 1;
    OneMsPerTurn();

    PlayStyleChannel(ws, ui, midi, clock);

    EXPECT_EQ(SentTimes(), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 506}));
}

// DRUMS: note-on at 0, note-off at 96, second note-on at 96, its note-off at 192.
// BASS: note-on at 0, note-off at 48. The other three parts are empty.
class AuditionSectionTest : public AuditionTest {
protected:
    void SetUp() override {
        AuditionTest::SetUp();
        SetPattern(3, 0, {{0, Kick, 100}, {96, Kick, 0}, {0, Snare, 100}, {96, Snare, 0}, {192, End, 0}});
        SetPattern(3, 1, {{0, BassE, 100}, {48, BassE, 0}, {0, Ext, 1}, {80, End, 0}});
    }
    static std::vector<SectionEntry> SetupEntries(std::uint8_t m) {
        std::vector<SectionEntry> entries;
        for (const Record& record : SetupRecords(Sound, m))
            entries.push_back({0, record.Status, record.Data1, record.Data2});
        return entries;
    }
    static std::vector<SectionEntry> Cat(const std::vector<std::vector<SectionEntry>>& pieces) {
        std::vector<SectionEntry> all;
        for (const auto& piece : pieces)
            all.insert(all.end(), piece.begin(), piece.end());
        return all;
    }
    const std::vector<SectionEntry> drumsSetup = SetupEntries(9), bassSetup = SetupEntries(10);
    const SectionEntry kickOn{0, 0x99, Kick, 100}, kickOff{96, 0x89, Kick, 0};
    const SectionEntry snareOn{96, 0x99, Snare, 100}, snareOff{192, 0x89, Snare, 0};
    const SectionEntry bassOn{0, 0x9A, BassE, 100}, bassOff{48, 0x8A, BassE, 0};
};

// Part by part, setup block first; rests add no entry. An erased part adds its setup block only.
TEST_F(AuditionSectionTest, MergedListHoldsEachPartsSetupAndNotesInPartOrder) {
    EXPECT_EQ(SectionEntries(ws, 3), Cat({drumsSetup,
                                          {kickOn, kickOff, snareOn, snareOff},
                                          bassSetup,
                                          {bassOn, bassOff},
                                          SetupEntries(11),
                                          SetupEntries(12),
                                          SetupEntries(13)}));
}

// The drums and bass entries alone, sorted: at 96 the second note-on goes before the first
// note-off, and everything at 0 keeps its place.
TEST_F(AuditionSectionTest, ExchangeSortLeavesItsOwnOrderAmongEqualTimes) {
    std::vector<SectionEntry> list =
        Cat({drumsSetup, {kickOn, kickOff, snareOn, snareOff}, bassSetup, {bassOn, bassOff}});

    ExchangeSort(list);

    EXPECT_EQ(list, Cat({drumsSetup, {kickOn}, bassSetup, {bassOn, bassOff, snareOn, kickOff, snareOff}}));
}

// The whole section also holds the fifteen setup entries of the three empty parts, behind the
// bass. Each entry at 0 that the sort brings forward past later entries turns those once more, so
// with the bass note-off at 48 the first drums note-off now goes before the second note-on. With
// the bass note-off at 192 a sort that kept the list's order among equal times would differ.
TEST_F(AuditionSectionTest, SectionPlaysTheSortedListAsDelays) {
    struct SortCase {
        std::uint8_t BassLength;
        std::vector<Record> AfterTheSetups;
    };
    const SortCase cases[] = {
        {48, {{48, 0x8A, BassE, 0}, {48, 0x89, Kick, 0}, {0, 0x99, Snare, 100}, {96, 0x89, Snare, 0}}},
        {192, {{96, 0x99, Snare, 100}, {0, 0x89, Kick, 0}, {96, 0x8A, BassE, 0}, {0, 0x89, Snare, 0}}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE("bass note-off at " + std::to_string(c.BassLength));
        SetPattern(3, 1, {{0, BassE, 100}, {c.BassLength, BassE, 0}});
        std::vector<Record> expected = Join(SetupRecords(Sound, 9), {{0, 0x99, Kick, 100}});
        expected = Join(Join(expected, SetupRecords(Sound, 10)), {{0, 0x9A, BassE, 100}});
        expected = Join(Join(Join(expected, SetupRecords(Sound, 11)), SetupRecords(Sound, 12)),
                        SetupRecords(Sound, 13));

        EXPECT_EQ(Records(PatternSectionStream(ws, 3)), Join(expected, c.AfterTheSetups));
    }
}

TEST_F(AuditionSectionTest, LogShowsEachEntryAfterASeparator) {
    ClearConversionLog(ws);
    AppendConversionLogLine(ws, "the last conversion");
    SetPattern(3, 0, {{100, Kick, 100}, {0, 70, 0x7F}}); // 70 is A# in octave 5
    ws.PatternSettings[3][0].Tone = 0;
    std::size_t logLinesAtFirstTurn = 0;
    int logChangesAtFirstTurn = 0;
    OneMsPerTurn([&](int call) {
        if (call == 1) {
            logLinesAtFirstTurn = ConversionLogLines(ws).size();
            logChangesAtFirstTurn = ui.ChangeCount(View::ConversionLog);
        }
    });

    PlayCkfSection(ws, ui, midi, clock, 3);

    const std::vector<std::string> log = ConversionLogLines(ws);
    ASSERT_EQ(log.size(), 2u * (25 + 2 + 2));
    for (std::size_t line = 0; line < log.size(); line += 2)
        EXPECT_EQ(log[line], "**************************");
    EXPECT_EQ(log[1], "mbt: 001:1:0000 psr: 00000 C9 C0 v: 0");
    EXPECT_EQ(log[3], "mbt: 001:1:0000 psr: 00000 B9 G0 v:5A"); // volume 90
    EXPECT_EQ(log[55], "mbt: 001:2:0004 psr: 00100 99 C3 v:64");
    EXPECT_EQ(log[57], "mbt: 001:2:0004 psr: 00100 99 A#5 v:7F");
    // Written whole and shown before the play.
    EXPECT_EQ(logLinesAtFirstTurn, 58u);
    EXPECT_EQ(logChangesAtFirstTurn, 1);
}

// Without a bar length every entry is in bar 1.
TEST_F(AuditionSectionTest, LogWithoutBarLengthShowsBarOne) {
    ws.CkfTicksPerBar = 0;
    SetPattern(3, 0, {{0, Ext, 1}, {244, Kick, 100}}); // at 256 + 244
    SetPattern(3, 1, {});

    PatternSectionStream(ws, 3);

    EXPECT_EQ(ConversionLogLines(ws).back(), "mbt: 001:2:0020 psr: 00500 99 C3 v:64");
}

// More than the 4976 notes that a list of 5001 entries would hold: every one is played, in order.
TEST_F(AuditionSectionTest, DenseSectionPlaysEveryNote) {
    constexpr int NotesPerPart = 1100;
    for (int p = 0; p < CkfParts; ++p) {
        std::vector<PatternEvent> events;
        for (int note = 0; note < NotesPerPart; ++note)
            events.push_back({1, static_cast<std::uint8_t>(note % 128), static_cast<std::uint8_t>(note % 2)});
        SetPattern(3, p, events);
    }

    const std::vector<Record> records = Records(PatternSectionStream(ws, 3));

    ASSERT_EQ(records.size(), 25u + CkfParts * NotesPerPart);
    std::uint32_t time = 0;
    for (const Record& record : records)
        time += record.Time;
    EXPECT_EQ(time, static_cast<std::uint32_t>(NotesPerPart));
    EXPECT_EQ(ConversionLogLines(ws).size(), 2 * records.size());
    EXPECT_EQ(ConversionLogLines(ws).back(),
              "mbt: 003:4:0044 psr: 01100 9D D#6 v: 1"); // CHORD3, key 1099 % 128
}

struct MouseCase {
    const char* Name;
    MouseButton Button;
    int Column, Row;
    int Plays;          // the MIDI channel of the first message played, -1 for none
    int ClearedCell[2]; // column and row, -1 for none
    bool EmptiesPattern;
};

TEST_F(AuditionTest, GridMouseDownPlaysOrErasesByCell) {
    const MouseCase cases[] = {
        {"left on a part cell plays the part", MouseButton::Left, 3, 2, 10, {-1, -1}, false},
        {"left on a section name plays the section", MouseButton::Left, 3, 0, 9, {-1, -1}, false},
        {"left on a part name plays nothing", MouseButton::Left, 0, 2, -1, {-1, -1}, false},
        {"left on the corner plays nothing", MouseButton::Left, 0, 0, -1, {-1, -1}, false},
        {"right on a part cell erases it", MouseButton::Right, 3, 2, -1, {3, 2}, true},
        {"right on a section name clears only the name", MouseButton::Right, 3, 0, -1, {3, 0}, false},
        {"right on a part name clears only the name", MouseButton::Right, 0, 2, -1, {0, 2}, false},
        {"another button does nothing", MouseButton::Other, 3, 2, -1, {-1, -1}, false},
        {"outside the grid, left", MouseButton::Left, -1, -1, -1, {-1, -1}, false},
        {"past the last column", MouseButton::Right, 11, 0, -1, {-1, -1}, false},
        {"past the last row", MouseButton::Right, 1, 6, -1, {-1, -1}, false},
    };
    OneMsPerTurn();
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Workspace fresh;
        ResetForLoad(fresh);
        for (int j = 0; j < CkfSections; ++j) {
            fresh.PatternBars[j] = 2;
            for (int p = 0; p < CkfParts; ++p) {
                fresh.GridCells[j + 1][p + 1] = "Main A(" + std::to_string(p) + ")";
                const std::uint8_t note[6] = {0, C4, 100, 96, C4, 0};
                fresh.PatternStreams[j][p]->Write(note, sizeof note);
                fresh.PatternSettings[j][p] = Sound;
            }
        }
        ws = fresh;
        midi.Sent.clear();

        PressGridCell(ws, ui, midi, clock, c.Button, c.Column, c.Row);

        if (c.Plays < 0)
            EXPECT_TRUE(midi.Sent.empty());
        else
            EXPECT_EQ(midi.Sent.empty() ? -1 : midi.Sent[0].Status, 0xC0 + c.Plays);
        EXPECT_EQ(!ConversionLogLines(ws).empty(), c.Row == 0 && c.Plays >= 0); // only the section logs
        for (int x = 0; x <= CkfSections; ++x)
            for (int y = 0; y <= CkfParts; ++y)
                EXPECT_EQ(ws.GridCells[x][y],
                          x == c.ClearedCell[0] && y == c.ClearedCell[1] ? "" : fresh.GridCells[x][y]);
        for (int j = 0; j < CkfSections; ++j) {
            EXPECT_EQ(ws.PatternBars[j], 2);
            for (int p = 0; p < CkfParts; ++p) {
                const bool emptied = c.EmptiesPattern && j == c.Column - 1 && p == c.Row - 1;
                EXPECT_EQ(ws.PatternStreams[j][p]->Size(), emptied ? 0u : 6u);
                EXPECT_EQ(ws.PatternSettings[j][p], Sound);
            }
        }
    }
}

TEST_F(AuditionTest, StopWhileNothingPlaysOnlyUnchecksRepeat) {
    ws.Repeat = true;

    StopPlaying(ws);

    EXPECT_FALSE(ws.Repeat);
    EXPECT_TRUE(midi.Calls.empty());
    SetPattern(0, 0, {{0, Kick, 100}, {0, Kick, 0}});
    PlayCkfPart(ws, ui, midi, clock, 1, 1);
    EXPECT_EQ(midi.Sent.size(), 7u); // the next play plays whole
}

TEST_F(AuditionTest, StopDuringAPlaySendsThePendingEventAndEndsTheRepeat) {
    SetPattern(0, 0, {{0, Kick, 100}, {255, Kick, 0}}); // 1328 ms at 120
    ws.Repeat = true;
    OneMsPerTurn([this](int call) {
        if (call == 100)
            StopPlaying(ws);
    });

    PlayCkfPart(ws, ui, midi, clock, 1, 1);

    EXPECT_EQ(SentTimes(), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 100}));
    EXPECT_EQ(midi.Sent.back(), (SentMessage{100, 0x89, Kick, 0}));
    EXPECT_EQ(midi.Calls.back().Kind, MidiCall::Close);
    EXPECT_EQ(midi.Calls.back().TimeMs, 600);
}

TEST(Audition, BeforeAStyleIsLoadedEveryCommandDoesNothing) {
    Workspace ws;
    RecordingUi ui;
    ManualClock clock;
    RecordingMidiOutput midi(clock);
    ws.SectionLineIndex = 0;
    ws.ChannelLineIndex = 0;
    AppendConversionLogLine(ws, "kept");
    const Workspace before = ws;

    PlayStyleChannel(ws, ui, midi, clock);
    PlayCkfPart(ws, ui, midi, clock, 1, 1);
    PlayCkfSection(ws, ui, midi, clock, 0);
    for (MouseButton button : {MouseButton::Left, MouseButton::Right})
        for (int row = 0; row <= CkfParts; ++row)
            PressGridCell(ws, ui, midi, clock, button, 1, row);

    EXPECT_TRUE(midi.Calls.empty());
    EXPECT_EQ(ConversionLogLines(ws), ConversionLogLines(before));
    for (int x = 0; x <= CkfSections; ++x)
        for (int y = 0; y <= CkfParts; ++y)
            EXPECT_EQ(ws.GridCells[x][y], before.GridCells[x][y]);
}

} // namespace
