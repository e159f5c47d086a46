// vorelin-cli on Windows: names outside the system's code page reach it whole through its UTF-16
// command line and come out in UTF-8, with the same line ends as everywhere.
#include "demo/DemoStyle.h"
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

TEST_F(Cli, AStyleNamedInAnyScriptIsShownAndConvertedUnderItsOwnName) {
    for (const std::string name : {"Zoük ñ", "Ελληνικά", "日本語"}) {
        SCOPED_TRACE(name);
        const std::string style = Write(name + ".sty", DemoStyle());

        const CliRun convert = Run({"convert", name + ".sty"});
        ASSERT_EQ(convert.Status, ExitOk) << convert.Err;
        EXPECT_EQ(convert.Out.rfind("file: " + name + ".sty\n", 0), 0u) << convert.Out;
        EXPECT_TRUE(Contains(convert.Out, "output: " + name + ".ckf (")) << convert.Out;
        EXPECT_EQ(convert.Out.find('\r'), std::string::npos);
        const std::vector<std::string> written = CkfFiles();
        EXPECT_NE(std::find(written.begin(), written.end(), name + ".ckf"), written.end());

        const CliRun replaced = Run({"convert", "--force", "--json", name + ".sty"});
        ASSERT_EQ(replaced.Status, ExitOk) << replaced.Err;
        EXPECT_EQ(replaced.Json()[0]["output"], name + ".ckf");
        const CliRun info = Run({"ckf-info", "--json", name + ".ckf"});
        EXPECT_EQ(info.Status, ExitOk) << info.Err;
        EXPECT_EQ(info.Json()[0]["file"], name + ".ckf");
    }
}

} // namespace
