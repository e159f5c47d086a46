// What a keyboard would play wrongly from the CKF being built, read from the workspace.
#include "convert/KeyboardReadiness.h"

#include "convert/SectionAssignment.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorelin;

// These count the CKF sections from 0, in the order Intro A, Intro B, Main A, Main B, four fills,
// Ending A, Ending B. The style's own sections count from 1, so index 1 in SectionNames and index
// 2 here both mean a "Main A", in different tables.
constexpr int MainA = 2; // CKF sections
constexpr int FillInAA = 4;
constexpr int FillInBA = 7;
constexpr int EndingA = 8;
constexpr int Bass = 1; // CKF part
// Semitones above C: C is 0, D is 2, E is 4.
constexpr std::uint8_t RootE = 4;
constexpr const char* NothingFound = "no style part was found for any CKF part: ";

// A loaded style with one "Main A" style section whose channel 10 is a bass written on E.
class KeyboardReadinessTest : public ::testing::Test {
protected:
    // Runs once per test by the framework, and again by hand wherever a test goes through several
    // cases. ResetForLoad therefore comes first: the values below must land in a workspace that
    // holds nothing of the case before.
    void SetUp() override {
        ResetForLoad(ws);
        vorelin::testing::SetFourFour(ws);
        ws.SectionCount = 1;
        ws.SectionNames[1] = "Main A";
        ws.StyleParts[1][10].ChordRoot = RootE;
        // A source is warned of as transposed only when its channel has notes, so without this
        // count the root on E would go unnoticed.
        ws.NoteOnCounts[1][10] = 1;
        ws.NoteOnCounts[1][9] = 1;
    }

    // Every CKF section gets a drums part, so only what a case adds is warned of.
    void FillEverySection() {
        // A source is a style section and a channel: {1, 9} is channel 9 of the "Main A" from
        // SetUp. One bar each keeps the four fills below the length that is warned of.
        for (int j = 0; j < CkfSections; ++j) {
            ws.PatternSources[j][0] = {1, 9};
            ws.PatternBars[j] = 1;
        }
    }

    // Keeps the order in which the warnings are reported, so a comparison with a list checks the
    // order too.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ReadinessWarning& warning : KeyboardReadiness(ws))
            texts.push_back(warning.Text);
        return texts;
    }

    Workspace ws;
};

TEST_F(KeyboardReadinessTest, WarnsOfWhatAKeyboardWouldPlayWrongly) {
    struct Case {
        // Section and Part name the one grid cell that the case overwrites. An empty Source clears
        // that cell, and an expected Part of -1 marks a warning about the section as a whole.
        const char* Name;
        int Section;
        int Part;
        PatternSource Source;
        std::uint8_t Bars;
        std::vector<ReadinessWarning> Expected;
    };
    const Case cases[] = {
        {"a section without any part is saved as a rest",
         EndingA,
         0,
         {},
         1,
         {{ReadinessIssue::EmptySection, EndingA, -1,
           "Ending A: no style part was found for it; it is saved as a rest"}}},
        {"a fill of two bars",
         FillInAA,
         0,
         {1, 9},
         2,
         {{ReadinessIssue::LongFill, FillInAA, -1,
           "Fill In AA: a fill of 2 bars; keyboards expect fills of one bar"}}},
        {"the last fill section",
         FillInBA,
         0,
         {1, 9},
         3,
         {{ReadinessIssue::LongFill, FillInBA, -1,
           "Fill In BA: a fill of 3 bars; keyboards expect fills of one bar"}}},
        {"a main section of two bars is no fill", MainA, 0, {1, 9}, 2, {}},
        {"a bass written on E",
         MainA,
         Bass,
         {1, 10},
         1,
         {{ReadinessIssue::TransposedSource, MainA, Bass,
           "Main A / BASS: its source Main A(10) is written for a chord on E, not C; it will sound "
           "transposed"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The framework has called this only once for the whole test, so each case starts over
        // here; otherwise the bars and sources of earlier cases would add their warnings.
        SetUp();
        FillEverySection();
        // Has to follow FillEverySection, which would put {1, 9} back into part 0 and so undo the
        // empty section. The bass case adds a second part next to the drums, which stay.
        ws.PatternSources[c.Section][c.Part] = c.Source;
        ws.PatternBars[c.Section] = c.Bars;

        const std::vector<ReadinessWarning> warnings = KeyboardReadiness(ws);

        // Stops the test on a different count, since the loop below indexes Expected by the
        // position of each warning and could run past its end.
        ASSERT_EQ(warnings.size(), c.Expected.size());
        for (std::size_t i = 0; i < warnings.size(); ++i) {
            EXPECT_EQ(warnings[i].Issue, c.Expected[i].Issue);
            EXPECT_EQ(warnings[i].Section, c.Expected[i].Section);
            EXPECT_EQ(warnings[i].Part, c.Expected[i].Part);
            EXPECT_EQ(warnings[i].Text, c.Expected[i].Text);
        }
    }
}

TEST_F(KeyboardReadinessTest, ASourceWithoutNotesSoundsTheSameInEveryKey) {
    FillEverySection();
    // The only difference from the bass case above, which does warn: same cell, same source, same
    // root on E, but no notes to be transposed.
    ws.NoteOnCounts[1][10] = 0;
    ws.PatternSources[MainA][Bass] = {1, 10};
    EXPECT_TRUE(KeyboardReadiness(ws).empty());
}

TEST_F(KeyboardReadinessTest, WarningsFollowTheGridAfterConvertNow) {
    // Only two sections: a "Fill In AA" of two bars with drums, and a "Main A" with its bass on E.
    // "Main B" copies "Main A" and so carries its warning too; the other fills copy the long fill.
    ws.SectionCount = 2;
    ws.SectionBars[1] = 1;
    ws.StyleParts[1][10].DestChannel = 10;
    // Takes away the note that SetUp gave to channel 9, which leaves the bass as the only channel
    // with notes in this section.
    ws.NoteOnCounts[1][9] = 0;
    WriteTimedEvent(*ws.ChannelStreams[1][10], {0, 0x90, 40, 100, 0});
    ws.SectionNames[2] = "Fill In AA";
    ws.SectionBars[2] = 2;
    // Section 1 is one bar long and section 2 begins right after it, so a bar is 1920 ticks here.
    // Event times count from the start of the style, not of the section, which is why the drum
    // note below is at 1920 and not at 0.
    ws.SectionStarts[2] = 1920;
    ws.StyleParts[2][9].DestChannel = 9;
    ws.NoteOnCounts[2][9] = 1;
    WriteTimedEvent(*ws.ChannelStreams[2][9], {1920, 0x99, 38, 100, 0});
    vorelin::testing::RecordingUi ui;

    ConvertStyle(ws, ui);

    // One warning for each of the ten CKF sections, in grid order and not grouped by kind. Intros
    // and endings are not filled from another section, so they stay rests.
    const std::vector<std::string> expected = {
        "Intro A: no style part was found for it; it is saved as a rest",
        "Intro B: no style part was found for it; it is saved as a rest",
        "Main A / BASS: its source Main A(10) is written for a chord on E, not C; it will sound transposed",
        "Main B / BASS: its source Main A(10) is written for a chord on E, not C; it will sound transposed",
        "Fill In AA: a fill of 2 bars; keyboards expect fills of one bar",
        "Fill In AB: a fill of 2 bars; keyboards expect fills of one bar",
        "Fill In BB: a fill of 2 bars; keyboards expect fills of one bar",
        "Fill In BA: a fill of 2 bars; keyboards expect fills of one bar",
        "Ending A: no style part was found for it; it is saved as a rest",
        "Ending B: no style part was found for it; it is saved as a rest",
    };
    EXPECT_EQ(Texts(), expected);
}

TEST_F(KeyboardReadinessTest, SaysWhyNoPartWasPlaced) {
    const struct {
        const char* Name;
        // Handed to the functions by the caller and not read from the workspace. The first and the
        // last case differ in this flag alone, so a missing table is named before the destinations
        // are looked at.
        bool PartTableFound;
        const char* SectionName;
        int Notes;
        bool Placed;
        const char* Why;
    } cases[] = {
        {"no part table", false, "Main A", 1, false,
         "the style has no part table, so no channel is assigned to a CKF part"},
        {"no section named like a CKF section", true, "Main", 1, false,
         "none of its sections is named like a CKF section (\"Intro A\" to \"Ending B\")"},
        {"no notes", true, "Main A", 0, false, "its sections named like CKF sections hold no notes"},
        {"no channel on a CKF part's destination", true, "Main A", 1, false,
         "in its sections named like CKF sections, no channel with notes has a part table destination of 8 "
         "to 15 and a source chord that is not minor or diminished"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        ws.SectionNames[1] = c.SectionName;
        // Both channels get the same count, because a single one with notes would make "hold no
        // notes" untrue.
        ws.NoteOnCounts[1][9] = c.Notes;
        ws.NoteOnCounts[1][10] = c.Notes;
        vorelin::testing::RecordingUi ui;
        // Asked before the conversion, this foretells what ConvertStyle would place; AnyPartPlaced
        // below looks at what it did place. The two must agree.
        EXPECT_EQ(ConvertStyleFindsAPart(ws), c.Placed);
        ConvertStyle(ws, ui);
        EXPECT_EQ(AnyPartPlaced(ws), c.Placed);
        EXPECT_EQ(WhyNoPartWasPlaced(ws, c.PartTableFound), c.Why);
        EXPECT_EQ(AllRestsRefusal(ws, c.PartTableFound), std::string(NothingFound) + c.Why);
    }
}

// A CKF of rests only is refused: before "Convert now!" has placed the parts it would place, and
// when nothing placed any; one part placed by a drop is enough to save.
TEST_F(KeyboardReadinessTest, RefusesACkfOfRestsOnly) {
    ws.StyleParts[1][9].DestChannel = 9; // the drums part's own destination
    const std::string notYet =
        "no style part has been placed on any CKF part yet: \"Convert now!\" or a drop "
        "on the grid places them";
    // The answer decides which refusal is given: while a conversion would still find a part, the
    // text points to "Convert now!" and not to a fault in the style.
    EXPECT_TRUE(ConvertStyleFindsAPart(ws));
    EXPECT_EQ(AllRestsRefusal(ws, true), notYet);
    vorelin::testing::RecordingUi ui;
    ConvertStyle(ws, ui);
    // An empty text means the CKF is not refused.
    EXPECT_EQ(AllRestsRefusal(ws, true), "");

    SetUp(); // a channel the automatic choice does not take, placed by hand
    // SetUp has dropped the destination set above along with the placed parts, so the automatic
    // choice has nothing to take.
    EXPECT_FALSE(ConvertStyleFindsAPart(ws));
    EXPECT_EQ(AllRestsRefusal(ws, true),
              std::string(NothingFound) +
                  "in its sections named like CKF sections, no channel with notes has a "
                  "part table destination of 8 to 15 and a source chord that is not "
                  "minor or diminished");
    // The drop counts grid sections and parts from 1, so Main A / BASS, 2 and 1 in the constants,
    // is passed as 3 and 2.
    DropChannel(ws, ui, 0, 10, MainA + 1, Bass + 1);
    EXPECT_EQ(AllRestsRefusal(ws, true), "");
}

TEST_F(KeyboardReadinessTest, OnePlacedPartIsEnough) {
    EXPECT_FALSE(AnyPartPlaced(ws));
    // A cell away from the first section and the first part, so a check that looked only there
    // would miss it.
    ws.PatternSources[FillInBA][4] = {1, 9};
    EXPECT_TRUE(AnyPartPlaced(ws));
}

} // namespace
