// Reading a CKF file back into the CKF tables: what a save wrote must come back byte for byte,
// whatever the time signature, and a file the checker finds fault with must change nothing.
#include "ckf/CkfLoader.h"

#include "ckf/CkfReader.h"
#include "ckf/CkfWriter.h"
#include "convert/SectionAssignment.h"
#include "demo/DemoStyle.h"
#include "demo/StyleBuilder.h"
#include "playback/Audition.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

constexpr const char* StylePath = "/styles/Demo.sty";

// A style loaded, converted and saved, and the image the save gave.
struct Saved {
    std::unique_ptr<LoadedStyle> Style;
    Bytes Image;
};

Saved ConvertAndSave(const Bytes& style) {
    Saved saved{LoadBytes(style), {}};
    Workspace& ws = saved.Style->ws;
    ws.StyleFileName = StylePath;
    ConvertStyle(ws, saved.Style->ui);
    auto image = BuildCkfImage(ws, saved.Style->ui);
    EXPECT_TRUE(image.has_value());
    saved.Image = image.value_or(Bytes{});
    return saved;
}

std::unique_ptr<Workspace> LoadOrFail(const Bytes& image) {
    auto ws = std::make_unique<Workspace>();
    const std::vector<std::string> problems = LoadCkf(*ws, image);
    EXPECT_TRUE(problems.empty()) << problems.front();
    return ws;
}

void ExpectSameCkfTables(const Workspace& loaded, const Workspace& saved) {
    EXPECT_EQ(loaded.TempoBpm, saved.TempoBpm);
    EXPECT_EQ(loaded.TimeSigNum, saved.TimeSigNum);
    EXPECT_EQ(loaded.TimeSigDen, saved.TimeSigDen);
    EXPECT_EQ(loaded.CkfTicksPerBar, saved.CkfTicksPerBar);
    for (int j = 0; j < CkfSections; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(loaded.PatternBars[j], saved.PatternBars[j]);
        for (int p = 0; p < CkfParts; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(loaded.PatternSettings[j][p], saved.PatternSettings[j][p]);
            ASSERT_TRUE(loaded.PatternStreams[j][p].has_value());
            EXPECT_EQ(loaded.PatternStreams[j][p]->Bytes(), saved.PatternStreams[j][p]->Bytes());
            EXPECT_EQ(loaded.PatternStreams[j][p]->Position(), 0u);
        }
    }
}

TEST(CkfLoader, TheDemoStylesCkfComesBackAsItWasSaved) {
    const Saved saved = ConvertAndSave(DemoStyle());
    auto ws = LoadOrFail(saved.Image);
    ExpectSameCkfTables(*ws, saved.Style->ws);
    EXPECT_EQ(ws->TimeSignatureText, "4/4");

    // Saved again under the style's name, it is the same file.
    ws->StyleFileName = StylePath;
    RecordingUi ui;
    const auto again = BuildCkfImage(*ws, ui);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, saved.Image);
    EXPECT_TRUE(ui.Messages.empty());
}

// The loaded tables play as the converted ones do: the same streams for a part and a section,
// the section log included.
TEST(CkfLoader, TheLoadedCkfAuditionsAsTheConvertedStyleDoes) {
    Saved saved = ConvertAndSave(DemoStyle());
    auto ws = LoadOrFail(saved.Image);
    Workspace& style = saved.Style->ws;
    for (int j = 0; j < CkfSections; ++j) {
        SCOPED_TRACE(j);
        for (int p = 0; p < CkfParts; ++p)
            EXPECT_EQ(PatternPartStream(*ws, j, p).Bytes(), PatternPartStream(style, j, p).Bytes()) << p;
        EXPECT_EQ(PatternSectionStream(*ws, j).Bytes(), PatternSectionStream(style, j).Bytes());
        EXPECT_EQ(ConversionLogLines(*ws), ConversionLogLines(style));
    }
}

// One bar of drums in "Main A" under each time signature; every CKF section gets it.
Bytes OneBarStyle(std::uint8_t numerator, std::uint8_t denominatorPower) {
    const std::uint32_t bar = 4u * 480u * numerator >> denominatorPower;
    StyleBuilder style(480);
    style.TimeSignature(0, numerator, denominatorPower)
        .Tempo(0, 600000) // 100 beats per minute
        .Marker(0, "Main A")
        .NoteOn(0, 9, 36, 100)
        .NoteOff(bar / 2, 9, 36)
        .EndOfTrack(bar / 2)
        .Group("Main A", {Ctab(9, "Drums", 9)});
    return style.Build();
}

TEST(CkfLoader, TheTimeSignatureGivesTheBarLength) {
    const struct {
        std::uint8_t Numerator;
        std::uint8_t DenominatorPower;
        const char* Shown;
        std::uint16_t CkfTicksPerBar;
    } cases[] = {
        {4, 2, "4/4", 384}, {3, 4, "3/16", 72}, {6, 3, "6/8", 288}, {2, 1, "2/2", 384}, {5, 2, "5/4", 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        const Saved saved = ConvertAndSave(OneBarStyle(c.Numerator, c.DenominatorPower));
        ASSERT_TRUE(ReadCkf(saved.Image).Valid());
        auto ws = LoadOrFail(saved.Image);
        ExpectSameCkfTables(*ws, saved.Style->ws);
        EXPECT_EQ(ws->CkfTicksPerBar, c.CkfTicksPerBar);
        EXPECT_EQ(ws->TimeSignatureText, c.Shown);
        EXPECT_EQ(ws->TempoBpm, 100u);
    }
}

// Loading a CKF after a style leaves nothing of the style to list or play, and no grid sources.
TEST(CkfLoader, NoStyleIsLeftLoaded) {
    const Saved saved = ConvertAndSave(DemoStyle());
    auto loaded = LoadBytes(DemoStyle());
    Workspace& ws = loaded->ws;
    ConvertStyle(ws, loaded->ui);
    ASSERT_GT(ws.SectionCount, 0);
    ASSERT_TRUE(LoadCkf(ws, saved.Image).empty());

    EXPECT_EQ(ws.SectionCount, 0);
    EXPECT_TRUE(ws.SectionLines.empty());
    EXPECT_EQ(ws.SectionLineIndex, -1);
    EXPECT_TRUE(ws.ChannelLines.empty()); // no style section, so no channel to list
    for (int s = 0; s < MaxStyleSections; ++s) {
        for (int c = 0; c < MidiChannels; ++c) {
            ASSERT_TRUE(ws.ChannelStreams[s][c].has_value());
            EXPECT_EQ(ws.ChannelStreams[s][c]->Size(), 0u);
            EXPECT_EQ(ws.NoteOnCounts[s][c], 0);
            EXPECT_EQ(StyleChannelStream(ws, s, c).Size(), 0u);
        }
    }
    for (int j = 0; j < CkfSections; ++j) {
        EXPECT_EQ(ws.GridCells[j + 1][0], saved.Style->ws.GridCells[j + 1][0]); // the headers stay
        for (int p = 0; p < CkfParts; ++p) {
            EXPECT_EQ(ws.GridCells[j + 1][p + 1], "");
            EXPECT_FALSE(ws.PatternSources[j][p].Placed());
        }
    }
    ExpectSameCkfTables(ws, saved.Style->ws);
}

// A damaged file is refused with the checker's problems, and what was loaded before stays.
TEST(CkfLoader, AFileTheCheckerFaultsIsRefusedAndChangesNothing) {
    const Saved saved = ConvertAndSave(DemoStyle());
    const Bytes& good = saved.Image;
    auto damaged = [&](auto change) {
        Bytes image = good;
        change(image);
        return image;
    };
    const struct {
        const char* Name;
        Bytes Image;
    } cases[] = {
        {"empty", {}},
        {"cut inside the section table", Bytes(good.begin(), good.begin() + 300)},
        {"cut inside the patterns", Bytes(good.begin(), good.end() - 7)},
        {"another header", damaged([](Bytes& image) { image[0] = 'K'; })},
        {"a time signature without beats", damaged([](Bytes& image) { image[64 + 11] = 0x02; })},
        {"a bar count of 0", damaged([](Bytes& image) { image[64 + 18] = 0; })},
        {"a wrong offset", damaged([](Bytes& image) { image[64 + 18 + 52 + 42] ^= 0x03; })},
        {"a key byte above 127", damaged([](Bytes& image) { image[604 + 1] = 0x80; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const CkfReport report = ReadCkf(c.Image);
        ASSERT_FALSE(report.Valid());
        auto ws = LoadOrFail(good);
        ws->TempoBpm = 77;
        EXPECT_EQ(LoadCkf(*ws, c.Image), report.Problems);
        EXPECT_EQ(ws->TempoBpm, 77u);
        ws->TempoBpm = saved.Style->ws.TempoBpm;
        ExpectSameCkfTables(*ws, saved.Style->ws);
    }

    // Into a workspace that never had a style, it creates no streams.
    auto fresh = std::make_unique<Workspace>();
    EXPECT_FALSE(LoadCkf(*fresh, cases[3].Image).empty());
    EXPECT_FALSE(fresh->HasStreams());
}

} // namespace
