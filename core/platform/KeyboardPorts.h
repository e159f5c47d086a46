#pragma once
// A keyboard at the end of a pair of MIDI ports: its output, where System Exclusive messages go
// to it, and its input, where its answers come back. The backends list both kinds of port and
// open a pair as one connection; the tests open one to a keyboard stand-in in the same process.
#include "platform/MidiOutput.h"
#include "platform/SysExPort.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorelin {

// What the input received: taken by the owner's loop, which hands it to TransferLink::Deliver.
class MidiInput {
public:
    virtual ~MidiInput() = default;
    // Appends to bytes what arrived since the last call, whole messages or pieces of them, in
    // order; nothing when nothing came. Never waits.
    virtual void Receive(std::vector<std::uint8_t>& bytes) = 0;
};

// Both halves of one keyboard's ports, opened together and closed together.
class KeyboardConnection : public SysExPort, public MidiInput {};

struct MidiPortName {
    std::string Name;     // the short name a listing shows
    std::string FullName; // unique among the ports of its kind: what opens it
};

// The ports of an output list, numbered as there.
std::vector<MidiPortName> OutputPortNames(MidiOutput& outputs);

class KeyboardPorts {
public:
    virtual ~KeyboardPorts() = default;
    // The ports, listed once, in an order that holds for the run. The outputs are those of the
    // program's output list (the ports command), numbered as there.
    virtual std::vector<MidiPortName> Outputs() = 0;
    virtual std::vector<MidiPortName> Inputs() = 0;
    // The pair open; nullptr, with why in error (the backend's words), when either half cannot
    // be opened.
    virtual std::unique_ptr<KeyboardConnection> Open(std::size_t output, std::size_t input,
                                                     std::string& error) = 0;
};

struct KeyboardPortChoice {
    std::size_t Output = 0;
    std::size_t Input = 0;
    std::string Failure; // why no pair was chosen, one sentence; empty when one was

    bool Ok() const { return Failure.empty(); }
};

// The pair a --port names: a number is the output of that number, with the input of the same
// name; a text picks the first output and the first input whose names contain it; nothing picks
// the first output that has an input of the same name, ALSA's loop-back port passed over.
KeyboardPortChoice ChooseKeyboardPorts(const std::vector<MidiPortName>& outputs,
                                       const std::vector<MidiPortName>& inputs, const std::string& given);

// The pairs a keyboard can be at the end of, in the outputs' order: each output that has an input
// of the same name, ALSA's loop-back port passed over. What a front end offers to choose from; the
// pair ChooseKeyboardPorts takes when nothing is given is the first.
std::vector<KeyboardPortChoice> KeyboardPortPairs(const std::vector<MidiPortName>& outputs,
                                                  const std::vector<MidiPortName>& inputs);

// Why a pair did not open, after the port's name: the backend's words (empty when it gave none)
// and what usually holds a keyboard's port.
std::string KeyboardOpenFailure(const std::string& why);

} // namespace vorelin
