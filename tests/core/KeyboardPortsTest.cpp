// Which pair of ports a --port names: by number, by a part of the name, or the first pair of one
// name, as a keyboard's USB port shows itself.
#include "platform/KeyboardPorts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorelin;

const std::vector<MidiPortName> Outputs = {
    {"built-in synthesizer", "built-in synthesizer"},
    {"Midi Through:Midi Through Port-0", "Midi Through:Midi Through Port-0 14:0"},
    {"CT-X:CT-X MIDI 1", "CT-X:CT-X MIDI 1 20:0"},
    {"system:playback_1", "system:playback_1"},
};
const std::vector<MidiPortName> Inputs = {
    {"Midi Through:Midi Through Port-0", "Midi Through:Midi Through Port-0 14:0"},
    {"CT-X:CT-X MIDI 1", "CT-X:CT-X MIDI 1 20:0"},
};

TEST(KeyboardPorts, APortNamesAPairOrSaysWhyNot) {
    struct Case {
        std::string Given;
        std::size_t Output;
        std::size_t Input;
        std::string Failure; // a part of it; empty for a choice
    } const cases[] = {
        {"", 2, 1, ""},     // Midi Through passed over
        {"2", 2, 1, ""},    // by number, the input of the same name
        {"1", 1, 0, ""},    // named by number, Midi Through is taken
        {"CT-X", 2, 1, ""}, // by a part of the name
        {"20:0", 2, 1, ""}, // a part of the full name
        {"4", 0, 0, "no MIDI output 4"},
        {"99999999999", 0, 0, "no MIDI output 99999999999"},
        {"3", 0, 0, "has no input of the same name"},
        {"playback", 0, 0, "No MIDI input's name contains \"playback\""},
        {"nothing", 0, 0, "No MIDI output's name contains \"nothing\""},
    };
    for (const Case& c : cases) {
        const KeyboardPortChoice choice = ChooseKeyboardPorts(Outputs, Inputs, c.Given);
        if (c.Failure.empty()) {
            EXPECT_TRUE(choice.Ok()) << c.Given << ": " << choice.Failure;
            EXPECT_EQ(choice.Output, c.Output) << c.Given;
            EXPECT_EQ(choice.Input, c.Input) << c.Given;
        } else {
            EXPECT_NE(choice.Failure.find(c.Failure), std::string::npos) << c.Given << ": " << choice.Failure;
        }
    }
}

TEST(KeyboardPorts, NoPairOfOneNameIsSaid) {
    const std::vector<MidiPortName> throughOnly = {Inputs[0]};
    EXPECT_FALSE(ChooseKeyboardPorts(Outputs, throughOnly, "").Ok());
    EXPECT_FALSE(ChooseKeyboardPorts({}, {}, "").Ok());
    EXPECT_FALSE(ChooseKeyboardPorts({}, {}, "0").Ok());
}

// What a window offers: every pair of one name but the loop-back, and the first is the one taken
// when nothing is named.
TEST(KeyboardPorts, PairsOfOneNameAreOfferedWithoutTheLoopBack) {
    std::vector<MidiPortName> outputs = Outputs;
    std::vector<MidiPortName> inputs = Inputs;
    outputs.push_back({"Other:Other MIDI 1", "Other:Other MIDI 1 24:0"});
    inputs.insert(inputs.begin(), {"Other:Other MIDI 1", "Other:Other MIDI 1 24:0"});
    const std::vector<KeyboardPortChoice> pairs = KeyboardPortPairs(outputs, inputs);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].Output, 2u);
    EXPECT_EQ(pairs[0].Input, 2u);
    EXPECT_EQ(pairs[1].Output, 4u);
    EXPECT_EQ(pairs[1].Input, 0u);
    const KeyboardPortChoice first = ChooseKeyboardPorts(outputs, inputs, "");
    EXPECT_EQ(first.Output, pairs[0].Output);
    EXPECT_EQ(first.Input, pairs[0].Input);
    EXPECT_TRUE(KeyboardPortPairs(Outputs, {Inputs[0]}).empty());
    EXPECT_EQ(KeyboardOpenFailure("busy"),
              "cannot open the keyboard's ports (busy); another program may hold them");
    EXPECT_EQ(KeyboardOpenFailure(""), "cannot open the keyboard's ports; another program may hold them");
}

} // namespace
