#include "demo/StyleBuilder.h"
#include "style/StyleLoader.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

namespace {

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

TEST(Workspace, StartsWithNoStreamsAndTheGridHeaders) {
    Workspace ws;
    EXPECT_FALSE(ws.HasStreams());
    EXPECT_FALSE(ws.ChannelStreams[24][15].has_value());
    EXPECT_EQ(ws.GridCells[0][0], "CKF");
    EXPECT_EQ(ws.GridCells[1][0], "Intro A");
    EXPECT_EQ(ws.GridCells[10][0], "Ending B");
    EXPECT_EQ(ws.GridCells[0][5], "CHORD3");
}

TEST(Workspace, LoadResetsTheStyleButKeepsSettingsItNeverSets) {
    Workspace ws;
    RecordingUi ui;
    ResetForLoad(ws);
    ReadStyle(ws, ui,
              StyleBuilder(480)
                  .TimeSignature(0, 4, 2)
                  .Controller(0, 5, 7, 111)
                  .Marker(0, "Main A")
                  .NoteOn(0, 5, 60, 100)
                  .Group("Main A", {Ctab(5, "Pad", 11)})
                  .EndOfTrack(1920)
                  .Build());
    ws.GridCells[3][1] = "Main A(5)";
    ws.PatternBars[2] = 4;
    WriteTimedEvent(*ws.PatternStreams[2][0], TimedEvent{});

    ResetForLoad(ws);
    ReadStyle(ws, ui, StyleBuilder(480).TimeSignature(0, 3, 2).Marker(0, "Other").EndOfTrack(1440).Build());
    EXPECT_EQ(ws.ChannelSettings[1][5].Volume, 111);
    EXPECT_EQ(ws.StyleParts[1][5].PartName, "EMPTY");
    EXPECT_EQ(ws.StyleParts[1][5].DestChannel, 11); // fields other than the name stay
    EXPECT_EQ(ws.GridCells[3][1], "");
    EXPECT_EQ(ws.GridCells[3][0], "Main A");
    EXPECT_EQ(ws.PatternBars[2], 0);
    EXPECT_EQ(ws.PatternStreams[2][0]->Size(), 0u);
    EXPECT_EQ(ws.ChannelStreams[1][5]->Size(), 0u);
    EXPECT_EQ(ws.NoteOnCounts[1][5], 0);
    EXPECT_EQ(ws.SectionNames[1], "Other");
    EXPECT_EQ(ws.SectionLines, std::vector<std::string>{"Other (1 bars) 001:1:0000"});
}

} // namespace
