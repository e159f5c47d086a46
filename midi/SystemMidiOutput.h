#pragma once
// The program's MIDI output: the devices of several backends in one list, numbered one backend
// after the other (the built-in synthesizer first, then the ALSA ports, then the JACK ports), as
// the port list shows them. The window and the CLI use it; the player sees one MidiOutput.
#include "platform/KeyboardPorts.h"
#include "platform/MidiOutput.h"
#include "platform/OpenHandles.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorelin {

class SystemMidiOutput : public MidiOutput {
public:
    using Backends = std::vector<std::unique_ptr<MidiOutput>>;
    using BackendMaker = std::function<Backends()>;

    // Counts the devices of each backend once: the numbers hold for the run, whatever the
    // backends see later.
    explicit SystemMidiOutput(Backends backends);
    // The same with the backends made, and their devices counted, the first time anything is
    // asked of the list: a program can show its window before it waits for the MIDI systems.
    struct OnFirstUse {};
    SystemMidiOutput(OnFirstUse, BackendMaker makeBackends);

    int DeviceCount() override;
    std::string DeviceName(std::int32_t device) override;
    std::string DeviceFullName(std::int32_t device) override;
    // The handles are the list's own, new for every open over the run, whatever the backends give.
    bool Open(std::int32_t device, MidiHandle& handle) override;
    // The backend's reason, or that the number is outside the list.
    std::string OpenFailure() const override { return m_openFailure; }
    bool SendShortMessage(MidiHandle handle, std::uint32_t message) override;
    void Reset(MidiHandle handle) override;
    void Close(MidiHandle handle) override;
    // To every backend: only the built-in synthesizer plays it, and the play opens a device after.
    void OverrideTone(const ToneOverride& tone) override;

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

    // Makes and counts the backends if they are still to be made.
    void List();
    void Count(Backends backends);

    BackendMaker m_makeBackends;
    std::vector<Backend> m_backends;
    std::int32_t m_deviceCount = 0;
    OpenHandles<OpenDevice> m_open;
    std::string m_openFailure;
};

// The program's list: the built-in synthesizer and every ALSA and JACK port, each where the
// program was built with it and its plugin loads (AudioPlugins.h). Makes no synthesizer and opens
// no port; lists the ports the first time anything is asked of it.
std::unique_ptr<MidiOutput> MakeSystemMidiOutput();

// The keyboard's side of the same list: its outputs numbered and named as MakeSystemMidiOutput's
// (the built-in synthesizer among them, which no keyboard is at the end of), and the inputs of the
// MIDI systems: ALSA's and JACK's, or on Windows WinMM's. Lists the ports when it is made.
std::unique_ptr<KeyboardPorts> MakeSystemKeyboardPorts();

} // namespace vorelin
