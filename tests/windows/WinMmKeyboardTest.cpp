// A keyboard's pair of WinMM devices. Under Wine without a sound driver, as in CI, there are none:
// the lists are the system's, the program's keyboard ports are made of them, and a pair that is not
// there is refused with a reason.
#include "midi/WinMmKeyboard.h"
#include "midi/SystemMidiOutput.h"
#include "midi/WinMmMidiOutput.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <mmsystem.h>

#include <string>
#include <vector>

namespace {

using namespace vorelin;

std::vector<std::string> Names(const std::vector<MidiPortName>& ports) {
    std::vector<std::string> names;
    for (const MidiPortName& port : ports) {
        EXPECT_EQ(port.FullName, port.Name) << "WinMM has no other name than the product's";
        names.push_back(port.Name);
    }
    return names;
}

TEST(WinMmKeyboardTest, TheOutputsAreTheProgramsAndTheInputsTheSystems) {
    WinMmKeyboardPorts ports;
    WinMmMidiOutput outputs;
    std::vector<std::string> listed;
    for (std::int32_t device = 0; device < outputs.DeviceCount(); ++device)
        listed.push_back(outputs.DeviceName(device));
    EXPECT_EQ(Names(ports.Outputs()), listed);
    EXPECT_EQ(ports.Inputs().size(), ::midiInGetNumDevs());

    // The program's keyboard ports are WinMM's, the output list numbered as the play's.
    const std::unique_ptr<KeyboardPorts> system = MakeSystemKeyboardPorts();
    EXPECT_EQ(Names(system->Outputs()), listed);
    EXPECT_EQ(Names(system->Inputs()), Names(ports.Inputs()));
}

TEST(WinMmKeyboardTest, APairOutsideTheListsIsRefusedWithAReason) {
    WinMmKeyboardPorts ports;
    const std::size_t outputs = ports.Outputs().size();
    const std::size_t inputs = ports.Inputs().size();
    const struct {
        const char* Name;
        std::size_t Output;
        std::size_t Input;
    } cases[] = {
        {"no such output", outputs, 0},
        {"no such input", 0, inputs},
        {"neither", outputs + 1, inputs + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        EXPECT_EQ(ports.Open(c.Output, c.Input, error), nullptr);
        EXPECT_EQ(error, "no such port");
        error.clear();
        EXPECT_EQ(MakeSystemKeyboardPorts()->Open(c.Output, c.Input, error), nullptr);
        EXPECT_EQ(error, "no such port");
    }
}

// Where the machine has a device of each kind: the first pair opens, takes what came, and it
// closes, buffers handed back, without waiting on itself; and opens again after.
TEST(WinMmKeyboardTest, APairOpensAndClosesAgainAndAgain) {
    WinMmKeyboardPorts ports;
    if (ports.Outputs().empty() || ports.Inputs().empty())
        GTEST_SKIP() << "no MIDI output and input on this machine";
    constexpr int Opens = 3;
    for (int open = 0; open < Opens; ++open) {
        std::string error;
        const std::unique_ptr<KeyboardConnection> connection = ports.Open(0, 0, error);
        if (connection == nullptr)
            GTEST_SKIP() << "the first pair does not open: " << error;
        std::vector<std::uint8_t> bytes;
        connection->Receive(bytes);
    }
}

} // namespace
