#include "style/StyleTrackReader.h"
#include "demo/StyleBuilder.h"
#include "style/EventListing.h"
#include "style/StyleLoader.h"
#include "tests/support/RecordingUi.h"
#include "workspace/Texts.h"

#include <gtest/gtest.h>

namespace {

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

// At 480 ticks per quarter a bar of 4/4 is 4 * 480 = 1920 ticks; tests in another metre still use
// Bar as that plain number of ticks.
constexpr int Quarter = 480;
constexpr int Bar = 4 * Quarter;

// Runs the whole load and not the track reader alone, so a style built without a group also leaves
// the message about the missing part table in ui.Messages.
std::unique_ptr<LoadedStyle> Load(const Bytes& file) {
    return LoadBytes(file);
}

// A 4/4 style at 480 ticks per quarter, with events added by the test before its end of track.
StyleBuilder FourFour() {
    StyleBuilder style(Quarter);
    style.TimeSignature(0, 4, 2);
    return style;
}

// Row 0 is the header row, which comes back as an empty ListingRow, so the first event of the
// track is at index 1.
std::vector<ListingRow> Listing(const Workspace& ws) {
    std::vector<ListingRow> rows;
    for (std::size_t row = 0; row < EventListingRowCount(ws); ++row)
        rows.push_back(EventListingRow(ws, row));
    return rows;
}

// The stream of section s and channel c must exist, as it does after a load; dereferencing an
// empty optional is undefined.
std::vector<TimedEvent> Records(const Workspace& ws, int s, int c) {
    // The workspace is const, so the seek and the reads move the position of a local copy.
    MemoryStream stream = *ws.ChannelStreams[s][c];
    stream.Seek(0);
    std::vector<TimedEvent> events;
    // ReadTimedEvent returns false when no further record can be read, which ends the loop before
    // anything is added.
    for (TimedEvent event; ReadTimedEvent(stream, event);)
        events.push_back(event);
    return events;
}

TEST(StyleTrackReader, ReadVarLenDecodesGroupsOfSevenBits) {
    // Each byte gives its low 7 bits, high group first, and a set top bit says that another byte
    // follows. So 0x81 0x00 is 1 * 128 + 0 = 128, and 0x81 0x80 0x00 is 1 * 128 * 128 = 16384.
    // Four bytes carry 28 bits, hence the largest value 0x0FFFFFFF.
    const struct {
        Bytes bytes;
        std::uint32_t value;
    } cases[] = {{{0x00}, 0},
                 {{0x7F}, 127},
                 {{0x81, 0x00}, 128},
                 {{0x81, 0x80, 0x00}, 16384},
                 {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF}};
    for (const auto& c : cases) {
        ByteReader file(c.bytes);
        // Starting from 1 makes the case with value 0 fail if ReadVarLen returns true without
        // setting the result.
        std::uint32_t value = 1;
        ASSERT_TRUE(ReadVarLen(file, value));
        EXPECT_EQ(value, c.value);
        EXPECT_TRUE(file.AtEnd());
    }
    // Both bytes have the top bit set, so the number needs a third byte and the input ends first.
    const Bytes unfinished = {0x81, 0x80};
    ByteReader file(unfinished);
    std::uint32_t value = 0;
    EXPECT_FALSE(ReadVarLen(file, value));
}

TEST(StyleTrackReader, FirstEventWithoutStatusIsANoteOnOfChannelZero) {
    // The raw bytes are a delta time of 0 and then 0x3C, a data byte where a status belongs. With
    // no earlier status to repeat, the reader takes 0x90, so 0x3C becomes the pitch and 0x64 the
    // velocity.
    auto loaded = Load(StyleBuilder(Quarter).Raw({0x00, 0x3C, 0x64}).EndOfTrack().Build());
    EXPECT_EQ(loaded->ws.NoteOnCounts[0][0], 1);
    const auto records = Records(loaded->ws, 0, 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Status, 0x90);
    EXPECT_EQ(records[0].Data1, 0x3C);
}

TEST(StyleTrackReader, RunningStatusCarriesAcrossChannelEvents) {
    // The second event is only two data bytes and borrows 0x92 from the first; its time is 10 + 20
    // = 30. The stored record carries the full status, so whoever reads the stream need not track
    // running status.
    auto loaded = Load(FourFour().Event(10, {0x92, 0x3C, 0x64}).Event(20, {0x3E, 0x64}).EndOfTrack().Build());
    const auto records = Records(loaded->ws, 0, 2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].Time, 30u);
    EXPECT_EQ(records[1].Status, 0x92);
    EXPECT_EQ(records[1].Data1, 0x3E);
    EXPECT_EQ(records[1].Reserved, 0);
    EXPECT_EQ(loaded->ws.NoteOnCounts[0][2], 2);
}

TEST(StyleTrackReader, MarkersCutSectionsAndListThem) {
    // The markers fall at ticks 0, 0, 3840, 6720 and 11520, and the track ends at 14400. A
    // section's length runs to the next marker: Main A has 2880 ticks, or 1.5 bars, and Main B
    // 4800, or 2.5, and both round to 2. Positions are not rounded: 6720 is 3 bars and 2 quarters,
    // shown as 004:3:0000.
    auto loaded = Load(FourFour()
                           .Marker(0, "SFF1")
                           .Marker(0, "Intro A")
                           .NoteOn(0, 0, 60, 100)
                           .Marker(2 * Bar, "Main A")
                           .Marker(Bar + Bar / 2, "Main B")         // 1.5 bars: to the even neighbour, 2
                           .Marker(Bar / 2 + 2 * Bar, "Fill In AA") // 2.5 bars: 2
                           .EndOfTrack(Bar + Bar / 2)               // 1.5 bars again: 2
                           .Build());
    const Workspace& ws = loaded->ws;
    ASSERT_EQ(ws.SectionCount, 5);
    EXPECT_EQ(ws.SectionNames[0], "");
    EXPECT_EQ(ws.SectionStarts[0], 0u);
    const std::vector<std::string> lines = {"SFF1 (0 bars) 001:1:0000", "Intro A (2 bars) 001:1:0000",
                                            "Main A (2 bars) 003:1:0000", "Main B (2 bars) 004:3:0000",
                                            "Fill In AA (2 bars) 007:1:0000"};
    EXPECT_EQ(ws.SectionLines, lines);
    // Section 3 is Main A, the third marker, although its text is the third entry of SectionLines
    // at index 2.
    EXPECT_EQ(ws.SectionStarts[3], 2u * Bar);
    EXPECT_EQ(ws.NoteOnCounts[2][0], 1);
    // The fixture has no part table.
    EXPECT_EQ(loaded->ui.Messages, std::vector<std::string>{Texts::CasmNotFound});
}

TEST(StyleTrackReader, OtherTextEventsDoNotStartSections) {
    StyleBuilder style = FourFour();
    for (int type : {1, 3, 4, 5, 7})
        style.Text(0, static_cast<std::uint8_t>(type), "Main A");
    auto loaded = Load(style.EndOfTrack().Build());
    EXPECT_EQ(loaded->ws.SectionCount, 0);
}

TEST(StyleTrackReader, MarkersBeyondTheLastSectionStayInIt) {
    // A marker is read in each of bars 1 to 30, but section 24 is the last one there is. It starts
    // at tick 24 * Bar and, with markers 25 to 30 opening nothing, runs to the end of track at 31
    // * Bar, which makes 7 bars.
    StyleBuilder style = FourFour();
    for (int k = 1; k <= 30; ++k)
        style.Marker(Bar, "S" + std::to_string(k)).NoteOn(0, 1, 60, 90);
    auto loaded = Load(style.EndOfTrack(Bar).Build());
    EXPECT_EQ(loaded->ws.SectionCount, MaxStyleSections - 1);
    EXPECT_EQ(loaded->ws.SectionNames[24], "S24");
    EXPECT_EQ(loaded->ws.NoteOnCounts[24][1], 7); // its own note and those of markers 25 to 30
    EXPECT_EQ(loaded->ws.SectionBars[24], 7);
}

TEST(StyleTrackReader, SettingsBeforeTheThirdMarkerApplyToEverySection) {
    auto loaded = Load(FourFour()
                           .Program(0, 3, 33)
                           .Controller(0, 3, 7, 100)
                           .Marker(0, "SFF1")
                           .Marker(0, "SInt")
                           .Controller(0, 3, 10, 20) // two markers read: still every section
                           .Marker(0, "Main A")
                           .Program(0, 3, 48)
                           .Controller(0, 3, 91, 40)
                           .EndOfTrack()
                           .Build());
    const Workspace& ws = loaded->ws;
    // Section 24 has no marker in this style and still gets the early settings, so they are spread
    // over the whole table and not just over the sections found.
    for (int s : {0, 1, 2, 4, 24}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(ws.ChannelSettings[s][3].Tone, 33);
        EXPECT_EQ(ws.ChannelSettings[s][3].Volume, 100);
        EXPECT_EQ(ws.ChannelSettings[s][3].Pane, 20);
        EXPECT_EQ(ws.ChannelSettings[s][3].Reverb, 0);
    }
    EXPECT_EQ(ws.ChannelSettings[3][3].Tone, 48);
    EXPECT_EQ(ws.ChannelSettings[3][3].Reverb, 40);
    // The volume was set before the first marker and nothing after Main A changes it, so a
    // section's own settings replace single values and leave the others as they were.
    EXPECT_EQ(ws.ChannelSettings[3][3].Volume, 100);
}

TEST(StyleTrackReader, ChannelEightNotesAlsoGoToChannelNine) {
    auto loaded = Load(FourFour()
                           .NoteOn(0, 9, 36, 100)
                           .NoteOn(5, 8, 42, 0) // velocity 0 still counts as a note-on
                           .NoteOff(5, 8, 42)
                           .EndOfTrack()
                           .Build());
    const Workspace& ws = loaded->ws;
    // The copy goes into the stream of channel 9 only: note and pitch counts stay with channel 8,
    // so channel 9 counts just its own note 36, which is pitch class 0, and has none in class 42 %
    // 12 = 6.
    EXPECT_EQ(ws.NoteOnCounts[0][8], 1);
    EXPECT_EQ(ws.NoteOnCounts[0][9], 1);
    EXPECT_EQ(ws.PitchCounts[0][8][42 % 12], 1);
    EXPECT_EQ(ws.PitchCounts[0][9][42 % 12], 0);
    EXPECT_EQ(Records(ws, 0, 8).size(), 2u);
    const auto nine = Records(ws, 0, 9);
    ASSERT_EQ(nine.size(), 3u);
    // Copied records keep the status they came with, so channel 9's stream holds events whose low
    // four bits say 8. Code that reads this stream cannot take the channel from the status.
    EXPECT_EQ(nine[1].Status, 0x98);
    EXPECT_EQ(nine[2].Status, 0x88);
    EXPECT_EQ(nine[2].Time, 10u);
}

TEST(StyleTrackReader, TimeSignatureSetsBarLengths) {
    // The second number is a power of two: 6 and 3 mean 6/8, which gives 6 * 4 * 480 / 8 = 1440
    // ticks per bar, and 288 at the CKF's 96 ticks per quarter. With power 8 the denominator would
    // be 256; it shows as 0, and both bar lengths are then 0.
    const struct {
        std::uint8_t numerator, power;
        std::uint16_t ticksPerBar, ckfTicksPerBar;
        const char* edit4;
    } cases[] = {{4, 2, 1920, 384, "4/4"},   {3, 4 - 2, 1440, 288, "3/4"}, {6, 3, 1440, 288, "6/8"},
                 {10, 3, 2400, 480, "10/8"}, {2, 0, 3840, 768, "2/1"},     {4, 8, 0, 0, "4/0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit4);
        auto loaded =
            Load(StyleBuilder(Quarter).TimeSignature(0, c.numerator, c.power).EndOfTrack(Bar).Build());
        EXPECT_EQ(loaded->ws.TicksPerBar, c.ticksPerBar);
        EXPECT_EQ(loaded->ws.CkfTicksPerBar, c.ckfTicksPerBar);
        EXPECT_EQ(loaded->ws.TimeSignatureText, c.edit4);
    }
}

TEST(StyleTrackReader, ListingRowsShowEachEvent) {
    auto loaded = Load(StyleBuilder(Quarter)
                           .Marker(0, "Main")
                           .TimeSignature(2 * Bar, 3, 2) // listed with the new bar length
                           .Tempo(0, 0x07A120)
                           .Tempo(0, 0x07A121)
                           .Program(0, 1, 0)
                           .Event(0, {0xF0, 0x03, 0x43, 0x10, 0xF7})
                           .EndOfTrack()
                           .Build());
    const auto grid = Listing(loaded->ws);
    // The header and seven events: the sysex and the end of track have rows of their own.
    ASSERT_EQ(grid.size(), 8u);
    EXPECT_EQ(grid[0], ListingRow{});
    EXPECT_EQ(grid[1], (ListingRow{"1", "001:1:0000", "FF06 (0004 bytes)", "Main", " (marker)"}));
    EXPECT_EQ(grid[2][1], "003:1:0000"); // 3840 ticks are 2 bars of 3/4 and a third
    EXPECT_EQ(grid[2][3], " (3/4)");
    EXPECT_EQ(grid[3][3], "07A120 BPM=120");
    // The tempo is in microseconds per quarter. 0x07A120 is 500000 and 60000000 / 500000 is 120;
    // one microsecond more gives 119.9998, which is cut to 119 and not rounded.
    EXPECT_EQ(grid[4][3], "07A121 BPM=119");
    EXPECT_EQ(grid[5][3], "00 Acoustic Grand");
    EXPECT_EQ(grid[5][4], " (program change)");
    // The length byte 0x03 is left out of the data column, while the closing F7 is part of the
    // three bytes it counts and is shown.
    EXPECT_EQ(grid[6][3], "4310F7");
    EXPECT_EQ(grid[7][4], " ENDOFTRACK!!!!");
    // The last tempo read is the one that stays.
    EXPECT_EQ(loaded->ws.TempoBpm, 119u);
}

TEST(StyleTrackReader, PositionCountsQuartersInFoursWhateverTheMetre) {
    // 15360 / 480 is 32 quarters, or 8 groups of four, so the marker stands at the first beat of
    // bar 9.
    auto loaded =
        Load(StyleBuilder(Quarter).TimeSignature(0, 4, 2).Marker(15360, "Late").EndOfTrack(Bar).Build());
    EXPECT_EQ(loaded->ws.SectionLines[0], "Late (1 bars) 009:1:0000");
}

TEST(StyleTrackReader, ZeroOrEmptyTempoKeepsTheTempoInForce) {
    // Tempo in the file is a divisor, so neither three zero bytes nor an event with no bytes can
    // give a BPM; 500000 before them keeps its 120.
    auto loaded =
        Load(FourFour().Tempo(0, 500000).Meta(0, 0x51, {0, 0, 0}).Meta(0, 0x51, {}).EndOfTrack().Build());
    EXPECT_EQ(loaded->ws.TempoBpm, 120u);
}

TEST(StyleTrackReader, LongSysexIsSkippedWhole) {
    Bytes sysex = {0xF0};
    // 300 is 2 * 128 + 44, so the length takes two bytes, 0x82 0x2C. Reading just one of them, or
    // skipping too little, would leave the reader among the 0x11 bytes and the note on channel 4
    // would not be found where it is.
    const Bytes length = EncodeVarLen(300);
    sysex.insert(sysex.end(), length.begin(), length.end());
    sysex.insert(sysex.end(), 300, 0x11);
    auto loaded = Load(FourFour().Event(0, sysex).NoteOn(0, 4, 64, 80).EndOfTrack().Build());
    EXPECT_EQ(loaded->ws.NoteOnCounts[0][4], 1);
}

TEST(StyleTrackReader, UnknownStatusStopsReadingWithAMessage) {
    // The reader cannot know how many bytes belong to 0xF4, so it cannot find the next event. Note
    // 60 stays counted, note 62 is never reached, and the unknown byte still gets its listing row.
    auto loaded =
        Load(FourFour().NoteOn(0, 0, 60, 100).Event(0, {0xF4}).NoteOn(0, 0, 62, 100).EndOfTrack().Build());
    EXPECT_EQ(loaded->ws.NoteOnCounts[0][0], 1);
    ASSERT_FALSE(loaded->ui.Messages.empty());
    EXPECT_EQ(loaded->ui.Messages[0], Texts::ErrorReadingFile);
    EXPECT_EQ(EventListingRowCount(loaded->ws), 4u); // header, time signature, note, the unknown byte
}

TEST(StyleTrackReader, FileEndingInsideTheTrackKeepsWhatWasRead) {
    // With no end of track, the note-off is the last event, so cutting from the end of the file
    // shortens that event first.
    const Bytes file = FourFour().Marker(0, "Main A").NoteOn(0, 0, 60, 100).NoteOff(Bar, 0, 60).Build();
    // Cut at every length inside the track: never a crash, and the whole events stay.
    const Bytes whole = FourFour().Marker(0, "Main A").NoteOn(0, 0, 60, 100).Build();
    for (std::size_t size = 0; size < file.size(); ++size) {
        SCOPED_TRACE(size);
        auto loaded = Load(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_FALSE(loaded->ui.Messages.empty());
        // Only the size of the shorter style is used: from that length on, the note-on is complete
        // and must be counted in section 1.
        if (size >= whole.size()) {
            EXPECT_EQ(loaded->ws.NoteOnCounts[1][0], 1);
        }
    }
    auto loaded = Load(Bytes(file.begin(), file.end() - 1)); // the note-off lacks its velocity
    EXPECT_EQ(loaded->ui.Messages, (std::vector<std::string>{Texts::ErrorReadingFile, Texts::CasmNotFound}));
    EXPECT_EQ(Records(loaded->ws, 1, 0).size(), 1u);
    // The broken note-off has a delta time of one bar, but that time does not count, so the
    // section ends at tick 0 where the note-on stands; counting it would give 1 bar.
    EXPECT_EQ(loaded->ws.SectionBars[1], 0); // closed at the last whole event
}

// As after a fresh start: the style before leaves its ticks per quarter to no other.
TEST(StyleTrackReader, SmpteDivisionGivesNoTicksPerQuarterAfterAnotherStyle) {
    // Both styles go into one workspace, so the 480 of the first would show up in Ppqn or its text
    // if it outlived the second load.
    Workspace ws;
    RecordingUi ui;
    ResetForLoad(ws);
    ReadStyle(ws, ui, FourFour().Build());
    Bytes smpte = FourFour().Marker(0, "Main A").EndOfTrack(100).Build();
    // Bytes 12 and 13 are the division field at the end of the MIDI file header. A set top bit
    // means frames per second and ticks per frame instead of ticks per quarter.
    smpte[12] = 0xE7; // -25 frames per second
    smpte[13] = 40;
    ResetForLoad(ws);
    ReadStyle(ws, ui, smpte);
    EXPECT_EQ(ws.Ppqn, 0);
    EXPECT_EQ(ws.PpqnText, "");
}

TEST(StyleTrackReader, ZeroDivisorsGiveZeroAndTheLoadCompletes) {
    // First style ever loaded in SMPTE form: no ticks per quarter, no time signature.
    Bytes file = StyleBuilder(Quarter).Marker(0, "Main A").NoteOn(10, 0, 60, 100).EndOfTrack(100).Build();
    // Changing the high byte alone is enough to set the SMPTE bit. With neither ticks per quarter
    // nor a time signature the bar length is 0, and bar counts and positions must come out without
    // dividing by it.
    file[12] = 0xE7;
    auto loaded = Load(file);
    EXPECT_EQ(loaded->ws.TicksPerBar, 0);
    EXPECT_EQ(loaded->ws.SectionBars[1], 0);
    EXPECT_EQ(loaded->ws.SectionLines[0], "Main A (0 bars) 001:1:0000");
}

TEST(StyleTrackReader, CopyrightTextIsShownAndReadingGoesOn) {
    auto loaded = Load(FourFour().Text(0, 2, "Someone").NoteOn(0, 0, 60, 1).EndOfTrack().Build());
    ASSERT_FALSE(loaded->ui.Messages.empty());
    // The notice comes while the track is being read, ahead of the message about the missing part
    // table, so it is the first one.
    EXPECT_EQ(loaded->ui.Messages[0],
              "Caution! this style is copyrighted by:\r\nSomeone\r\nUse it only if you have permission!");
    EXPECT_EQ(loaded->ws.NoteOnCounts[0][0], 1);
}

TEST(StyleTrackReader, NoteStreamsHoldOnlyNotesWithAbsoluteTimes) {
    auto loaded = Load(FourFour()
                           .Marker(0, "Main A")
                           .NoteOn(7, 5, 60, 90)
                           .Controller(3, 5, 7, 100)
                           .Event(0, {0xE5, 0x00, 0x40})
                           .NoteOff(10, 5, 60, 64)
                           .EndOfTrack()
                           .Build());
    // The controller and the pitch bend leave no record, but their delta times still count: the
    // note-off stands at 7 + 3 + 0 + 10 = 20. Its release velocity of 64 is kept.
    const auto records = Records(loaded->ws, 1, 5);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Time, 7u);
    EXPECT_EQ(records[1].Time, 20u);
    EXPECT_EQ(records[1].Status, 0x85);
    EXPECT_EQ(records[1].Data2, 64);
}

} // namespace
