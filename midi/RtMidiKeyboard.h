#pragma once
// A keyboard's pair of ports on ALSA or JACK: the outputs as RtMidiOutput lists them, the inputs
// of each system beside them (RtMidiIn's ALSA ports, then JACK's through the program's own client),
// and a pair opened as one connection. Each half is opened in its own system, so an ALSA output
// with a JACK input (a bridge) works too.
#include "midi/RtMidiOutput.h"
#include "platform/KeyboardPorts.h"

#include <memory>
#include <string>
#include <vector>

namespace vorelin {

class RtMidiKeyboardPorts : public KeyboardPorts {
public:
    explicit RtMidiKeyboardPorts(RtMidiOptions options = {});

    std::vector<MidiPortName> Outputs() override;
    std::vector<MidiPortName> Inputs() override;
    std::unique_ptr<KeyboardConnection> Open(std::size_t output, std::size_t input,
                                             std::string& error) override;

private:
    struct Input {
        MidiSystem System = MidiSystem::Alsa;
        std::string Name;
    };

    void ListAlsaInputs();
    void ListJackInputs();

    RtMidiOptions m_options;
    RtMidiErrors m_errors;
    RtMidiOutput m_outputs;
    std::vector<Input> m_inputs;
};

} // namespace vorelin
