// Choosing style channels for CKF parts: drops on the CKF grid and "Convert now!".

#include "convert/SectionAssignment.h"
#include "demo/DemoStyle.h"
#include "style/StyleLoader.h"
#include "tests/support/RecordingUi.h"
#include "workspace/ConversionLog.h"
#include "workspace/Texts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using Bytes = std::vector<std::uint8_t>;

using vorelin::testing::RecordingUi;

// Stands for "no channel expected" in the tables and "no note found" in FirstKey. Channels and
// keys start at 0, so -1 cannot be mistaken for either.
constexpr int None = -1;
constexpr int MainA = 2; // the CKF section "Main A"

// One style channel: its part-table destination and chord type, and whether it plays.
struct StylePart {
    int Channel;
    std::uint8_t Dest;
    std::uint8_t ChordType = 0;
    bool Notes = true;
};

// Everything one CKF section holds, for comparisons of whole sections.
struct CkfColumn {
    // The arrays are indexed by part, 0 for DRUMS to 4 for CHORD3, without the header offset that
    // the grid has.
    std::array<std::string, CkfParts> Cells;
    std::array<Bytes, CkfParts> Patterns;
    std::array<PartSetting, CkfParts> Settings;
    std::uint8_t Bars = 0;
    bool operator==(const CkfColumn&) const = default;
};

// A loaded 4/4 style at 480 ticks per quarter, whose sections are added by the test.
class SectionAssignmentTest : public ::testing::Test {
protected:
    // The table tests also call this by hand before each case, since the framework runs it just
    // once per test. It must therefore reset all that a case can change, the next start tick
    // included. A new Workspace has no streams; after these steps AddPart and PresetCkf can write
    // through them.
    void SetUp() override {
        ws = Workspace();
        ui.Messages.clear();
        m_nextStart = 0;
        ResetForLoad(ws);
        vorelin::testing::SetFourFour(ws);
    }

    // Style section s, after the sections added before it.
    void AddSection(int s, const std::string& name, std::uint16_t bars = 1) {
        ws.SectionNames[s] = name;
        ws.SectionBars[s] = bars;
        ws.SectionStarts[s] = m_nextStart;
        // A 4/4 bar is 4 * 480 = 1920 ticks, so after a two-bar section the next one starts 3840
        // ticks later.
        m_nextStart += bars * 1920u;
        // Sections are numbered from 1, so the highest index used is also the count.
        if (s > ws.SectionCount)
            ws.SectionCount = static_cast<std::uint16_t>(s);
    }

    // A channel that plays plays one quarter note whose key tells its section and channel apart.
    void AddPart(int s, const StylePart& part) {
        // The table entry is filled in even for a silent part, which gives a channel that has a
        // destination but nothing to play.
        ttrack& entry = ws.StyleParts[s][part.Channel];
        entry.DestChannel = part.Dest;
        entry.ChordType = part.ChordType;
        if (!part.Notes)
            return;
        // The events below go straight into the stream, so the count a loader would have made is
        // set by hand.
        ws.NoteOnCounts[s][part.Channel] = 1;
        MemoryStream& stream = *ws.ChannelStreams[s][part.Channel];
        const auto key = static_cast<std::uint8_t>(KeyOf(s, part.Channel));
        // Times are absolute ticks that begin at the section's start, not at 0. The status byte is
        // 0x90 for every channel; the stream's index tells which channel it is.
        WriteTimedEvent(stream, {ws.SectionStarts[s], 0x90, key, 100, 0});
        WriteTimedEvent(stream, {ws.SectionStarts[s] + 480, 0x80, key, 0, 0});
    }

    // Channels stay below 16, so no two pairs share a key: section 2, channel 9 gives 41. The
    // result is a valid MIDI key for sections up to 7.
    static int KeyOf(int s, int c) { return 16 * s + c; }

    // The key of the first note of pattern (j, p); None for a pattern without notes.
    int FirstKey(int j, int p) const {
        const Bytes& bytes = ws.PatternStreams[j][p]->Bytes();
        // Pattern events are three bytes long with the key in the second. A rest (0xFF) or an end
        // (0xFC) has a second byte of 0x80 or more and is passed over, and an incomplete event at
        // the tail is not read.
        for (std::size_t at = 0; at + 3 <= bytes.size(); at += 3)
            if (bytes[at + 1] < 0x80)
                return bytes[at + 1];
        return None;
    }

    // Takes section and part counted from 0. Grid column 0 holds the part names and row 0 the
    // header, hence the + 1 on both.
    std::string& Cell(int j, int p) { return ws.GridCells[j + 1][p + 1]; }

    // Copies the contents, so a column taken before a command can be compared with the state after
    // it.
    CkfColumn Column(int j) const {
        CkfColumn column;
        for (int p = 0; p < CkfParts; ++p) {
            const auto at = static_cast<std::size_t>(p);
            column.Cells[at] = ws.GridCells[j + 1][p + 1];
            column.Patterns[at] = ws.PatternStreams[j][p]->Bytes();
            column.Settings[at] = ws.PatternSettings[j][p];
        }
        column.Bars = ws.PatternBars[j];
        return column;
    }

    // Distinct contents in every CKF section, as a CKF built before the command would hold.
    void PresetCkf() {
        // The section number goes into the bar count, cell text, pattern and settings, so a later
        // comparison tells which section a column came from. Bar counts run from 10 to 19, above
        // those of the style sections added here, and the patterns hold no note, so FirstKey gives
        // None for them.
        for (int j = 0; j < CkfSections; ++j) {
            ws.PatternBars[j] = static_cast<std::uint8_t>(10 + j);
            for (int p = 0; p < CkfParts; ++p) {
                Cell(j, p) = "before " + std::to_string(j);
                const Bytes rest = {0x00, 0xFC, 0x00, 0x00, 0xFF, static_cast<std::uint8_t>(j)};
                ws.PatternStreams[j][p]->Clear();
                ws.PatternStreams[j][p]->Write(rest.data(), rest.size());
                ws.PatternSettings[j][p] = {1, 2, static_cast<std::uint8_t>(j), 4, 5, 6, 7, 8};
            }
        }
    }

    // Counts over all messages since the last clear, so a check after a second conversion covers
    // the first one too.
    int ConversionErrors() const { return ui.Count(Texts::ErrorConvertingPatterns); }

    Workspace ws;
    RecordingUi ui;

private:
    // Start tick for the next AddSection; sections follow one another without gaps in the order
    // they are added.
    std::uint32_t m_nextStart = 0;
};

// The channel chosen for each part: by "Convert now!" and by dropping the section on a column.
struct ChoiceCase {
    const char* Name;
    std::vector<StylePart> Parts;
    std::array<int, CkfParts> Automatic; // DRUMS, BASS, CHORD1, CHORD2, CHORD3
    std::array<int, CkfParts> Dropped;
};

// Runs each case twice over preset contents, once through the conversion by name and once through
// a drop, and checks that parts without a channel keep what they held. Every case must give the
// automatic run at least one channel: otherwise "Main A" would count as not found and be
// overwritten from "Main B".
TEST_F(SectionAssignmentTest, ChoosesChannelsForParts) {
    // Own destinations run from 9 for DRUMS to 13 for CHORD3; chord parts left over take 14, then
    // 15, each once per CKF section. With channels 4, 5 and 6 on 11, 14 and 15, CHORD1 takes 4,
    // which leaves 5 to CHORD2 and 6 to CHORD3. Where the columns differ, the conversion passed
    // over a minor part or fell back to destination 8: with basses on channels 1 (type 10) and 4
    // (type 0) it picks 4, while the drop picks 1.
    const ChoiceCase cases[] = {
        {"own destinations 9, 10, 11 and 13",
         {{2, 9}, {3, 10}, {4, 11}, {6, 13}},
         {2, 3, 4, None, 6},
         {2, 3, 4, None, 6}},
        {"destinations 14 and 15 serve one chord part each",
         {{5, 14}, {6, 15}, {7, 14}},
         {None, None, 5, 6, None},
         {None, None, 5, 6, None}},
        {"a part on its own destination leaves 14 and 15 to the next parts",
         {{4, 11}, {5, 14}, {6, 15}},
         {None, None, 4, 5, 6},
         {None, None, 4, 5, 6}},
        {"the lowest channel wins",
         {{7, 12}, {3, 12}},
         {None, None, None, 3, None},
         {None, None, None, 3, None}},
        {"channels without notes do not qualify",
         {{1, 9, 0, false}, {2, 11, 0, false}, {5, 14}},
         {None, None, 5, None, None},
         {None, None, 5, None, None}},
        {"a minor bass is left to the drop",
         {{1, 10, 10}, {4, 10, 0}},
         {None, 4, None, None, None},
         {None, 1, None, None, None}},
        {"chord types 8 to 18 are minor or diminished",
         {{0, 10, 8}, {1, 10, 18}, {2, 10, 19}, {3, 11, 7}},
         {None, 2, 3, None, None},
         {None, 0, 3, None, None}},
        {"a minor chord on destination 14 does not use it up",
         {{5, 14, 8}, {7, 14, 0}},
         {None, None, 7, None, None},
         {None, None, 5, None, None}},
        {"drums fall back to destination 8 only automatically",
         {{8, 8}},
         {8, None, None, None, None},
         {None, None, None, None, None}},
        {"destination 9 beats a lower channel on 8",
         {{0, 8}, {9, 9}},
         {9, None, None, None, None},
         {9, None, None, None, None}},
    };
    constexpr int Style = 1;
    for (const ChoiceCase& test : cases) {
        for (const bool automatic : {true, false}) {
            SCOPED_TRACE(std::string(test.Name) + (automatic ? " (Convert now!)" : " (section dropped)"));
            SetUp();
            PresetCkf();
            // Has to be taken between the preset and the command, as it is the reference for
            // untouched parts.
            const CkfColumn before = Column(MainA);
            AddSection(Style, "Main A");
            for (const StylePart& part : test.Parts)
                AddPart(Style, part);

            // The conversion finds its target by the section's name, while the drop is told the
            // target by index.
            if (automatic)
                ConvertStyle(ws, ui);
            else
                AssignSection(ws, ui, Style, MainA);

            const std::array<int, CkfParts>& expected = automatic ? test.Automatic : test.Dropped;
            for (int p = 0; p < CkfParts; ++p) {
                SCOPED_TRACE("part " + std::to_string(p));
                const auto at = static_cast<std::size_t>(p);
                const int c = expected[at];
                // The bar count is left out of this check: it belongs to the whole CKF section and
                // changes as soon as another part is assigned.
                if (c == None) {
                    EXPECT_EQ(Cell(MainA, p), before.Cells[at]);
                    EXPECT_EQ(ws.PatternStreams[MainA][p]->Bytes(), before.Patterns[at]);
                    EXPECT_EQ(ws.PatternSettings[MainA][p], before.Settings[at]);
                } else {
                    EXPECT_EQ(Cell(MainA, p), "Main A(" + std::to_string(c) + ")");
                    // The cell text alone would not show a pattern taken from the wrong stream.
                    // For channel 3 the first key must be 16 + 3 = 19.
                    EXPECT_EQ(FirstKey(MainA, p), KeyOf(Style, c));
                }
            }
            EXPECT_TRUE(ui.Messages.empty());
        }
    }
}

// The record of used shared destinations belongs to one CKF section at a time. If it lasted
// longer, the second drop and the "Main B" conversion would find 14 taken and leave CHORD1 empty.
TEST_F(SectionAssignmentTest, SharedDestinationsAreFreeAgainForEachCkfSection) {
    AddSection(1, "Main A");
    AddPart(1, {5, 14});
    AddSection(2, "Main B");
    AddPart(2, {6, 14});

    // The same style section goes to two CKF sections in a row, and channel 5 must serve CHORD1 in
    // both.
    AssignSection(ws, ui, 1, 0);
    AssignSection(ws, ui, 1, 1);
    EXPECT_EQ(Cell(0, 2), "Main A(5)");
    EXPECT_EQ(Cell(1, 2), "Main A(5)");

    ConvertStyle(ws, ui);
    EXPECT_EQ(Cell(2, 2), "Main A(5)");
    EXPECT_EQ(Cell(3, 2), "Main B(6)");
}

// Every style section of the name is converted in turn, sharing destinations 14 and 15; the
// name must match exactly.
TEST_F(SectionAssignmentTest, LaterSectionsOfTheSameNameReplaceWhatTheyFind) {
    AddSection(1, "Main A", 1);
    AddPart(1, {9, 9});
    AddPart(1, {10, 10});
    AddPart(1, {5, 14});
    AddSection(2, "Main A", 2);
    AddPart(2, {9, 9});
    AddPart(2, {6, 14});
    // Differs in case only. If it were accepted, its drums would come last and leave key 57
    // instead of 41.
    AddSection(3, "main a", 1);
    AddPart(3, {9, 9});

    ConvertStyle(ws, ui);

    EXPECT_EQ(FirstKey(MainA, 0), KeyOf(2, 9));  // DRUMS replaced by the second "Main A"
    EXPECT_EQ(FirstKey(MainA, 1), KeyOf(1, 10)); // BASS only in the first
    EXPECT_EQ(FirstKey(MainA, 2), KeyOf(1, 5));  // CHORD1 took 14, the second one's 14 stays unused
    EXPECT_EQ(Cell(MainA, 3), "");
    EXPECT_EQ(ws.PatternBars[MainA], 2u); // shared by the parts of the section
}

// CKF sections that found nothing are copied from their neighbour, in ascending order.
TEST_F(SectionAssignmentTest, FillsUnmatchedSectionsFromNeighbours) {
    // A style section with a single part, on channel 9.
    struct NamedSection {
        const char* Name;
        bool Drums = true; // false: the name matches but no channel qualifies
    };
    struct FillCase {
        const char* Name;
        std::vector<NamedSection> Sections;
        std::array<const char*, CkfSections> Drums; // the DRUMS cell of each CKF section afterwards
    };
    // Missing sections 0 and 1, 2 and 3, 8 and 9 copy from each other; 5, 6 and 7 copy from the
    // one before; 4 keeps what it has. Since the pass ascends, a copy can be copied again: with
    // only "Intro A" found, section 2 takes "before 3" from section 3, which then takes the same
    // text back. With "Fill In AB" alone, 6 copies 5 and 7 copies 6, so all three end up with it.
    const FillCase cases[] = {
        {"only Intro A",
         {{"Intro A"}},
         {"Intro A(9)", "Intro A(9)", "before 3", "before 3", "before 4", "before 4", "before 4", "before 4",
          "before 9", "before 9"}},
        {"Intro B and Main B",
         {{"Intro B"}, {"Main B"}},
         {"Intro B(9)", "Intro B(9)", "Main B(9)", "Main B(9)", "before 4", "before 4", "before 4",
          "before 4", "before 9", "before 9"}},
        {"Fill In AA as the only fill",
         {{"Main A"}, {"Fill In AA"}},
         {"before 1", "before 1", "Main A(9)", "Main A(9)", "Fill In AA(9)", "Fill In AA(9)", "Fill In AA(9)",
          "Fill In AA(9)", "before 9", "before 9"}},
        {"every other fill",
         {{"Fill In AA"}, {"Fill In BB"}, {"Ending B"}},
         {"before 1", "before 1", "before 3", "before 3", "Fill In AA(9)", "Fill In AA(9)", "Fill In BB(9)",
          "Fill In BB(9)", "Ending B(9)", "Ending B(9)"}},
        {"Fill In AB without Fill In AA",
         {{"Fill In AB"}, {"Ending A"}},
         {"before 1", "before 1", "before 3", "before 3", "before 4", "Fill In AB(9)", "Fill In AB(9)",
          "Fill In AB(9)", "Ending A(9)", "Ending A(9)"}},
        {"a matching name without a usable channel counts as not found",
         {{"Main A", false}, {"Main B"}},
         {"before 1", "before 1", "Main B(9)", "Main B(9)", "before 4", "before 4", "before 4", "before 4",
          "before 9", "before 9"}},
        {"no name matches exactly",
         {{"main a"}, {"Intro A "}, {"Ending"}},
         {"before 1", "before 1", "before 3", "before 3", "before 4", "before 4", "before 4", "before 4",
          "before 9", "before 9"}},
    };
    for (const FillCase& test : cases) {
        SCOPED_TRACE(test.Name);
        SetUp();
        PresetCkf();
        int s = 0;
        for (const NamedSection& section : test.Sections) {
            AddSection(++s, section.Name);
            // Type 8 is a minor chord, which the conversion passes over although the channel plays
            // and has the right destination. The name then matches, but the section still counts
            // as not found.
            AddPart(s, {9, 9, section.Drums ? std::uint8_t{0} : std::uint8_t{8}});
        }

        ConvertStyle(ws, ui);

        for (int j = 0; j < CkfSections; ++j)
            EXPECT_EQ(Cell(j, 0), test.Drums[static_cast<std::size_t>(j)]) << "CKF section " << j;
    }
}

// The fill test looks at the DRUMS cells alone; this one checks that a copy carries the complete
// column.
TEST_F(SectionAssignmentTest, CopiesWholeSections) {
    PresetCkf();
    const CkfColumn endingB = Column(9);
    AddSection(1, "Intro A", 3);
    // Channels 9 to 13 sit on the parts' own destinations, so all five parts of "Intro A" are
    // filled.
    for (int c = 9; c <= 13; ++c)
        AddPart(1, {c, static_cast<std::uint8_t>(c)});
    // Gives CHORD1 settings unlike the other parts', so a copy that lost or mixed up settings
    // would show.
    ws.ChannelSettings[1][11] = {48, 0, 90, 30, 40, 50, 2, 1};

    ConvertStyle(ws, ui);

    // Cells, patterns, settings and bars of "Intro A" into "Intro B".
    EXPECT_EQ(Cell(0, 4), "Intro A(13)");
    // Three bars from the style instead of the preset 10, so the source column is known to be
    // converted before the copy is compared with it.
    EXPECT_EQ(ws.PatternBars[0], 3u);
    EXPECT_EQ(Column(1), Column(0));
    // Neither ending found: both hold what "Ending B" held before.
    EXPECT_EQ(Column(8), endingB);
    // Section 8 is filled from 9 first, then 9 from 8, which gives "Ending B" its own contents
    // back.
    EXPECT_EQ(Column(9), endingB);
}

// Takes a complete style through reading and conversion, then converts again on top of the result.
// The second run must replace patterns, not append to them, and must copy the same neighbours.
TEST_F(SectionAssignmentTest, ConvertsTheDemoStyleTheSameWayTwice) {
    // Reading may leave messages of its own; they are cleared next so that the error counts below
    // concern the conversions alone.
    ReadStyle(ws, ui, vorelin::demo::DemoStyle());
    ui.Messages.clear();

    ConvertStyle(ws, ui);

    // A cell names the style section it came from, so a row that repeats its neighbour's text is a
    // copy: "Intro B" shows "Intro A" and "Ending B" shows "Ending A". The last part stays empty
    // throughout.
    const std::array<std::array<const char*, CkfParts>, CkfSections> expected = {{
        {"Intro A(9)", "Intro A(10)", "Intro A(11)", "Intro A(12)", ""},
        {"Intro A(9)", "Intro A(10)", "Intro A(11)", "Intro A(12)", ""},
        {"Main A(9)", "Main A(10)", "Main A(11)", "Main A(12)", ""},
        {"Main B(9)", "Main B(10)", "Main B(11)", "Main B(12)", ""},
        {"Fill In AA(9)", "Fill In AA(10)", "Fill In AA(11)", "Fill In AA(12)", ""},
        {"Fill In AA(9)", "Fill In AA(10)", "Fill In AA(11)", "Fill In AA(12)", ""},
        {"Fill In BB(9)", "Fill In BB(10)", "Fill In BB(11)", "Fill In BB(12)", ""},
        {"Fill In BA(9)", "Fill In BA(10)", "Fill In BA(11)", "Fill In BA(12)", ""},
        {"Ending A(9)", "Ending A(10)", "Ending A(11)", "Ending A(12)", ""},
        {"Ending A(9)", "Ending A(10)", "Ending A(11)", "Ending A(12)", ""},
    }};
    // Copied sections take over the bar count of their source, as in the 2, 2 at both ends.
    const std::uint8_t bars[CkfSections] = {2, 2, 4, 4, 1, 1, 1, 1, 2, 2};
    std::array<CkfColumn, CkfSections> first;
    for (int j = 0; j < CkfSections; ++j) {
        SCOPED_TRACE("CKF section " + std::to_string(j));
        for (int p = 0; p < CkfParts; ++p)
            EXPECT_EQ(Cell(j, p), expected[static_cast<std::size_t>(j)][static_cast<std::size_t>(p)]);
        EXPECT_EQ(ws.PatternBars[j], bars[j]);
        first[static_cast<std::size_t>(j)] = Column(j);
    }
    EXPECT_EQ(ConversionErrors(), 0);

    ConvertStyle(ws, ui);

    for (int j = 0; j < CkfSections; ++j)
        EXPECT_EQ(Column(j), first[static_cast<std::size_t>(j)]) << "CKF section " << j;
    EXPECT_EQ(ConversionErrors(), 0);
}

// A channel line dropped on a cell: that channel becomes that part, whatever it holds.
TEST_F(SectionAssignmentTest, DroppedChannelBecomesThePart) {
    struct DropCase {
        const char* Name;
        StylePart Part;
        // Grid coordinates, counted with the header row and name column: column 3, row 2 is CKF
        // section 2, part 1.
        int Column, Row;
        Bytes RestOnly; // for a channel without notes
    };
    // The silent channel belongs to a section of two 4/4 bars, which is 8 quarters; 768 / 8 makes
    // 96 pattern ticks per quarter. 768 is 0x0300, stored with the low byte 0x00 first in the
    // event and the high byte 0x03 last. The second case has a minor chord type and destination 0,
    // neither of which matters to a channel drop.
    const DropCase cases[] = {
        {"a channel without notes gives a rest of the section",
         {3, 11, 0, false},
         3,
         2,
         {0x00, 0xFF, 0x03, 0x00, 0xFC, 0x00}}, // rest 768, end
        {"a minor part on no preferred destination", {4, 0, 10}, 10, 5, {}},
    };
    for (const DropCase& test : cases) {
        SCOPED_TRACE(test.Name);
        SetUp();
        AddSection(1, "Intro A", 1);
        AddSection(2, "Main A", 2);
        AddPart(2, test.Part);
        // List lines count from 0 and sections from 1. The one-bar "Intro A" comes first so that
        // an index off by one would show in the cell text and the bar count. The channel line
        // needs no such shift.
        ws.SectionLineIndex = 1; // line 1 is section 2
        ws.ChannelLineIndex = test.Part.Channel;

        DropOnGrid(ws, ui, DragSource::ChannelList, test.Column, test.Row);

        // Back from grid coordinates to the section and part indexes used by the streams and
        // settings.
        const int j = test.Column - 1, p = test.Row - 1;
        EXPECT_EQ(Cell(j, p), "Main A(" + std::to_string(test.Part.Channel) + ")");
        EXPECT_EQ(ws.PatternBars[j], 2u);
        if (test.Part.Notes)
            EXPECT_EQ(FirstKey(j, p), KeyOf(2, test.Part.Channel));
        else
            EXPECT_EQ(ws.PatternStreams[j][p]->Bytes(), test.RestOnly);
    }
}

TEST_F(SectionAssignmentTest, DroppedSectionFillsItsColumnFromAnyRow) {
    // From the header row to the last part: for a dropped section only the column counts.
    for (const int row : {0, 1, 3, 5}) {
        SCOPED_TRACE("row " + std::to_string(row));
        SetUp();
        AddSection(1, "Intro A");
        AddSection(2, "Main A");
        AddPart(2, {9, 9});
        AddPart(2, {10, 10});
        ws.SectionLineIndex = 1;

        // Column 4 is CKF section 3, "Main B". A drop goes where it lands, whatever the style
        // section is called.
        DropOnGrid(ws, ui, DragSource::SectionList, 4, row);

        EXPECT_EQ(Cell(3, 0), "Main A(9)");
        EXPECT_EQ(Cell(3, 1), "Main A(10)");
        EXPECT_EQ(FirstKey(3, 0), KeyOf(2, 9));
        // No preset was made and no channel serves a chord part, so the cell is still empty.
        EXPECT_EQ(Cell(3, 2), "");
    }
}

TEST_F(SectionAssignmentTest, DropsThatNameNoCkfPartDoNothing) {
    struct IgnoredDrop {
        const char* Name;
        DragSource Source;
        int ChannelLine, Column, Row;
    };
    // Valid cells are columns 1 to 10 and rows 1 to 5, so 11 and 6 are the first values past the
    // end and 0 is the header or the part names. Sections have no row cases because their row is
    // not looked at.
    const IgnoredDrop cases[] = {
        {"channel on the part names (column 0)", DragSource::ChannelList, 9, 0, 2},
        {"channel right of the last section", DragSource::ChannelList, 9, 11, 2},
        {"channel outside the grid", DragSource::ChannelList, 9, -1, -1},
        {"channel on the header row", DragSource::ChannelList, 9, 3, 0},
        {"channel below the last part", DragSource::ChannelList, 9, 3, 6},
        {"no channel selected", DragSource::ChannelList, -1, 3, 2},
        {"section on the part names (column 0)", DragSource::SectionList, 9, 0, 2},
        {"section right of the last section", DragSource::SectionList, 9, 11, 2},
        {"section outside the grid", DragSource::SectionList, 9, -1, -1},
        {"drag from elsewhere", DragSource::Other, 9, 3, 2},
    };
    for (const IgnoredDrop& test : cases) {
        SCOPED_TRACE(test.Name);
        SetUp();
        PresetCkf();
        AddSection(1, "Main A");
        AddPart(1, {9, 9});
        // Section and channel 9 could be converted, so apart from the case without a selected
        // channel it is the source or the position alone that stops the drop.
        ws.SectionLineIndex = 0;
        ws.ChannelLineIndex = test.ChannelLine;
        // A known line in the log shows both kinds of change: a log cleared for a new command, and
        // a line added to it.
        ClearConversionLog(ws);
        AppendConversionLogLine(ws, "kept");
        std::array<CkfColumn, CkfSections> before;
        for (int j = 0; j < CkfSections; ++j)
            before[static_cast<std::size_t>(j)] = Column(j);
        // Column() covers the part rows only, so the header cell that a drop on row 0 would hit is
        // kept separately.
        const std::string header = ws.GridCells[3][0];

        DropOnGrid(ws, ui, test.Source, test.Column, test.Row);

        for (int j = 0; j < CkfSections; ++j)
            EXPECT_EQ(Column(j), before[static_cast<std::size_t>(j)]) << "CKF section " << j;
        EXPECT_EQ(ws.GridCells[3][0], header);
        EXPECT_EQ(ConversionLogLines(ws), std::vector<std::string>{"kept"});
        EXPECT_TRUE(ui.Messages.empty());
    }
}

// Uses no fixture on purpose, because SetUp would provide the streams whose absence is tested
// here.
TEST(SectionAssignmentBeforeLoadTest, CommandsDoNothing) {
    Workspace ws; // no style loaded: no streams
    RecordingUi ui;
    // Name, bars, destination, note count and selected lines are all filled in, so that the
    // missing streams are what holds the commands back and not a lack of something to convert.
    ws.SectionNames[1] = "Main A";
    ws.SectionBars[1] = 2;
    ws.StyleParts[1][9].DestChannel = 9;
    ws.NoteOnCounts[1][9] = 1;
    ws.SectionLineIndex = 0;
    ws.ChannelLineIndex = 9;
    ws.GridCells[2][1] = "Intro B cell"; // would be copied into "Intro A" by the neighbour fill
    // The expected grid comes from a second new Workspace with the same cell set, so whatever
    // texts a new grid starts with are compared as well.
    const Workspace fresh = [] {
        Workspace w;
        w.GridCells[2][1] = "Intro B cell";
        return w;
    }();

    ConvertStyle(ws, ui);
    AssignSection(ws, ui, 1, MainA);
    // The two drop functions are also called directly, so they have to cope with missing streams
    // themselves and cannot leave it to DropOnGrid.
    DropChannel(ws, ui, 0, 9, 3, 1);
    DropSection(ws, ui, 0, 3);
    DropOnGrid(ws, ui, DragSource::ChannelList, 3, 1);
    DropOnGrid(ws, ui, DragSource::SectionList, 3, 1);

    EXPECT_FALSE(ws.HasStreams());
    // Both loops start at 0 and include the upper bound, which takes in the header row and the
    // part-name column.
    for (int column = 0; column <= CkfSections; ++column)
        for (int row = 0; row <= CkfParts; ++row)
            EXPECT_EQ(ws.GridCells[column][row], fresh.GridCells[column][row]) << column << "," << row;
    for (int j = 0; j < CkfSections; ++j)
        EXPECT_EQ(ws.PatternBars[j], 0u);
    EXPECT_TRUE(ConversionLogLines(ws).empty());
    EXPECT_TRUE(ui.Messages.empty());
}

} // namespace
