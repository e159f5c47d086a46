// What a load found beyond the tables: whether the file is a style the program can read whole,
// and whether it has a part table.
#include "style/StyleLoader.h"
#include "demo/StyleBuilder.h"
#include "platform/FileIo.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/TestSystem.h"
#include "workspace/Texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

// The track is left open: no end of track is added here, so a caller that goes straight to Build()
// gets a file that ends inside its track.
StyleBuilder MainA() {
    StyleBuilder style(480);
    style.TimeSignature(0, 4, 2).Marker(0, "Main A").NoteOn(0, 9, 36, 100).NoteOff(480, 9, 36);
    return style;
}

Bytes RandomBytes(std::size_t count) {
    // The fixed seed gives the same bytes on every run, so a failing case can be repeated; the
    // cast keeps the low 8 bits of each number.
    std::mt19937 random(5000);
    Bytes bytes(count);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST(StyleLoader, FindingsTellAStyleFromWhatIsNot) {
    // The two findings vary apart from each other, except that a track which could not be read
    // whole also reports no part table: the 0xF4 case has a group in its file and still expects
    // false for both.
    const struct {
        const char* Name;
        Bytes File;
        bool TrackComplete;
        bool PartTableFound;
    } cases[] = {
        {"a whole style", MainA().EndOfTrack(1440).Group("Main A", {Ctab(9, "Drums", 9)}).Build(), true,
         true},
        {"no part table", MainA().EndOfTrack(1440).Build(), true, false},
        {"a copyright notice is no fault",
         MainA().Text(0, 0x02, "(C) us").EndOfTrack(1440).Group("Main A", {Ctab(9, "Drums", 9)}).Build(),
         true, true},
        {"the file ends inside the track", MainA().Build(), false, false},
        {"a status byte the reader cannot step over",
         MainA().Event(0, {0xF4}).EndOfTrack().Group("Main A", {Ctab(9, "Drums", 9)}).Build(), false, false},
        {"random bytes", RandomBytes(5000), false, false},
        {"an empty file", Bytes{}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Workspace ws;
        RecordingUi ui;
        ResetForLoad(ws);
        const LoadFindings found = ReadStyle(ws, ui, c.File);
        EXPECT_EQ(found.TrackComplete, c.TrackComplete);
        EXPECT_EQ(found.PartTableFound, c.PartTableFound);
        // The messages still reach the window, which shows them and carries on.
        EXPECT_EQ(ui.Count(Texts::ErrorReadingFile) > 0, !c.TrackComplete);
        // A missing part table is reported exactly once, even for an empty file, while the check
        // on the reading error only asks for at least one message.
        EXPECT_EQ(ui.Count(Texts::CasmNotFound), c.PartTableFound ? 0 : 1);
    }
}

TEST(StyleLoader, LoadFromAFileGivesTheSameFindings) {
    // The process id in the name keeps test programs running side by side from writing and
    // removing each other's file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("vorelin-loader-" + std::to_string(vorelin::testing::ProcessId()));
    WriteFileAtomically(path.string(), MainA().EndOfTrack(1440).Build());
    auto ws = std::make_unique<Workspace>();
    RecordingUi ui;
    const LoadFindings found = LoadStyle(*ws, ui, path.string());
    // The findings are already held in a local value, so the file can go before the checks and a
    // failed check leaves nothing behind.
    std::filesystem::remove(path);
    EXPECT_TRUE(found.TrackComplete);
    EXPECT_FALSE(found.PartTableFound);
}

} // namespace
