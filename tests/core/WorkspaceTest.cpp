/*
 * Checks what a Workspace holds when new and what survives when one style is loaded after another.
 * The tests fill a workspace with one style's data, load a second style over it and compare the
 * result with what the second style alone would give. ResetForLoad comes before ReadStyle, as it
 * clears the old data and leaves the streams in place for use. LoadStyleImage is called without a
 * separate reset, so the last test covers the path from load through conversion to the CKF image.
 */
#include "ckf/CkfWriter.h"
#include "convert/SectionAssignment.h"
#include "demo/StyleBuilder.h"
#include "style/StyleLoader.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

TEST(Workspace, StartsWithNoStreamsAndTheGridHeaders) {
    Workspace ws;
    EXPECT_FALSE(ws.HasStreams());
    // The streams are optionals and stay empty until a load, so code that may run earlier has to
    // ask before it dereferences one.
    EXPECT_FALSE(ws.ChannelStreams[24][15].has_value());
    // The first index of GridCells picks the section and the second the part; index 0 of either
    // holds the headers.
    EXPECT_EQ(ws.GridCells[0][0], "CKF");
    EXPECT_EQ(ws.GridCells[1][0], "Intro A");
    EXPECT_EQ(ws.GridCells[10][0], "Ending B");
    EXPECT_EQ(ws.GridCells[0][5], "CHORD3");
}

// A load starts from a fresh start: the style before leaves no setting, part-table field, time
// signature or grid text behind, only the player's state, the Repeat box and the two logs.
TEST(Workspace, LoadStartsFromAFreshStartButKeepsThePlayersState) {
    Workspace ws;
    RecordingUi ui;
    ResetForLoad(ws);
    ReadStyle(ws, ui,
              StyleBuilder(480)
                  .TimeSignature(0, 3, 2)
                  .Controller(0, 5, 7, 111)
                  .Marker(0, "Main A")
                  .NoteOn(0, 5, 60, 100)
                  .Group("Main A", {Ctab(5, "Pad", 11)})
                  .EndOfTrack(1440)
                  .Build());
    // The following lines change grid and pattern data directly, so the second load meets
    // leftovers that reading the first style alone would not produce.
    ws.GridCells[3][1] = "Main A(5)";
    ws.GridCells[4][0].clear(); // a right click on a section's name
    ws.PatternBars[2] = 4;
    ws.PatternSettings[2][1].Volume = 90;
    // This dereference relies on ResetForLoad having run on the workspace.
    WriteTimedEvent(*ws.PatternStreams[2][0], TimedEvent{});
    ws.OutputDevice = 2;
    ws.MidiOutHandle = 7;
    ws.Repeat = true;
    ws.PlayLog = {"3 notes"};
    AppendConversionLogLine(ws, "traced");

    ResetForLoad(ws);
    // The second style has no time signature, controller, note or part table, so whatever the
    // checks find beyond the defaults can only come from the first one.
    ReadStyle(ws, ui, StyleBuilder(480).Marker(0, "Other").EndOfTrack(1920).Build());
    EXPECT_EQ(ws.ChannelSettings[1][5], PartSetting{});
    EXPECT_EQ(ws.StyleParts[1][5].PartName, "EMPTY");
    EXPECT_EQ(ws.StyleParts[1][5].DestChannel, 0);
    EXPECT_EQ(ws.PartNames[1][5], "");
    EXPECT_EQ(ws.PatternSettings[2][1], PartSetting{});
    EXPECT_EQ(ws.TimeSigNum, 0); // the track has no time signature
    EXPECT_EQ(ws.GridCells[3][1], "");
    EXPECT_EQ(ws.GridCells[3][0], "Main A");
    // The header that was cleared above is written again, so a load restores the section names and
    // does not merely empty the cells beside them.
    EXPECT_EQ(ws.GridCells[4][0], "Main B");
    EXPECT_EQ(ws.PatternBars[2], 0);
    // The streams still exist after the reset but hold nothing.
    EXPECT_EQ(ws.PatternStreams[2][0]->Size(), 0u);
    EXPECT_EQ(ws.ChannelStreams[1][5]->Size(), 0u);
    EXPECT_EQ(ws.NoteOnCounts[1][5], 0);
    EXPECT_EQ(ws.SectionNames[1], "Other");
    // 1920 ticks would be a bar of 4/4, but without a time signature the count is 0 bars; a 3/4
    // left over from the first style would give 1.
    EXPECT_EQ(ws.SectionLines, std::vector<std::string>{"Other (0 bars) 001:1:0000"});

    EXPECT_EQ(ws.OutputDevice, 2);
    EXPECT_EQ(ws.MidiOutHandle, MidiHandle{7});
    EXPECT_TRUE(ws.Repeat);
    EXPECT_EQ(ws.PlayLog, std::vector<std::string>{"3 notes"});
    EXPECT_EQ(ConversionLogLines(ws), std::vector<std::string>{"traced"});
}

// The CKF of a style is the same after any other style, as after a fresh start.
TEST(Workspace, StyleGivesTheSameCkfWhateverWasLoadedBefore) {
    // Differs from the second style wherever something could linger: a 3/4 metre, settings, notes
    // and parts on channels 10 and 11, none of which the second style has.
    const Bytes before = StyleBuilder(480)
                             .TimeSignature(0, 3, 2)
                             .Marker(0, "Main A")
                             .Controller(0, 10, 7, 122)
                             .Controller(0, 11, 10, 20)
                             .Program(0, 11, 33)
                             .NoteOn(0, 10, 40, 100)
                             .NoteOn(0, 11, 60, 100)
                             .Group("Main A", {Ctab(10, "Bass", 10), Ctab(11, "Chord", 11)})
                             .EndOfTrack(1440)
                             .Build();
    const Bytes style = StyleBuilder(480)
                            .Marker(0, "Main A")
                            .NoteOn(0, 9, 36, 100)
                            .Group("Main A", {Ctab(9, "Drums", 9)})
                            .EndOfTrack(1920)
                            .Build();
    // Each call uses a new workspace, converts after each load and builds the CKF once, from the
    // last style.
    auto ckf = [](const std::vector<Bytes>& loads) {
        auto ws = std::make_unique<Workspace>();
        RecordingUi ui;
        for (const Bytes& load : loads) {
            LoadStyleImage(*ws, ui, "Style.sty", load);
            ConvertStyle(*ws, ui);
        }
        return BuildCkfImage(*ws, ui);
    };
    const auto fresh = ckf({style});
    // Two empty results would compare equal, so the comparison below means something only if this
    // image was built.
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(ckf({before, style}), fresh);
}

} // namespace
