// The conversion log made on demand: the converter's trace with the time base it was written
// with, whatever is loaded later, and plain lines appended by other commands.
#include "workspace/ConversionLog.h"
#include "convert/PartConverter.h"
#include "demo/StyleBuilder.h"
#include "style/StyleLoader.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

// 3/4 at 480 ticks per quarter: a section of one bar ahead of a section of two, where channel 2
// plays one note a beat after its start.
Bytes ThreeFour() {
    return StyleBuilder(480)
        .TimeSignature(0, 3, 2)
        .Marker(0, "Intro A")
        .Marker(1440, "Main A")
        .NoteOn(480, 2, 60, 100)
        .NoteOff(480, 2, 60, 64)
        .EndOfTrack(1920)
        .Build();
}

const std::vector<std::string> ThreeFourTrace = {
    "ppqn: 480",
    "delta: 001440 002:4:0000",
    "__________",
    "PSR- delta: 001440 002:4:0000 :: 3C 64",
    "CKF- delta: 000000 001:1:0000 :: 60 3C 64",
    "__________",
    "PSR- delta: 001920 002:1:0000 :: 3C 00",
    "CKF- delta: 000096 001:2:0000 :: 60 3C 00",
    "CKF- delta: 000192 001:3:0000 :: 80 FF 01", // the rest of 384 ticks to the end of two bars
    "CKF- delta: 000576 003:3:0000 :: 00 FC 00",
};

TEST(ConversionLog, TraceKeepsTheTimeBaseItWasWrittenWith) {
    Workspace ws;
    RecordingUi ui;
    ResetForLoad(ws);
    ReadStyle(ws, ui, ThreeFour());
    ASSERT_EQ(ws.SectionBars[2], 2);
    ConvertPart(ws, ui, 2, 2, 0, 1);
    EXPECT_EQ(ConversionLogLines(ws), ThreeFourTrace);

    // A style of another resolution and metre loaded afterwards leaves the log as it was.
    ResetForLoad(ws);
    ReadStyle(ws, ui, StyleBuilder(96).TimeSignature(0, 7, 3).Marker(0, "Main A").EndOfTrack(96).Build());
    ASSERT_EQ(ws.Ppqn, 96);
    EXPECT_EQ(ConversionLogLines(ws), ThreeFourTrace);
}

TEST(ConversionLog, PlainLinesAfterAClear) {
    Workspace ws;
    RecordingUi ui;
    ResetForLoad(ws);
    ReadStyle(ws, ui, ThreeFour());
    ConvertPart(ws, ui, 2, 2, 0, 1);

    ClearConversionLog(ws);
    EXPECT_TRUE(ConversionLogLines(ws).empty());
    const std::vector<std::string> lines = {
        "**************************", "mbt: 001:2:0004 psr: 00100 99 C3 v:64", "", std::string("\0\xFF", 2)};
    for (const std::string& line : lines)
        AppendConversionLogLine(ws, line);
    EXPECT_EQ(ConversionLogLines(ws), lines);

    // The next conversion's trace replaces them.
    ConvertPart(ws, ui, 2, 2, 0, 1);
    EXPECT_EQ(ConversionLogLines(ws), ThreeFourTrace);
}

TEST(ConversionLog, TraceOfAZeroTimeBase) {
    Workspace ws; // nothing loaded into the time base
    ConversionLogRecords& log = ws.ConversionLog;
    StartConversionTrace(ws);
    AppendStartLine(log, 1000);
    AppendSourceRecordLines(log, 1000, 0x3C, 0x64);
    AppendPatternEventLine(log, 100, 0x00, 0x3C, 0x64);
    const std::vector<std::string> expected = {
        "ppqn: 0",
        "delta: 001000 001:1:0000",
        "__________",
        "PSR- delta: 001000 001:1:0000 :: 3C 64",
        "CKF- delta: 000100 001:2:0004 :: 00 3C 64",
    };
    EXPECT_EQ(ConversionLogLines(ws), expected);
}

} // namespace
