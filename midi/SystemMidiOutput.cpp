/*
 * Joins the outputs of several backends into one numbered list and passes each call on to the
 * backend that owns the device or the handle. Once the backends exist, each holds a consecutive
 * range of numbers, which Locate turns into a backend and its local number. Open pairs the
 * backend's own handle with a handle of the list, and sends, resets and closes find their backend
 * through that pair. The keyboard ports at the end match an output of the list to a backend's port
 * by full name, because the two number their ports separately.
 */
#include "midi/SystemMidiOutput.h"

#include "midi/AudioPlugins.h"
#ifdef _WIN32
#include "midi/WinMmKeyboard.h"
#include "midi/WinMmMidiOutput.h"
#endif

#include <algorithm>
#include <utility>

namespace vorelin {

SystemMidiOutput::SystemMidiOutput(Backends backends) {
    Count(std::move(backends));
}

SystemMidiOutput::SystemMidiOutput(OnFirstUse, BackendMaker makeBackends)
    : m_makeBackends(std::move(makeBackends)) {}

void SystemMidiOutput::List() {
    if (!m_makeBackends)
        return;
    // The maker is moved out and cleared before it runs, so it runs once at most, even if it
    // throws. A moved-from std::function need not be empty, hence the explicit nullptr.
    const BackendMaker make = std::move(m_makeBackends);
    m_makeBackends = nullptr;
    Count(make());
}

void SystemMidiOutput::Count(Backends backends) {
    for (std::unique_ptr<MidiOutput>& output : backends) {
        if (output == nullptr)
            continue;
        // A negative count is taken as 0, so that it cannot pull later ranges back. Counts of 1, 3
        // and 2 give ranges starting at 0, 1 and 4.
        const std::int32_t count = std::max(output->DeviceCount(), 0);
        m_backends.push_back(Backend{std::move(output), m_deviceCount, count});
        m_deviceCount += count;
    }
}

int SystemMidiOutput::DeviceCount() {
    List();
    return m_deviceCount;
}

// Being const, this does not make the backends: until List has run it finds nothing, so the
// methods here call List first.
bool SystemMidiOutput::Locate(std::int32_t device, std::size_t& backend, std::int32_t& local) const {
    for (std::size_t index = 0; index < m_backends.size(); ++index) {
        const Backend& candidate = m_backends[index];
        // With First 1 and Count 3, device 3 is local 2. A negative device is below every First,
        // and a backend with Count 0 matches nothing.
        if (device >= candidate.First && device - candidate.First < candidate.Count) {
            backend = index;
            local = device - candidate.First;
            return true;
        }
    }
    return false;
}

std::string SystemMidiOutput::DeviceName(std::int32_t device) {
    List();
    std::size_t backend = 0;
    std::int32_t local = 0;
    return Locate(device, backend, local) ? m_backends[backend].Output->DeviceName(local) : std::string();
}

std::string SystemMidiOutput::DeviceFullName(std::int32_t device) {
    List();
    std::size_t backend = 0;
    std::int32_t local = 0;
    return Locate(device, backend, local) ? m_backends[backend].Output->DeviceFullName(local) : std::string();
}

void SystemMidiOutput::OverrideTone(const ToneOverride& tone) {
    List();
    for (Backend& backend : m_backends)
        backend.Output->OverrideTone(tone);
}

bool SystemMidiOutput::Open(std::int32_t device, MidiHandle& handle) {
    List();
    // Set before anything can fail, so a failed open leaves the caller with NoMidiHandle and not
    // an older handle.
    handle = NoMidiHandle;
    std::size_t backend = 0;
    std::int32_t local = 0;
    if (!Locate(device, backend, local)) {
        m_openFailure = m_deviceCount == 0 ? "no MIDI output device" : "no such device";
        return false;
    }
    MidiOutput* output = m_backends[backend].Output.get();
    MidiHandle backendHandle = NoMidiHandle;
    if (!output->Open(local, backendHandle)) {
        m_openFailure = output->OpenFailure();
        return false;
    }
    m_openFailure.clear();
    handle = m_open.Add(OpenDevice{output, backendHandle});
    return true;
}

bool SystemMidiOutput::SendShortMessage(MidiHandle handle, std::uint32_t message) {
    // No List is needed: a handle comes from Open, which has already made the backends. A handle
    // that is not found sends nothing and returns false.
    const OpenDevice* open = m_open.Find(handle);
    return open != nullptr && open->Output->SendShortMessage(open->Handle, message);
}

void SystemMidiOutput::Reset(MidiHandle handle) {
    if (const OpenDevice* open = m_open.Find(handle))
        open->Output->Reset(open->Handle);
}

void SystemMidiOutput::Close(MidiHandle handle) {
    const OpenDevice* open = m_open.Find(handle);
    if (open == nullptr)
        return;
    // The backend is closed first, while the entry that holds its handle is still there.
    open->Output->Close(open->Handle);
    m_open.Remove(handle);
}

namespace {

// The program's output list over the backends' keyboard ports: an output of the list is opened by
// the backend that has an output of its full name.
class SystemKeyboardPorts : public KeyboardPorts {
public:
    SystemKeyboardPorts(std::unique_ptr<MidiOutput> list,
                        std::vector<std::unique_ptr<KeyboardPorts>> backends)
        : m_list(std::move(list)), m_backends(std::move(backends)) {
        // The inputs are read once and flattened, so an input's number is its place in m_inputs.
        // Backends with 2 and 1 inputs give the pairs (0,0), (0,1) and (1,0).
        for (std::size_t backend = 0; backend < m_backends.size(); ++backend) {
            std::vector<MidiPortName> inputs = m_backends[backend]->Inputs();
            for (std::size_t local = 0; local < inputs.size(); ++local)
                m_inputs.push_back({backend, local, std::move(inputs[local])});
        }
    }

    std::vector<MidiPortName> Outputs() override { return OutputPortNames(*m_list); }

    std::vector<MidiPortName> Inputs() override {
        std::vector<MidiPortName> names;
        for (const Input& input : m_inputs)
            names.push_back(input.Name);
        return names;
    }

    std::unique_ptr<KeyboardConnection> Open(std::size_t output, std::size_t input,
                                             std::string& error) override {
        // An output number outside the list has an empty full name, which the check below relies
        // on to refuse it.
        const std::string name = m_list->DeviceFullName(static_cast<std::int32_t>(output));
        if (input >= m_inputs.size() || name.empty()) {
            error = "no such port";
            return nullptr;
        }
        const Input& in = m_inputs[input];
        // The backend's outputs are asked for at each open, and the position found there is the
        // number its Open takes. Where two share a full name, the first is used.
        const std::vector<MidiPortName> outputs = m_backends[in.Backend]->Outputs();
        for (std::size_t local = 0; local < outputs.size(); ++local) {
            if (outputs[local].FullName == name)
                return m_backends[in.Backend]->Open(local, in.Local, error);
        }
        error =
            m_list->DeviceName(static_cast<std::int32_t>(output)) + " takes no System Exclusive from here";
        return nullptr;
    }

private:
    struct Input {
        std::size_t Backend = 0;
        std::size_t Local = 0;
        MidiPortName Name;
    };

    std::unique_ptr<MidiOutput> m_list;
    std::vector<std::unique_ptr<KeyboardPorts>> m_backends;
    std::vector<Input> m_inputs;
};

} // namespace

std::unique_ptr<KeyboardPorts> MakeSystemKeyboardPorts() {
    std::unique_ptr<MidiOutput> list = MakeSystemMidiOutput();
    list->DeviceCount(); // lists the devices, loading what they need
    std::vector<std::unique_ptr<KeyboardPorts>> backends;
#ifdef VORELIN_WITH_RTMIDI
    std::string reason;
    // A plugin that does not load adds no inputs, and its reason is dropped here.
    if (const PortsPlugin* ports = LoadPortsPlugin(reason))
        backends.push_back(ports->MakeKeyboardPorts());
#endif
#ifdef _WIN32
    backends.push_back(std::make_unique<WinMmKeyboardPorts>());
#endif
    return std::make_unique<SystemKeyboardPorts>(std::move(list), std::move(backends));
}

std::unique_ptr<MidiOutput> MakeSystemMidiOutput() {
    return std::make_unique<SystemMidiOutput>(SystemMidiOutput::OnFirstUse{}, [] {
        SystemMidiOutput::Backends backends;
        // A plugin that does not load leaves its devices out; UnavailableAudioPlugins says why.
        std::string reason;
#ifdef VORELIN_WITH_FLUIDSYNTH
        // The order of the pushes sets the numbers: after a synthesizer with one device the first
        // port is device 1, without the synthesizer it is device 0.
        if (const SynthPlugin* synth = LoadSynthPlugin(reason))
            backends.push_back(synth->MakeOutput());
#endif
#ifdef VORELIN_WITH_RTMIDI
        if (const PortsPlugin* ports = LoadPortsPlugin(reason))
            backends.push_back(ports->MakeOutput());
#endif
#ifdef _WIN32
        backends.push_back(std::make_unique<WinMmMidiOutput>());
#endif
        return backends;
    });
}

} // namespace vorelin
