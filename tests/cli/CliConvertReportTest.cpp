// What vorelin-cli convert reports of an input, in either format: a file it did not write is never
// named as an output, and --generation that an AC7 input does not follow is a warning.
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

std::size_t Lines(const std::string& text, const std::string& prefix) {
    std::size_t count = text.starts_with(prefix) ? 1 : 0;
    for (std::size_t at = 0; (at = text.find("\n" + prefix, at)) != std::string::npos; ++at)
        ++count;
    return count;
}

// Every way a save can fail, for both formats: the input's report has no output and no size,
// as text ("error:", no "output:") and as JSON (null and 0), beside the error.
TEST_F(Cli, AFileNotWrittenIsNamedAsNoOutput) {
    fs::create_directories(m_folder / "other");
    const std::string twin = Write("other/Demo.sty", ReadWholeFile(m_demo));
    const std::string junk = Write("Junk.sty", Bytes(300, 0x5A));
    const struct {
        const char* Name;
        std::vector<std::string> Args; // after --format FORMAT; {EXT} is the format's ending
        std::string Why;
    } cases[] = {
        {"a file there already", {"-o", "taken.{EXT}", m_demo}, "exists already (use --force to replace it)"},
        {"a folder that is not there", {"-o", "missing/Demo.{EXT}", m_demo}, MissingFolderReason()},
        {"not a style", {"-o", "Junk.{EXT}", junk}, "nothing was written"},
        {"an input that is not there", {"-o", "Gone.{EXT}", "Gone.sty"}, MissingFileReason()},
        {"a second input of the same name", {"-d", "out", m_demo, twin}, "also the output of"},
    };
    for (const std::string format : {"ckf", "ac7"}) {
        WriteFileAtomically(PathUtf8(m_folder / ("taken." + format)), {'o', 't', 'h', 'e', 'r'});
        for (const auto& c : cases) {
            SCOPED_TRACE(format + ": " + c.Name);
            std::vector<std::string> args = {"convert", "--format", format};
            for (std::string arg : c.Args) {
                if (const auto at = arg.find("{EXT}"); at != std::string::npos)
                    arg.replace(at, 5, format);
                args.push_back(arg);
            }
            // Each run from the same start: the first input's file of -d is not there yet.
            auto fresh = [&](const std::vector<std::string>& words) {
                fs::remove_all(m_folder / "out");
                return Run(words);
            };
            const CliRun text = fresh(args);
            args.insert(args.begin() + 1, "--json");
            const CliRun json = fresh(args);
            for (const CliRun* run : {&text, &json}) {
                EXPECT_EQ(run->Status, ExitFailed);
                EXPECT_TRUE(Contains(run->Err, c.Why)) << run->Err;
            }
            const std::vector<nlohmann::json> records = json.Json();
            ASSERT_FALSE(records.empty());
            const nlohmann::json& failed = records.back();
            EXPECT_TRUE(failed["output"].is_null()) << failed;
            EXPECT_EQ(failed["size"], 0) << failed;
            EXPECT_TRUE(Contains(failed["error"].get<std::string>(), c.Why)) << failed;
            // The text reports as many outputs as the records do, and the failure as an error.
            std::size_t outputs = 0;
            for (const nlohmann::json& record : records)
                outputs += record["output"].is_null() ? 0u : 1u;
            EXPECT_EQ(Lines(text.Out, "output: "), outputs) << text.Out;
            EXPECT_TRUE(Contains(text.Out, "error: ")) << text.Out;
        }
        EXPECT_EQ(ReadText(m_folder / ("taken." + format)), "other");
        EXPECT_FALSE(fs::exists(m_folder / "missing"));
    }
}

// An AC7 input is written back as read, whatever --generation says: where it asks for another
// number of elements than the input has, a warning says so, in the text and in the JSON's
// warnings; where it asks for the input's own or is not given, nothing is said.
TEST_F(Cli, GenerationThatAnAc7InputDoesNotFollowIsAWarning) {
    for (const char* generation : {"12", "6"}) {
        const std::string made = PathUtf8(m_folder / ("Demo" + std::string(generation) + ".ac7"));
        ASSERT_EQ(Run({"convert", "--format", "ac7", "--generation", generation, "-o", made, m_demo}).Status,
                  ExitOk);
    }
    const struct {
        const char* Input;
        std::vector<std::string> Generation;
        const char* Warning; // empty: none
    } cases[] = {
        {"Demo12.ac7", {}, ""},
        {"Demo12.ac7", {"--generation", "12"}, ""},
        {"Demo12.ac7",
         {"--generation", "6"},
         "--generation 6 does not apply to an AC7 file: it keeps its 12 elements, written back as read"},
        {"Demo6.ac7", {}, ""},
        {"Demo6.ac7", {"--generation", "6"}, ""},
        {"Demo6.ac7",
         {"--generation", "12"},
         "--generation 12 does not apply to an AC7 file: it keeps its 6 elements, written back as read"},
    };
    for (const auto& c : cases) {
        const std::string given = c.Generation.empty() ? "no --generation" : c.Generation.back();
        SCOPED_TRACE(std::string(c.Input) + ", " + given);
        std::vector<std::string> args = {"convert", "--force", "--format", "ac7", "-o", "Out.ac7"};
        args.insert(args.end(), c.Generation.begin(), c.Generation.end());
        args.push_back(c.Input);
        const CliRun text = Run(args);
        ASSERT_EQ(text.Status, ExitOk) << text.Err;
        EXPECT_EQ(ReadText(m_folder / "Out.ac7"), ReadText(m_folder / c.Input));
        args.insert(args.begin() + 1, "--json");
        const CliRun json = Run(args);
        ASSERT_EQ(json.Status, ExitOk) << json.Err;
        const nlohmann::json warnings = json.Json().at(0)["warnings"];
        if (*c.Warning == '\0') {
            EXPECT_EQ(Lines(text.Out, "warning: "), 0u) << text.Out;
            EXPECT_TRUE(warnings.empty()) << warnings;
        } else {
            EXPECT_TRUE(Contains(text.Out, std::string("\nwarning: ") + c.Warning + "\n")) << text.Out;
            EXPECT_EQ(warnings, nlohmann::json({c.Warning}));
        }
    }
}

} // namespace
