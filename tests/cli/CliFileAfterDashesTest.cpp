// play, audition and render take a file name that begins with '-' after "--", wherever their
// selection and their other options stand before it: a selection takes its values and no more, so
// the "--" after it is not taken for the end of a list of values.
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

struct Placement {
    const char* Name;
    std::vector<std::string> Selection;
    const char* File; // after "--"
};

TEST_F(Cli, AFileNameBeginningWithADashFollowsTheSelectionAndTwoDashes) {
    const std::string style = Write("-x.sty", ReadWholeFile(m_demo));
    ASSERT_EQ(Run({"convert", "--format", "ac7", "-o", "-x.ac7", "--", style}).Status, ExitOk);
    const Placement placements[] = {
        {"--section J", {"--section", "0"}, "-x.sty"},
        {"--section=J", {"--section=0"}, "-x.sty"},
        {"--part J P", {"--part", "0", "1"}, "-x.sty"},
        {"--part by names", {"--part", "Main A", "BASS"}, "-x.sty"},
        {"--channel S C", {"--channel", "3", "9"}, "-x.sty"},
        {"--element E", {"--element", "1"}, "-x.ac7"},
        {"--part E P of an AC7 file", {"--part", "1", "2"}, "-x.ac7"},
    };
    const struct {
        const char* Name;
        std::vector<std::string> Options; // the command's own, before or after the selection
        std::function<void(const CliRun&, const std::string& file)> Check;
    } commands[] = {
        {"audition",
         {"--json"},
         [](const CliRun& run, const std::string& file) {
             ASSERT_EQ(run.Status, ExitOk) << run.Err;
             EXPECT_EQ(run.Json().at(0)["file"], file);
         }},
        {"render",
         {"-o", "out.mid", "--force"},
         [this](const CliRun& run, const std::string&) {
             EXPECT_EQ(run.Status, ExitOk) << run.Err;
             EXPECT_TRUE(fs::exists(m_folder / "out.mid"));
             fs::remove(m_folder / "out.mid");
         }},
        // The file and the selection are read before the port is looked for: the port that is
        // not there shows that they were.
        {"play",
         {"--port", "99"},
         [](const CliRun& run, const std::string&) {
             EXPECT_EQ(run.Status, ExitUsage);
             EXPECT_TRUE(Contains(run.Err, "--port: no device 99")) << run.Err;
         }},
    };
    for (const auto& command : commands) {
        for (const Placement& placement : placements) {
            for (const bool optionsFirst : {true, false}) {
                SCOPED_TRACE(std::string(command.Name) + " " + placement.Name +
                             (optionsFirst ? ", its options first" : ", the selection first"));
                std::vector<std::string> args = {command.Name};
                const std::vector<std::string>& first = optionsFirst ? command.Options : placement.Selection;
                const std::vector<std::string>& second = optionsFirst ? placement.Selection : command.Options;
                args.insert(args.end(), first.begin(), first.end());
                args.insert(args.end(), second.begin(), second.end());
                args.push_back("--");
                args.push_back(placement.File);
                const CliRun run = Run(args);
                EXPECT_FALSE(Contains(run.Err, "is required")) << run.Err;
                command.Check(run, placement.File);
            }
        }
    }
}

} // namespace
