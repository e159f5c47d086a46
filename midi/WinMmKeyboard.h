#pragma once
// Windows only: a keyboard's pair of WinMM devices. The outputs are WinMmMidiOutput's, named and
// ordered as it lists them; the inputs those of midiInGetNumDevs, in its order, for the run. An
// open pair sends each System Exclusive message whole (midiOutLongMsg) and receives into buffers
// larger than any message of the keyboard's, so an answer comes whole.
#include "midi/WinMmMidiOutput.h"
#include "platform/KeyboardPorts.h"

#include <memory>
#include <string>
#include <vector>

namespace vorelin {

class WinMmKeyboardPorts : public KeyboardPorts {
public:
    WinMmKeyboardPorts();

    std::vector<MidiPortName> Outputs() override;
    // The device's product name (midiInGetDevCapsW) in UTF-8, as short name and full name.
    std::vector<MidiPortName> Inputs() override;
    // What WinMM says when a half does not open, in its words.
    std::unique_ptr<KeyboardConnection> Open(std::size_t output, std::size_t input,
                                             std::string& error) override;

private:
    WinMmMidiOutput m_outputs;
    std::vector<std::string> m_inputs;
};

} // namespace vorelin
