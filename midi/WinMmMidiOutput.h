#pragma once
// Windows only: the system's MIDI output devices through the multimedia API (WinMM), the General
// MIDI synthesizer that every Windows has among them. The devices are those of midiOutGetNumDevs,
// in its order, for the run.
#include "platform/MidiOutput.h"
#include "platform/OpenHandles.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorelin {

class WinMmMidiOutput : public MidiOutput {
public:
    WinMmMidiOutput();
    ~WinMmMidiOutput() override;
    WinMmMidiOutput(const WinMmMidiOutput&) = delete;
    WinMmMidiOutput& operator=(const WinMmMidiOutput&) = delete;

    int DeviceCount() override { return m_deviceCount; }
    // The device's product name (midiOutGetDevCapsW), whole, in UTF-8.
    std::string DeviceName(std::int32_t device) override;
    // The same name: Windows has no other, and two devices of the same name are told apart by
    // their number in the list.
    std::string DeviceFullName(std::int32_t device) override { return DeviceName(device); }
    bool Open(std::int32_t device, MidiHandle& handle) override;
    bool SendShortMessage(MidiHandle handle, std::uint32_t message) override;
    void Reset(MidiHandle handle) override;
    void Close(MidiHandle handle) override;

private:
    int m_deviceCount = 0;
    // The system's handles (HMIDIOUT) behind ours.
    OpenHandles<void*> m_open;
};

// The UTF-8 text of a fixed-size name field that ends at its first NUL, or at its end when it has
// none.
std::string DeviceNameText(const wchar_t* field, std::size_t capacity);

} // namespace vorelin
