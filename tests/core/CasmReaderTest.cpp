/*
 * Builds small style files in memory, loads them and checks which sections and channels receive
 * the part tables held in the CASM. Sections makes the track, Group adds section names with their
 * part tables, and Load returns the workspace together with the recorded messages. Section numbers
 * in the tables count from 1 in marker order, with 0 for what comes ahead of the first marker. The
 * last tests cover classification, one calling ClassifyPart directly on a prepared workspace and
 * one showing that a part without notes is passed over.
 */
#include "style/CasmReader.h"
#include "demo/StyleBuilder.h"
#include "style/StyleLoader.h"
#include "tests/support/RecordingUi.h"
#include "workspace/Texts.h"

#include <gtest/gtest.h>

namespace {

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

// Ticks in a 4/4 bar at the 480 ticks per quarter note that Sections uses: 4 * 480 = 1920.
constexpr int Bar = 1920;

std::unique_ptr<LoadedStyle> Load(const Bytes& file) {
    return LoadBytes(file);
}

// Sections 1..n named as given, one bar each, with a note on every channel listed.
StyleBuilder Sections(const std::vector<std::string>& names, const std::vector<std::uint8_t>& channels) {
    // Times are deltas, so the marker and notes of a section share one tick, and the controller
    // event a bar later moves time on to where the next marker falls. The caller still has to add
    // groups, end the track and build.
    StyleBuilder style(480);
    style.TimeSignature(0, 4, 2);
    for (const auto& name : names) {
        style.Marker(0, name);
        for (std::uint8_t c : channels)
            style.NoteOn(0, c, 60, 100);
        style.Event(Bar, {0xB0, 0x40, 0x00}); // a bar later, on to the next section
    }
    return style;
}

// The group's text must be split at its commas and each piece compared with a section name as a
// whole. A plain substring search would also leave out "Main" and "A" if it asked for full names
// only, yet all four sections are expected to be filled.
TEST(CasmReader, GroupFillsEverySectionItsTextNames) {
    auto loaded = Load(Sections({"Main A", "Main B", "Main", "A", "Ending A"}, {10})
                           .Group("Main A,Main B", {Ctab(10, "Bass", 10, 2, 8)})
                           .EndOfTrack()
                           .Build());
    const Workspace& ws = loaded->ws;
    EXPECT_TRUE(loaded->ui.Messages.empty());
    for (int s : {1, 2, 3, 4}) { // "Main" and "A" occur inside the text as well
        SCOPED_TRACE(s);
        EXPECT_EQ(ws.StyleParts[s][10].PartName, "Bass");
        EXPECT_EQ(ws.PartNames[s][10], "Bass");
        EXPECT_EQ(ws.StyleParts[s][10].DestChannel, 10);
        EXPECT_EQ(ws.StyleParts[s][10].ChordRoot, 2);
        EXPECT_EQ(ws.StyleParts[s][10].ChordType, 8);
    }
    // "Ending A" does not occur in the text, section 0 has no marker, and channel 3 has no table,
    // so all three keep the EMPTY name from the reset.
    EXPECT_EQ(ws.StyleParts[5][10].PartName, "EMPTY");
    EXPECT_EQ(ws.StyleParts[0][10].PartName, "EMPTY");
    EXPECT_EQ(ws.StyleParts[1][3].PartName, "EMPTY");
    // The sizes nest, each without its own 8-byte header: the text has 13 characters, the CSEG
    // holds 8 + 13 for the text and 8 + 27 for the table, which is 56, and the CASM adds the CSEG
    // header to reach 64.
    const std::vector<std::string> memo = {"CASM : 64", "CSEG : 56", "Sdec : 13", "** Main A,Main B **"};
    EXPECT_EQ(ws.LoadLog, memo);
}

// Replacement works per channel: the second group has a table for channel 10 only, so channel 11
// must keep what the first group gave it.
TEST(CasmReader, LaterGroupReplacesEarlierForChannelsBothGive) {
    auto loaded = Load(Sections({"Main A"}, {10, 11})
                           .Group("Main A", {Ctab(10, "Bass1", 10), Ctab(11, "Pad", 11)})
                           .Group("Main A", {Ctab(10, "Bass2", 10, 5)})
                           .EndOfTrack()
                           .Build());
    EXPECT_EQ(loaded->ws.StyleParts[1][10].PartName, "Bass2");
    EXPECT_EQ(loaded->ws.StyleParts[1][10].ChordRoot, 5);
    EXPECT_EQ(loaded->ws.StyleParts[1][11].PartName, "Pad");
}

// The extra chunks begin with 9 and 10, the numbers of the channels already filled, so reading
// them as part tables could overwrite good entries.
TEST(CasmReader, OnlyPartTablesAreReadAsParts) {
    // Older styles close their groups with short chunks of another kind.
    auto loaded = Load(
        Sections({"Main A"}, {9, 10})
            .Group(
                "Main A",
                {Ctab(9, "Drums", 9), Ctab(10, "Bass", 10), {"Cntt", {0x09, 0x02}}, {"Cntt", {0x0A, 0x00}}})
            .EndOfTrack()
            .Build());
    EXPECT_EQ(loaded->ws.StyleParts[1][9].DestChannel, 9);
    EXPECT_EQ(loaded->ws.StyleParts[1][10].DestChannel, 10);
    EXPECT_EQ(loaded->ws.StyleParts[1][10].PartName, "Bass");
    EXPECT_TRUE(loaded->ui.Messages.empty());
}

TEST(CasmReader, BothKindsOfPartTableGiveTheSameSettings) {
    // The fourth byte is the low limit and the sixth the retrigger value, as ClassifyPart uses
    // them. With 64 and 3 the break code is pitch class 4 in the upper four bits and a clear
    // lowest bit, 4 * 16 = 64.
    const std::array<std::uint8_t, 6> settings = {1, 2, 100, 64, 127, 3};
    for (const CasmChunk& table :
         {Ctab(10, "Bass", 10, 0, 0, settings), Ctb2(10, "Bass", 10, 0, 0, settings)}) {
        SCOPED_TRACE(table.Id);
        auto loaded = Load(Sections({"Main A"}, {10}).Group("Main A", {table}).EndOfTrack().Build());
        EXPECT_EQ(loaded->ws.StyleParts[1][10].ExtraBytes, settings);
        EXPECT_EQ(loaded->ws.ChannelSettings[1][10].Break, 64); // 64 mod 12 = 4, a retrigger rule
    }
}

TEST(CasmReader, ChunksOfAnyLengthAreSteppedOver) {
    // A full table has 27 bytes. One is stretched to 35 and one cut to 19, and the third table is
    // found only if the reader moves on by each chunk's stated length instead of a fixed size.
    CasmChunk longer = Ctab(10, "Bass", 10);
    longer.Data.resize(35, 0x77);
    CasmChunk shorter = Ctab(11, "Pad", 11, 3, 9);
    shorter.Data.resize(19); // ends before its chord type: missing bytes read as 0
    auto loaded = Load(Sections({"Main A"}, {10, 11, 12})
                           .Group("Main A", {longer, shorter, Ctab(12, "Str", 12)})
                           .EndOfTrack()
                           .Build());
    const Workspace& ws = loaded->ws;
    EXPECT_EQ(ws.StyleParts[1][10].PartName, "Bass");
    EXPECT_EQ(ws.StyleParts[1][11].ChordRoot, 3);
    // The table was made with chord type 9, but that byte was cut off, while the chord root before
    // it survived.
    EXPECT_EQ(ws.StyleParts[1][11].ChordType, 0);
    EXPECT_EQ(ws.StyleParts[1][12].PartName, "Str");
}

TEST(CasmReader, LongSectionListIsHeldWhole) {
    std::string list =
        "Main A,Main B,Main C,Main D,Fill In AA,Fill In BB,Fill In CC,Fill In DD,Intro A,Intro B,"
        "Intro C,Ending A,Ending B,Ending C,Fill In BA";
    // The list has 133 characters and its last name starts at index 123. Held in only 127
    // characters it would end in "Fill", and the one section of this style would get no part.
    ASSERT_GT(list.size(), 127u);
    auto loaded =
        Load(Sections({"Fill In BA"}, {10}).Group(list, {Ctab(10, "Bass", 10)}).EndOfTrack().Build());
    EXPECT_EQ(loaded->ws.StyleParts[1][10].PartName, "Bass");
}

TEST(CasmReader, DamagedPartTablesStayInsideTheTables) {
    auto loaded = Load(Sections({"Main A"}, {10})
                           .Group("Main A", {Ctab(16, "Bad", 9), Ctab(200, "Bad", 9)})
                           .EndOfTrack()
                           .Build());
    // Channels run from 0 to 15, so both tables must be dropped. Checking all sixteen also catches
    // a number that is wrapped round, since 16 would land on channel 0 and 200 on channel 8.
    for (int c = 0; c < MidiChannels; ++c)
        EXPECT_EQ(loaded->ws.StyleParts[1][c].PartName, "EMPTY");
}

TEST(CasmReader, MissingCasmIsReported) {
    // An empty MTrk chunk follows the track instead of a CASM, so the reader meets a well-formed
    // chunk of the wrong kind.
    auto loaded =
        Load(Sections({"Main A"}, {10}).EndOfTrack().Trailer({'M', 'T', 'r', 'k', 0, 0, 0, 0}).Build());
    EXPECT_EQ(loaded->ui.Messages, std::vector<std::string>{Texts::CasmNotFound});
    EXPECT_TRUE(loaded->ws.LoadLog.empty());
}

TEST(CasmReader, FileEndingInsideTheCasmStopsCleanly) {
    const Bytes file = Sections({"Main A"}, {9, 10})
                           .Group("Main A", {Ctab(9, "Drums", 9), Ctab(10, "Bass", 10)})
                           .EndOfTrack()
                           .Build();
    // Counted back from the end: three chunk headers of 8 bytes, the 6 characters of "Main A", and
    // two tables of 8 + 27 bytes, 100 in all.
    const std::size_t casmAt = file.size() - (8 + 8 + 8 + 6 + 2 * (8 + 27));
    for (std::size_t size = casmAt; size < file.size(); ++size) {
        SCOPED_TRACE(size);
        auto loaded = Load(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)));
        // A table is taken only when the file holds it up to its settings (26 bytes of 27).
        const std::size_t firstTableAt = casmAt + 8 + 8 + 8 + 6;
        EXPECT_EQ(loaded->ws.StyleParts[1][9].PartName, size >= firstTableAt + 8 + 26 ? "Drums" : "EMPTY");
        // The second table starts 65 bytes into the CASM and needs 8 + 26 bytes, so it is complete
        // at 99 of 100, which is the last size the loop tries.
        EXPECT_EQ(loaded->ws.StyleParts[1][10].PartName, size >= file.size() - 1 ? "Bass" : "EMPTY");
    }
}

// Classification of one part with notes, by destination, chord type and section name.
TEST(CasmReader, ClassifyPartDerivesTableAndBreak) {
    // Low limit and retrigger make the break code: 71 mod 12 is 11, giving 11 * 16, plus 1 when
    // retrigger is 0, so 177. The intro and ending rows show that the exact name decides, as
    // "Intro D" and "Ending" are classified like a main section.
    const struct {
        const char* section;
        std::uint8_t dest, chordType, lowLimit, retrigger;
        std::uint8_t table, breakCode, bank, tone;
    } cases[] = {
        {"Main A", 10, 10, 60, 1, 9, 0, 64, 33},   {"Main A", 12, 10, 60, 1, 7, 0, 64, 33},
        {"Main A", 10, 20, 60, 1, 1, 0, 64, 33},   {"Main A", 12, 21, 60, 1, 6, 0, 64, 33},
        {"Main A", 10, 0, 60, 1, 0, 0, 64, 33},    {"Main A", 15, 34, 60, 1, 2, 0, 64, 33},
        {"Main A", 11, 35, 60, 1, 5, 0, 64, 33},   {"Main A", 5, 0, 60, 1, 5, 0, 64, 33},
        {"Main A", 11, 0, 60, 0, 2, 1, 64, 33},    {"Main A", 11, 0, 64, 3, 2, 64, 64, 33},
        {"Main A", 11, 0, 71, 0, 2, 177, 64, 33},  {"Ending B", 11, 10, 60, 1, 11, 0, 64, 33},
        {"Intro A", 5, 0, 60, 1, 11, 0, 64, 33},   {"Intro A", 9, 0, 71, 0, 0, 0, 7, 0},
        {"Intro B", 11, 0, 60, 1, 11, 0, 64, 33},  {"Intro C", 11, 0, 60, 1, 11, 0, 64, 33},
        {"Ending A", 11, 0, 60, 1, 11, 0, 64, 33}, {"Ending C", 11, 0, 60, 1, 11, 0, 64, 33},
        {"Intro D", 11, 0, 60, 1, 2, 0, 64, 33},   {"Ending", 11, 0, 60, 1, 2, 0, 64, 33},
        {"Main A", 8, 10, 71, 0, 0, 0, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " dest " + std::to_string(c.dest) + " type " +
                     std::to_string(c.chordType));
        Workspace ws;
        ResetForLoad(ws);
        ws.SectionNames[3] = c.section;
        // A part without notes is not classified, so one note is needed for the call to have an
        // effect.
        ws.NoteOnCounts[3][4] = 1;
        // The starting values expose what is written: no row expects the break code 99, bank 7
        // stays only for drum destinations 8 and 9, and tone 33 becomes 0 only there.
        ws.ChannelSettings[3][4] = {33, 7, 100, 64, 40, 0, 5, 99};
        ttrack& entry = ws.StyleParts[3][4];
        entry.DestChannel = c.dest;
        entry.ChordType = c.chordType;
        entry.ExtraBytes = {0, 0, 0, c.lowLimit, 127, c.retrigger};
        ClassifyPart(ws, 3, 4);
        const PartSetting& setting = ws.ChannelSettings[3][4];
        EXPECT_EQ(setting.Table, c.table);
        EXPECT_EQ(setting.Break, c.breakCode);
        EXPECT_EQ(setting.Bank, c.bank);
        EXPECT_EQ(setting.Tone, c.tone);
        EXPECT_EQ(setting.Volume, 100);
    }
}

// Chord type 10 would give a part with notes a table code. Here notes are on channel 10 alone, so
// channel 11 gets its part entry while its settings stay at their defaults.
TEST(CasmReader, PartWithoutNotesKeepsItsSettings) {
    auto loaded =
        Load(Sections({"Main A"}, {10}).Group("Main A", {Ctab(11, "Pad", 11, 0, 10)}).EndOfTrack().Build());
    EXPECT_EQ(loaded->ws.StyleParts[1][11].PartName, "Pad");
    EXPECT_EQ(loaded->ws.ChannelSettings[1][11], PartSetting{});
}

} // namespace
