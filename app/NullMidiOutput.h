#pragma once
// A MIDI output service without any output, as on a machine without a MIDI system: the port list
// stays empty and every play reports that it cannot open its port. The program uses it until a
// real backend is there.
#include "platform/MidiOutput.h"

namespace vorelin {

class NullMidiOutput : public MidiOutput {
public:
    int DeviceCount() override { return 0; }
    std::string DeviceName(std::int32_t /*device*/) override { return {}; }
    std::string DeviceFullName(std::int32_t /*device*/) override { return {}; }
    bool Open(std::int32_t /*device*/, MidiHandle& handle) override {
        handle = NoMidiHandle;
        return false;
    }
    bool SendShortMessage(MidiHandle /*handle*/, std::uint32_t /*message*/) override { return false; }
    void Reset(MidiHandle /*handle*/) override {}
    void Close(MidiHandle /*handle*/) override {}
};

} // namespace vorelin
