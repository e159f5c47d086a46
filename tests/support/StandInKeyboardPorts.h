#pragma once
// The keyboard stand-in at the end of a pair of ports of one name, for the front ends' tests: the
// CLI's commands and the window open it through their port seam as they would open a keyboard's
// USB port. Beside it, the synthesizer's output, which has no input.
#include "platform/KeyboardPorts.h"
#include "tests/support/KeyboardStandIn.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vorelin::testing {

inline constexpr const char* StandInPortName = "STAND-IN:KBD MIDI 1";

// What happened to the ports: how often the pair was opened, and for each close how many messages
// the keyboard had heard by then, so a test sees whether a session ended before its ports closed.
struct StandInPortLog {
    int Opens = 0;
    std::vector<std::size_t> HeardAtClose;
};

class StandInKeyboardPorts : public KeyboardPorts {
public:
    // opens false: the pair cannot be opened, as when another program holds it.
    StandInKeyboardPorts(KeyboardStandIn& keyboard, SysExQueue& toComputer, bool opens,
                         StandInPortLog* log = nullptr)
        : m_keyboard(keyboard), m_toComputer(toComputer), m_opens(opens), m_log(log) {}

    std::vector<MidiPortName> Outputs() override { return OutputNames; }
    std::vector<MidiPortName> Inputs() override { return InputNames; }
    std::unique_ptr<KeyboardConnection> Open(std::size_t output, std::size_t input,
                                             std::string& error) override;

    std::vector<MidiPortName> OutputNames = {{"synth", "synth"}, {StandInPortName, StandInPortName}};
    std::vector<MidiPortName> InputNames = {{StandInPortName, StandInPortName}};

private:
    KeyboardStandIn& m_keyboard;
    SysExQueue& m_toComputer;
    bool m_opens;
    StandInPortLog* m_log;
};

} // namespace vorelin::testing
