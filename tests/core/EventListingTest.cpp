// The event listing's rows, made on demand from what the load kept: every kind of event, rows
// asked for in any order, and what a damaged track leaves.
#include "style/EventListing.h"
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

constexpr int Quarter = 480;

std::vector<ListingRow> Listing(const Workspace& ws) {
    std::vector<ListingRow> rows;
    for (std::size_t row = 0; row < EventListingRowCount(ws); ++row)
        rows.push_back(EventListingRow(ws, row));
    return rows;
}

// Row numbers are given by the table's order; each case is one event and the row it gives.
struct RowCase {
    const char* Position;
    const char* Status;
    std::string Data;
    const char* Description;
};

TEST(EventListing, EveryKindOfEventHasItsRow) {
    StyleBuilder style(Quarter);
    style.TimeSignature(0, 4, 2)
        .Marker(0, "Main A")
        .NoteOn(240, 9, 36, 100)
        .Raw({0x00, 38, 90}) // running status
        .NoteOff(240, 9, 36)
        .Event(0, {0xA1, 0x3C, 0x40})
        .Controller(0, 2, 7, 100)
        .Program(0, 3, 33)
        .Event(0, {0xC3, 0x90}) // a program no table holds
        .Event(0, {0xD4, 0x50})
        .Event(0, {0xE5, 0x00, 0x40})
        .Event(0, {0xF0, 0x03, 0x43, 0x10, 0xF7})
        .Event(0, {0xF1, 0x12})
        .Event(0, {0xF2, 0x01, 0x02})
        .Event(0, {0xF3, 0x05})
        .Event(0, {0xF8})
        .Meta(0, 0x01, {'a', 0x00, 0xFF, '\r', '\n'})
        .Text(0, 0x02, "Someone")
        .Tempo(0, 500000)
        .Meta(0, 0x51, {0, 0, 0}) // no tempo: the one in force stays
        .Meta(0, 0x7F, {0x43, 0x7B})
        .Meta(0, 0x21, {0x00})
        .TimeSignature(3360, 3, 2) // later positions count bars of 3/4
        .NoteOn(1440, 0, 60, 1)
        .Meta(0, 0x01, Bytes(70000, 'x'))
        .EndOfTrack();
    const RowCase expected[] = {
        {"001:1:0000", "FF58 (0004 bytes)", " (4/4)", " (time signature)"},
        {"001:1:0000", "FF06 (0006 bytes)", "Main A", " (marker)"},
        {"001:1:0240", "99", "2464", " (nota)"},
        {"001:1:0240", "99", "265A", " (nota)"},
        {"001:2:0000", "89", "2400", " (nota)"},
        {"001:2:0000", "A1", "3C40", " (aftertouch)"},
        {"001:2:0000", "B2", "0764", " (controller)"},
        {"001:2:0000", "C3", "21 Electric Bass (finger)", " (program change)"},
        {"001:2:0000", "C3", "90 ?", " (program change)"},
        {"001:2:0000", "D4", "50", " (channel pressure)"},
        {"001:2:0000", "E5", "0040", " (pitchwheel)"},
        {"001:2:0000", "F0", "4310F7", " (sysex)"},
        {"001:2:0000", "F1", "12", " (mtc)"},
        {"001:2:0000", "F2", "0102", " (songpos)"},
        {"001:2:0000", "F3", "05", " (songsel)"},
        {"001:2:0000", "F8", "-", " (f6-f8-fa-fb-fc-fe)"},
        {"001:2:0000", "FF01 (0005 bytes)", std::string("a\0\xFF\r\n", 5), " (marker)"},
        {"001:2:0000", "FF02 (0007 bytes)", "Someone", " (marker)"},
        {"001:2:0000", "FF51 (0003 bytes)", "07A120 BPM=120", " (tempo)"},
        {"001:2:0000", "FF51 (0003 bytes)", "000000 BPM=120", " (tempo)"},
        {"001:2:0000", "FF7F (0002 bytes)", "437B", " (prop)"},
        {"001:2:0000", "FF21 (0001 bytes)", "00", " (ff)"},
        {"003:1:0000", "FF58 (0004 bytes)", " (3/4)", " (time signature)"}, // 3840 ticks
        {"004:4:0000", "90", "3C01", " (nota)"},                            // 5280 ticks
        {"004:4:0000", "FF01 (11170 bytes)", std::string(70000, 'x'), " (marker)"},
        {"004:4:0000", "FF2F (0000 bytes)", "00", " ENDOFTRACK!!!!"},
    };
    auto loaded = LoadBytes(style.Build());
    const std::vector<ListingRow> rows = Listing(loaded->ws);
    ASSERT_EQ(rows.size(), std::size(expected) + 1);
    EXPECT_EQ(rows[0], ListingRow{});
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i + 1);
        const RowCase& row = expected[i];
        EXPECT_EQ(rows[i + 1],
                  (ListingRow{std::to_string(i + 1), row.Position, row.Status, row.Data, row.Description}));
    }
}

TEST(EventListing, RowsAskedForInAnyOrderAreTheSame) {
    // Enough rows to reach past several of the points the listing reads again from.
    StyleBuilder style(Quarter);
    style.TimeSignature(0, 4, 2);
    for (int k = 0; k < 70; ++k) {
        style.NoteOn(120, static_cast<std::uint8_t>(k % 16), static_cast<std::uint8_t>(k), 90);
        if (k % 9 == 0)
            style.TimeSignature(0, static_cast<std::uint8_t>(2 + k % 5), 2);
        if (k == 39)
            style.Meta(0, 0x51, {0, 0, 0}); // shows the tempo of k = 26, two checkpoints back
        else if (k % 13 == 0)
            style.Tempo(0, 400000 + 1000u * static_cast<std::uint32_t>(k));
    }
    auto loaded = LoadBytes(style.EndOfTrack().Build());
    const std::vector<ListingRow> forward = Listing(loaded->ws);
    ASSERT_EQ(forward.size(), 1u + 1 + 70 + 8 + 6 + 1);
    for (std::size_t row = forward.size(); row-- > 0;) {
        SCOPED_TRACE(row);
        EXPECT_EQ(EventListingRow(loaded->ws, row), forward[row]);
        EXPECT_EQ(forward[row][0], row == 0 ? "" : std::to_string(row));
    }
    EXPECT_EQ(EventListingRow(loaded->ws, forward.size()), ListingRow{});
    EXPECT_EQ(forward[50][3], "000000 BPM=140"); // 60000000 / 426000
    // The note of k = 57: 6960 ticks in bars of 6/4, the time signature after the note of k = 54.
    EXPECT_EQ(forward[71], (ListingRow{"71", "003:3:0240", "99", "395A", " (nota)"}));
}

TEST(EventListing, UnknownStatusIsTheLastRow) {
    auto loaded = LoadBytes(StyleBuilder(Quarter)
                                .TimeSignature(0, 4, 2)
                                .NoteOn(0, 0, 60, 100)
                                .Event(Quarter, {0xF4})
                                .NoteOn(0, 0, 62, 100)
                                .EndOfTrack()
                                .Build());
    const std::vector<ListingRow> rows = Listing(loaded->ws);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3], (ListingRow{"3", "001:2:0000", "F4", "", ""}));
}

TEST(EventListing, TrackCutShortListsTheWholeEvents) {
    const Bytes file =
        StyleBuilder(Quarter).TimeSignature(0, 4, 2).Marker(0, "Main A").NoteOn(0, 0, 60, 100).Build();
    for (std::size_t cut = 1; cut <= 3; ++cut) {
        SCOPED_TRACE(cut);
        auto loaded = LoadBytes(Bytes(file.begin(), file.end() - static_cast<std::ptrdiff_t>(cut)));
        const std::vector<ListingRow> rows = Listing(loaded->ws);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[2][3], "Main A");
    }
}

// The rows show the time base and tempo in force where the track set them, whatever the workspace
// holds later.
TEST(EventListing, RowsKeepTheStateTheLoadReadThemWith) {
    Workspace ws;
    RecordingUi ui;
    ResetForLoad(ws);
    ReadStyle(ws, ui,
              StyleBuilder(Quarter)
                  .TimeSignature(0, 3, 2)
                  .Tempo(0, 600000)
                  .Meta(0, 0x51, {})
                  .NoteOn(2 * Quarter, 1, 60, 90)
                  .EndOfTrack()
                  .Build());
    const std::vector<ListingRow> rows = Listing(ws);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[3][3], " BPM=100");   // the tempo in force
    EXPECT_EQ(rows[4][1], "001:3:0000"); // 960 ticks in bars of 3/4

    ws.Ppqn = 96;
    ws.TimeSigNum = 7;
    ws.TimeSigDen = 8;
    ws.TempoBpm = 1;
    EXPECT_EQ(Listing(ws), rows);
}

TEST(EventListing, ZeroDivisorsGiveTheFirstPosition) {
    // The first style loaded in SMPTE form: no ticks per quarter, no time signature.
    Bytes file = StyleBuilder(Quarter).NoteOn(1000, 0, 60, 100).EndOfTrack().Build();
    file[12] = 0xE7;
    auto loaded = LoadBytes(file);
    const std::vector<ListingRow> rows = Listing(loaded->ws);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][1], "001:1:0000");
}

TEST(EventListing, NothingBeforeTheFirstLoad) {
    const Workspace ws;
    EXPECT_EQ(EventListingRowCount(ws), 0u);
    EXPECT_EQ(EventListingRow(ws, 0), ListingRow{});
    EXPECT_EQ(EventListingRow(ws, 1), ListingRow{});
}

} // namespace
