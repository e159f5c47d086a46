// The keyboard commands on the system's own ports, WinMM's on Windows and ALSA's and JACK's
// elsewhere: the ports command lists the inputs beside the outputs, and a port that no MIDI system
// has is said by its name, with where to look, before anything is sent or written.
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

constexpr const char* MissingPort = "NoSuchKeyboard";

TEST_F(Cli, PortsListsTheInputsBesideTheOutputs) {
    const CliRun json = Run({"ports", "--json"});
    ASSERT_EQ(json.Status, ExitOk) << json.Err;
    const std::vector<nlohmann::json> lines = json.Json();
    ASSERT_EQ(lines.size(), 1u);
    const nlohmann::json& devices = lines[0]["devices"];
    const nlohmann::json& inputs = lines[0]["inputs"];
    ASSERT_TRUE(devices.is_array());
    ASSERT_TRUE(inputs.is_array());

    // The text: each output a line (or that there is none), then each input.
    std::string text;
    for (const nlohmann::json& device : devices)
        text += std::to_string(device["number"].get<std::size_t>()) + "\t" +
                device["name"].get<std::string>() + "\t" + device["full_name"].get<std::string>() + "\n";
    if (devices.empty())
        text += "no MIDI output device\n";
    for (std::size_t input = 0; input < inputs.size(); ++input) {
        EXPECT_EQ(inputs[input]["number"], input);
        text += "input " + std::to_string(input) + ": " + inputs[input]["name"].get<std::string>() + "\t" +
                inputs[input]["full_name"].get<std::string>() + "\n";
    }
    const CliRun listed = Run({"ports"});
    EXPECT_EQ(listed.Status, ExitOk) << listed.Err;
    EXPECT_EQ(listed.Out, text);
}

TEST_F(Cli, AKeyboardPortThatIsNotThereIsNamedWithWhereToLook) {
    const struct {
        const char* Command;
        std::vector<std::string> Arguments;
    } cases[] = {
        {"keyboard", {"keyboard", "--port", MissingPort}},
        {"send", {"send", m_demo, "--slot", "294", "--port", MissingPort}},
        {"receive", {"receive", "--slot", "294", "-o", "Back.ac7", "--port", MissingPort}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        const CliRun run = Run(c.Arguments);
        EXPECT_EQ(run.Status, ExitFailed) << run.Err;
        EXPECT_EQ(run.Out, "");
        const std::string said = std::string("vorelin-cli ") + c.Command +
                                 ": No MIDI output's name contains \"" + MissingPort +
                                 "\". See vorelin-cli ports.\n";
        EXPECT_TRUE(Contains(run.Err, said)) << run.Err;
        EXPECT_FALSE(fs::exists(m_folder / "Back.ac7"));
    }
}

} // namespace
