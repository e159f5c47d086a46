// vorelin-cli convert --timing and --keep-volumes: each writes what the core makes with the
// choice, the CKF default stays the usual conversion, and a wrong value is refused.
#include "ckf/CkfFile.h"
#include "convert/Ac7Conversion.h"
#include "convert/SectionAssignment.h"
#include "demo/StyleBuilder.h"
#include "platform/FileIo.h"
#include "style/StyleLoader.h"
#include "tests/cli/CliRun.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

// Main A at 1920 per quarter with drums 12.35 AC7 ticks apart, at a style's quiet volumes.
Bytes OffTheGrid() {
    demo::StyleBuilder style(1920);
    // Controller 7 is channel volume. The low 66 and 57 give the keep-volumes test something to
    // tell apart; without a difference its last check fails.
    style.TimeSignature(0, 4, 2).Controller(0, 9, 7, 66).Controller(0, 10, 7, 57).Marker(0, "Main A");
    style.NoteOn(0, 10, 36, 90);
    // Times are deltas: the first hit falls with the bass note, each later one 247 ticks on, so
    // the last is at 7 * 247 = 1729, or 86.45 AC7 ticks. Rounding each gap to 12 would put it at
    // 84, rounding its position at 86.
    for (int k = 0; k < 8; ++k)
        style.NoteOn(k == 0 ? 0 : 247, 9, 36, 100);
    // The end's delta is what the hits leave of the bar, 7680 - 1729 = 5951, so the track ends
    // exactly one 4/4 bar in.
    return style.NoteOff(0, 10, 36)
        .EndOfTrack(4 * 1920 - 7 * 247)
        .Group("Main A", {demo::Ctab(9, "Drums", 9), demo::Ctab(10, "Bass", 10)})
        .Build();
}

std::vector<std::uint8_t> CoreCkf(const std::string& path, CkfTiming timing) {
    auto ws = std::make_unique<Workspace>();
    RecordingUi ui;
    // The choice travels in the workspace, so it has to be set before ConvertStyle runs.
    ws->Timing = timing;
    LoadStyle(*ws, ui, path);
    ConvertStyle(*ws, ui);
    return CkfFileOf(*ws, ui).Bytes;
}

// Unlike the CKF path, the choice goes in as an argument and the conversion's result is handed
// straight to Ac7FileOf.
std::vector<std::uint8_t> CoreAc7(const std::string& path, bool keepVolumes) {
    auto ws = std::make_unique<Workspace>();
    RecordingUi ui;
    LoadStyle(*ws, ui, path);
    Ac7ConvertOptions options;
    options.KeepVolumes = keepVolumes;
    return Ac7FileOf(ConvertStyleToAc7(*ws, options)).Bytes;
}

TEST_F(Cli, TimingChoosesHowCkfNotesArePlacedAndTheUsualConversionIsTheDefault) {
    const std::string style = Write("Grid.sty", OffTheGrid());
    struct Case {
        std::vector<std::string> Options;
        CkfTiming Timing;
    };
    // The case without options pins the default to per-gap.
    const Case cases[] = {
        {{}, CkfTiming::PerGap},
        {{"--timing", "per-gap"}, CkfTiming::PerGap},
        {{"--timing", "exact"}, CkfTiming::Exact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Options.empty() ? "default" : c.Options[1]);
        // The cases share one output name, so --force lets a later run replace the file.
        std::vector<std::string> args{"convert", "--force", "-o", "Grid.ckf"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(style);
        const CliRun run = Run(args);
        ASSERT_EQ(run.Status, ExitOk) << run.Err;
        EXPECT_EQ(ReadWholeFile(PathUtf8(m_folder / "Grid.ckf")), CoreCkf(style, c.Timing));
    }
    // Were both timings to give equal bytes, the loop above could not notice an ignored option.
    EXPECT_NE(CoreCkf(style, CkfTiming::Exact), CoreCkf(style, CkfTiming::PerGap));
    const CliRun wrong = Run({"convert", "--timing", "nearest", style});
    EXPECT_EQ(wrong.Status, ExitUsage);
    EXPECT_TRUE(Contains(wrong.Err, "--timing")) << wrong.Err;
}

TEST_F(Cli, KeepVolumesKeepsTheStylesPartVolumesInAnAc7File) {
    const std::string style = Write("Grid.sty", OffTheGrid());
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "raised");
        std::vector<std::string> args{"convert", "--force", "--format", "ac7", style};
        // Inserted after the command word, which must stay first.
        if (keep)
            args.insert(args.begin() + 1, "--keep-volumes");
        const CliRun run = Run(args);
        ASSERT_EQ(run.Status, ExitOk) << run.Err;
        EXPECT_EQ(ReadWholeFile(PathUtf8(m_folder / "Grid.ac7")), CoreAc7(style, keep));
    }
    // Proves the style's volumes make the option matter.
    EXPECT_NE(CoreAc7(style, true), CoreAc7(style, false));
}

} // namespace
