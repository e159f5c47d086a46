/*
 * Checks the text lines that describe the channels of a style section and the pitch counts shown
 * for a selected one. The line tests fill the workspace tables by hand, while the load tests build
 * small styles in memory and pass them through ReadStyle, which fills the lists itself.
 * ResetForLoad comes first in each test. A selected section line n stands for section n + 1, and
 * -1 stands for section 0, the notes ahead of the first marker.
 */
#include "workspace/ChannelListing.h"
#include "demo/StyleBuilder.h"
#include "style/StyleLoader.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

namespace {

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

TEST(ChannelListing, LinesByKindOfChannel) {
    Workspace ws;
    ResetForLoad(ws);
    // A note count of 0 or below gives the EMPTY form, whose track number is not padded.
    // Destinations 8 and 9 read as drums and show the tone as a set number; the others show chord
    // and instrument, so root 9 with type 10 gives Amin7. Values outside the name tables, such as
    // root 12 or tone 200, give question marks.
    const struct {
        int channel, notes;
        std::uint8_t dest, root, type, tone;
        const char* line;
    } cases[] = {
        {0, 0, 9, 0, 0, 0, "Track: 0 EMPTY"},
        {12, -1, 9, 0, 0, 0, "Track: 12 EMPTY"},
        {9, 3, 9, 0, 0, 25, "Track: 09 Channel: 09 DRUMS SET 25"},
        {8, 3, 8, 0, 0, 0, "Track: 08 Channel: 08 DRUMS SET 0"},
        {10, 3, 10, 9, 10, 33, "Track: 10 Channel: 10 Chord: Amin7 Ins: Electric Bass (finger)"},
        {7, 1, 7, 0, 0, 0, "Track: 07 Channel: 07 Chord: CMaj Ins: Acoustic Grand"},
        {3, 1, 14, 12, 34, 200, "Track: 03 Channel: 14 Chord: ?? Ins: ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ws.NoteOnCounts[2][c.channel] = c.notes;
        ttrack& entry = ws.StyleParts[2][c.channel];
        entry.DestChannel = c.dest;
        entry.ChordRoot = c.root;
        entry.ChordType = c.type;
        ws.ChannelSettings[2][c.channel].Tone = c.tone;
        EXPECT_EQ(ChannelLine(ws, 2, c.channel), c.line);
    }
}

TEST(ChannelListing, LoadListsTheFourthSectionOrSectionZero) {
    StyleBuilder four(480);
    four.TimeSignature(0, 4, 2).Marker(0, "A").Marker(0, "B").Marker(0, "C").Marker(0, "D").NoteOn(0, 5, 61,
                                                                                                   9);
    StyleBuilder three(480);
    // The note comes before marker A, so it belongs to section 0, and three markers are too few
    // for a fourth line to be selected.
    three.TimeSignature(0, 4, 2).NoteOn(0, 6, 61, 9).Marker(0, "A").Marker(0, "B").Marker(0, "C");
    for (auto* style : {&four, &three}) {
        Workspace ws;
        RecordingUi ui;
        ResetForLoad(ws);
        ReadStyle(ws, ui, style->EndOfTrack().Build());
        ASSERT_EQ(ws.ChannelLines.size(), 16u);
        EXPECT_EQ(ws.ChannelLineIndex, -1);
        const bool hasFour = ws.SectionLines.size() == 4;
        EXPECT_EQ(ws.SectionLineIndex, hasFour ? 3 : -1);
        const int channel = hasFour ? 5 : 6; // section 4, or section 0 ahead of the markers
        // Only a channel with notes pads its number: channel 5 gives "Track: 05", but "Track: 5
        // EMPTY" without notes.
        EXPECT_EQ(ws.ChannelLines[static_cast<std::size_t>(channel)].rfind("Track: 0", 0), 0u);
        EXPECT_NE(ws.ChannelLines[static_cast<std::size_t>(channel)],
                  "Track: " + std::to_string(channel) + " EMPTY");
    }
}

// A file without a single marker (an empty file, another kind of file, a MIDI file that is no
// style) lists no channels: sixteen lines of section 0 would stand for nothing the user can pick.
TEST(ChannelListing, FileWithoutSectionsListsNoChannels) {
    StyleBuilder unmarked(480);
    unmarked.TimeSignature(0, 4, 2).NoteOn(0, 6, 61, 9);
    const Bytes cases[] = {Bytes{}, Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, unmarked.EndOfTrack().Build()};
    for (const Bytes& file : cases) {
        Workspace ws;
        RecordingUi ui;
        ResetForLoad(ws);
        // A leftover line shows that the load itself empties the list.
        ws.ChannelLines = {"left from before"};
        ReadStyle(ws, ui, file);
        EXPECT_TRUE(ws.SectionLines.empty());
        EXPECT_TRUE(ws.ChannelLines.empty()) << ws.ChannelLines.size();
        EXPECT_EQ(ws.ChannelLineIndex, -1);
    }
}

TEST(ChannelListing, PitchClassesOfTheSelectedChannel) {
    Workspace ws;
    ResetForLoad(ws);
    ws.PitchCounts[1][4][0] = 2;
    ws.PitchCounts[1][4][6] = 7;
    ws.SectionLineIndex = 0;
    ws.ChannelLineIndex = 4;
    ws.PlayLog = {"old"};
    SelectChannelLine(ws);
    EXPECT_EQ(ws.PlayLog, (std::vector<std::string>{"C: 2", "F#: 7"}));
    ws.ChannelLineIndex = 5;
    SelectChannelLine(ws);
    EXPECT_TRUE(ws.PlayLog.empty());
    ws.ChannelLineIndex = -1; // no line selected: nothing to list, nothing read outside the tables
    SelectChannelLine(ws);
    EXPECT_TRUE(ws.PlayLog.empty());
}

} // namespace
