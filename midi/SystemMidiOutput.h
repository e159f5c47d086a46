#pragma once
// The program's MIDI output: the devices of several backends in one list, numbered one backend
// after the other (the built-in synthesizer first, then the ALSA ports, then the JACK ports), as
// the port list shows them. The window and the CLI use it; the player sees one MidiOutput.
#include "platform/MidiOutput.h"
#include "platform/OpenHandles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorelin {

class SystemMidiOutput : public MidiOutput {
public:
    // Counts the devices of each backend once: the numbers hold for the run, whatever the
    // backends see later.
    explicit SystemMidiOutput(std::vector<std::unique_ptr<MidiOutput>> backends);

    int DeviceCount() override { return m_deviceCount; }
    std::string DeviceName(std::int32_t device) override;
    std::string DeviceFullName(std::int32_t device) override;
    // The handles are the list's own, new for every open over the run, whatever the backends give.
    bool Open(std::int32_t device, MidiHandle& handle) override;
    bool SendShortMessage(MidiHandle handle, std::uint32_t message) override;
    void Reset(MidiHandle handle) override;
    void Close(MidiHandle handle) override;

    // The backend that holds device, and the device's number there; false outside the list.
    bool Locate(std::int32_t device, std::size_t& backend, std::int32_t& local) const;

private:
    struct Backend {
        std::unique_ptr<MidiOutput> Output;
        std::int32_t First = 0; // the list number of its device 0
        std::int32_t Count = 0;
    };
    struct OpenDevice {
        MidiOutput* Output = nullptr;
        MidiHandle Handle = NoMidiHandle; // the backend's
    };

    std::vector<Backend> m_backends;
    std::int32_t m_deviceCount = 0;
    OpenHandles<OpenDevice> m_open;
};

// The program's list: the built-in synthesizer and every RtMidi port, each where the program was
// built with it. Makes no synthesizer and opens no port; lists the ports now.
std::unique_ptr<MidiOutput> MakeSystemMidiOutput();

} // namespace vorelin
