// vorelin-cli convert --element: the chosen style section reaches the AC7 file the core builds, and
// every text that chooses nothing is a wrong command line or, for a section the style lacks, a
// file not converted, each with what could be chosen.
#include "convert/Ac7Conversion.h"
#include "platform/FileIo.h"
#include "style/StyleLoader.h"
#include "tests/cli/CliRun.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

// Runs vorelin-cli convert on the demo style and holds the result against the core called in this
// process, or, for a choice that cannot be met, against the expected exit status and message. A
// choice is a pair, element=section. Here "main b" and "intro" are written in lower case while the
// core is given "Main B", so the bytes agree only if the command matches names without regard to
// case.
TEST_F(Cli, ConvertElementPutsTheChosenSectionsInTheAc7File) {
    const CliRun run = Run({"convert", "--json", "--format", "ac7", "--element", "intro=main b", "--element",
                            "Intro 2=Intro A", m_demo});
    ASSERT_EQ(run.Status, ExitOk) << run.Err;
    const json elements = run.Json().at(0)["elements"];
    // The list counts from 0: Intro is entry 0 and Intro 2 is entry 6, the same indexes
    // options.Sections uses below.
    EXPECT_NE(elements.at(0).get<std::string>().find("Main B"), std::string::npos) << elements.at(0);
    EXPECT_NE(elements.at(6).get<std::string>().find("Intro A"), std::string::npos) << elements.at(6);

    auto ws = std::make_unique<Workspace>();
    RecordingUi ui;
    LoadStyle(*ws, ui, m_demo);
    // Nothing else is set, as on the command line, so equal bytes also need the command's defaults
    // to be those of Ac7ConvertOptions.
    Ac7ConvertOptions options;
    options.Sections = {{0, "Main B"}, {6, "Intro A"}};
    const Ac7FileResult expected = Ac7FileOf(ConvertStyleToAc7(*ws, options));
    ASSERT_TRUE(expected.Ok());
    EXPECT_EQ(ReadWholeFile(PathUtf8(m_folder / "Demo.ac7")), expected.Bytes);
}

// Four of the cases are wrong command lines. The last is well formed, and only the style's own
// section list shows that "Ending C" is lacking, hence ExitFailed instead of ExitUsage.
TEST_F(Cli, ConvertElementThatChoosesNothingNamesTheChoices) {
    struct Case {
        std::vector<std::string> Args;
        int Status;
        std::string Said;
    } cases[] = {
        {{"--format", "ac7", "--element", "Intro B=Intro B"},
         ExitUsage,
         "--element: 'Intro B' is not an AC7 element: give one of \"Intro\", \"Variation 1\""},
        {{"--format", "ac7", "--generation", "6", "--element", "Fill 3=Fill In AA"},
         ExitUsage,
         "--element: the 6-element generation has no Fill 3: give one of \"Intro\""},
        {{"--format", "ac7", "--element", "Intro=Intro A", "--element", "INTRO=Main A"},
         ExitUsage,
         "--element: Intro is chosen twice"},
        {{"--element", "Intro=Intro A"}, ExitUsage, "--element: chooses the sections of AC7 elements"},
        {{"--format", "ac7", "--element", "Ending=Ending C"},
         ExitFailed,
         "Ending: the style has no section \"Ending C\"; its sections are "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Said);
        std::vector<std::string> args{"convert", "--force"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        args.push_back(m_demo);
        const CliRun run = Run(args);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        // Both endings are checked because the case without --format ac7 would otherwise leave a
        // CKF file.
        EXPECT_FALSE(fs::exists(m_folder / "Demo.ac7"));
        EXPECT_FALSE(fs::exists(m_folder / "Demo.ckf"));
    }
}

} // namespace
