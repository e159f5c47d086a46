// What each CKF part was made from: recorded by the section assignment as it places a part,
// copied with a neighbour's section, forgotten when the grid's right click erases the part, and
// cleared by a new load.
#include "convert/KeyboardReadiness.h"
#include "convert/SectionAssignment.h"
#include "playback/Audition.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingMidiOutput.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using namespace vorelin;
using vorelin::testing::ManualClock;
using vorelin::testing::RecordingMidiOutput;
using vorelin::testing::RecordingUi;

constexpr PatternSource None{};
constexpr int MainA = 2; // CKF section
constexpr int MainB = 3;
constexpr int Bass = 1; // CKF part

class PatternSourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetForLoad(ws);
        vorelin::testing::SetFourFour(ws);
    }

    // Style section s of one bar, after the sections added before it.
    void AddSection(int s, const std::string& name) {
        ws.SectionNames[s] = name;
        ws.SectionBars[s] = 1;
        ws.SectionStarts[s] = static_cast<std::uint32_t>(s) * 1920u;
        if (s > ws.SectionCount)
            ws.SectionCount = static_cast<std::uint16_t>(s);
    }

    // Channel c of section s plays one note and is assigned to destination dest.
    void AddPart(int s, int c, std::uint8_t dest) {
        ws.StyleParts[s][c].DestChannel = dest;
        ws.NoteOnCounts[s][c] = 1;
        WriteTimedEvent(*ws.ChannelStreams[s][c], {ws.SectionStarts[s], 0x90, 60, 100, 0});
        WriteTimedEvent(*ws.ChannelStreams[s][c], {ws.SectionStarts[s] + 480, 0x80, 60, 0, 0});
    }

    void DropChannel(int s, int c, int j, int p) {
        ws.SectionLineIndex = s - 1; // line k of the section list is style section k + 1
        ws.ChannelLineIndex = c;
        DropOnGrid(ws, ui, DragSource::ChannelList, j + 1, p + 1);
    }

    const std::string& Cell(int j, int p) const { return ws.GridCells[j + 1][p + 1]; }

    // The grid's right click on column x, row y.
    void Erase(int x, int y) { PressGridCell(ws, ui, midi, clock, MouseButton::Right, x, y); }

    Workspace ws;
    RecordingUi ui;
    ManualClock clock;
    RecordingMidiOutput midi{clock};
};

TEST_F(PatternSourcesTest, ConvertNowRecordsEachPlacedPartAndCopiesThemToNeighbours) {
    AddSection(1, "Main A");
    AddPart(1, 9, 9);
    AddPart(1, 10, 10);
    AddPart(1, 12, 13);

    ConvertStyle(ws, ui);

    const std::array<PatternSource, CkfParts> expected = {{{1, 9}, {1, 10}, None, None, {1, 12}}};
    for (int p = 0; p < CkfParts; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(ws.PatternSources[MainA][p], expected[static_cast<std::size_t>(p)]);
        // "Main B" found nothing and is a copy of "Main A", sources included.
        EXPECT_EQ(ws.PatternSources[MainB][p], expected[static_cast<std::size_t>(p)]);
    }
    for (int j : {0, 1, 4, 5, 6, 7, 8, 9})
        for (int p = 0; p < CkfParts; ++p)
            EXPECT_EQ(ws.PatternSources[j][p], None) << j << "/" << p;
}

TEST_F(PatternSourcesTest, LaterSectionOfTheSameNameReplacesOnlyWhatItFinds) {
    AddSection(1, "Main A");
    AddSection(2, "Main A");
    AddPart(1, 9, 9);
    AddPart(1, 10, 10);
    AddPart(2, 9, 9);

    ConvertStyle(ws, ui);

    EXPECT_EQ(ws.PatternSources[MainA][0], (PatternSource{2, 9}));
    EXPECT_EQ(ws.PatternSources[MainA][Bass], (PatternSource{1, 10}));
}

// The grid text cannot say which section a part came from: two sources give one text.
TEST_F(PatternSourcesTest, TellsApartSourcesWhoseGridTextsAreEqual) {
    const struct {
        const char* Name;
        std::string First;
        std::string Second;
    } cases[] = {
        {"two sections of one name", "Main A", "Main A"},
        {"a name with a zero byte shows only what is before it", "Main A", std::string("Main A\0x", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        AddSection(1, c.First);
        AddSection(2, c.Second);
        AddPart(1, 10, 10);
        AddPart(2, 10, 10);

        DropChannel(1, 10, MainA, Bass);
        DropChannel(2, 10, MainB, Bass);

        EXPECT_EQ(Cell(MainA, Bass), Cell(MainB, Bass));
        EXPECT_EQ(ws.PatternSources[MainA][Bass], (PatternSource{1, 10}));
        EXPECT_EQ(ws.PatternSources[MainB][Bass], (PatternSource{2, 10}));
    }
}

TEST_F(PatternSourcesTest, ASectionDropRecordsItsPartsAndANewLoadClearsThem) {
    AddSection(1, "Intro A");
    AddPart(1, 9, 9);
    ws.SectionLineIndex = 0;
    DropOnGrid(ws, ui, DragSource::SectionList, MainB + 1, 0);
    EXPECT_EQ(ws.PatternSources[MainB][0], (PatternSource{1, 9}));
    EXPECT_EQ(ws.PatternSources[MainB][Bass], None);

    ResetForLoad(ws);
    EXPECT_EQ(ws.PatternSources[MainB][0], None);
}

// An erased part was placed from nothing: the sources of the parts left stay, and a header's text
// is no part.
TEST_F(PatternSourcesTest, RightClickOnAPartForgetsOnlyItsSource) {
    AddSection(1, "Main A");
    AddPart(1, 9, 9);
    AddPart(1, 10, 10);
    ConvertStyle(ws, ui);

    Erase(MainA + 1, 0);
    Erase(0, Bass + 1);
    EXPECT_EQ(ws.PatternSources[MainA][Bass], (PatternSource{1, 10}));

    Erase(MainA + 1, Bass + 1);
    EXPECT_EQ(ws.PatternSources[MainA][Bass], None);
    EXPECT_EQ(ws.PatternSources[MainA][0], (PatternSource{1, 9}));
    EXPECT_EQ(ws.PatternSources[MainB][Bass], (PatternSource{1, 10})); // the copy is a part of its own
    EXPECT_TRUE(ws.PatternStreams[MainA][Bass]->Bytes().empty());
}

// Erased cell by cell, a grid holds no part: the save's refusal of a CKF of rests fires again, and
// an erased part's source is named in no warning.
TEST_F(PatternSourcesTest, ErasedPartsCountAsPlacedNoMore) {
    AddSection(1, "Main A");
    AddPart(1, 10, 10);
    ws.StyleParts[1][10].ChordRoot = 2; // written on D: a warning names its source
    ConvertStyle(ws, ui);
    const auto named = [&](const std::string& source) {
        for (const ReadinessWarning& warning : KeyboardReadiness(ws))
            if (warning.Text.find(source) != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(named("Main A / BASS"));
    ASSERT_TRUE(named("Main B / BASS"));
    ASSERT_EQ(AllRestsRefusal(ws, true), "");

    Erase(MainA + 1, Bass + 1);
    EXPECT_FALSE(named("Main A / BASS"));
    EXPECT_TRUE(named("Main B / BASS"));
    EXPECT_EQ(AllRestsRefusal(ws, true), "");

    Erase(MainB + 1, Bass + 1);
    EXPECT_FALSE(AnyPartPlaced(ws));
    EXPECT_EQ(AllRestsRefusal(ws, true),
              "no style part has been placed on any CKF part yet: \"Convert now!\" "
              "or a drop on the grid places them");
}

} // namespace
