#include "midi/RtMidiOutput.h"

#include "midi/AudioLibraries.h"
#include "workspace/MidiBytes.h"

#include <RtMidi.h>

#ifdef VORELIN_HAVE_JACK
#include <jack/jack.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace vorelin {

// A JACK client of the program's own beside RtMidi's, which RtMidi keeps to itself: the server
// tells it when it shuts the client down (it stopped) and when a port goes away, after which the
// destination is looked for by name. Without the JACK development files it sees nothing.
class JackPortWatch {
public:
    JackPortWatch(const std::string& clientName, const std::string& destination);
    ~JackPortWatch();
    JackPortWatch(const JackPortWatch&) = delete;
    JackPortWatch& operator=(const JackPortWatch&) = delete;

    // Whether the server or the destination port is gone; read by the thread that sends.
    bool Lost();

private:
#ifdef VORELIN_HAVE_JACK
    static void OnShutdown(jack_status_t, const char*, void* self) {
        static_cast<JackPortWatch*>(self)->m_lost = true;
    }
    static void OnPortRegistration(jack_port_id_t, int registered, void* self) {
        if (registered == 0)
            static_cast<JackPortWatch*>(self)->m_portGoneAt = NowMs();
    }
    static std::int64_t NowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    jack_client_t* m_client = nullptr;
#endif
    std::string m_destination;
    std::atomic<bool> m_lost{false}; // the server stopped, or the destination went away
    // When a port last went away (steady milliseconds); the server may tell of it before the
    // port's name is gone, so the destination is looked for until a while after.
    std::atomic<std::int64_t> m_portGoneAt{NoPortGone};
    static constexpr std::int64_t NoPortGone = -1;
    static constexpr std::int64_t LookForMs = 2000;
};

#ifdef VORELIN_HAVE_JACK
JackPortWatch::JackPortWatch(const std::string& clientName, const std::string& destination)
    : m_destination(destination) {
    m_client = jack_client_open(clientName.c_str(), JackNoStartServer, nullptr);
    if (m_client == nullptr)
        return;
    jack_on_info_shutdown(m_client, OnShutdown, this);
    if (jack_set_port_registration_callback(m_client, OnPortRegistration, this) != 0 ||
        jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        m_client = nullptr;
    }
}

JackPortWatch::~JackPortWatch() {
    if (m_client != nullptr)
        jack_client_close(m_client);
}

bool JackPortWatch::Lost() {
    if (m_client == nullptr)
        return false;
    // Once the destination is missing it stays lost: a port of its name that comes back is another.
    const std::int64_t goneAt = m_portGoneAt.load();
    if (!m_lost && goneAt != NoPortGone && NowMs() - goneAt < LookForMs &&
        jack_port_by_name(m_client, m_destination.c_str()) == nullptr)
        m_lost = true;
    return m_lost;
}
#else
JackPortWatch::JackPortWatch(const std::string&, const std::string& destination)
    : m_destination(destination) {}
JackPortWatch::~JackPortWatch() = default;
bool JackPortWatch::Lost() {
    return false;
}
#endif

namespace {

constexpr const char* OwnPortName = "output";
// JACK carries MIDI once a period, and a new connection only from the next period on: what is sent
// before the connection holds, or still queued when the port is destroyed, is lost (a lost reset
// leaves notes sounding). A few periods of the usual sizes (up to 2048 frames at 44.1 kHz).
constexpr auto JackSettleTime = std::chrono::milliseconds(100);

void LetJackSettle(RtMidiOut& out) {
    if (out.getCurrentApi() == RtMidi::UNIX_JACK)
        std::this_thread::sleep_for(JackSettleTime);
}

// The bytes of the message that a status byte starts, status included; 0 for what is not the
// start of a short message: a data byte, system exclusive, and the undefined system statuses.
std::size_t MessageLength(std::uint8_t status) {
    if (status < Status::NoteOff)
        return 0;
    switch (status & Status::KindMask) {
    case Status::ProgramChange:
    case Status::ChannelPressure:
        return 2;
    case Status::SystemKind:
        break;
    default:
        return 3;
    }
    switch (status) {
    case Status::TimeCode:
    case Status::SongSelect:
        return 2;
    case Status::SongPosition:
        return 3;
    case Status::TuneRequest:
    case Status::TimingClock:
    case Status::Start:
    case Status::Continue:
    case Status::Stop:
    case Status::ActiveSensing:
    case Status::SystemReset:
        return 1;
    default:
        return 0;
    }
}

RtMidi::Api ToApi(MidiSystem system) {
    return system == MidiSystem::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

void KeepError(RtMidiError::Type /*type*/, const std::string& text, void* errors) {
    auto& kept = *static_cast<RtMidiErrors*>(errors);
    kept.Last = text;
    kept.Reported = true;
}

// RtMidi reports what goes wrong while an RtMidiOut is being made on std::cerr, before it can be
// given an error callback: kept here instead of printed.
class CerrCaptured {
public:
    CerrCaptured() : m_saved(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~CerrCaptured() {
        std::cerr.rdbuf(m_saved);
        std::cerr.clear();
    }
    CerrCaptured(const CerrCaptured&) = delete;
    CerrCaptured& operator=(const CerrCaptured&) = delete;

    // What was written, without the blank lines around it.
    std::string Text() const {
        const std::string text = m_text.str();
        const std::size_t first = text.find_first_not_of('\n');
        return first == std::string::npos ? std::string()
                                          : text.substr(first, text.find_last_not_of('\n') - first + 1);
    }

private:
    std::ostringstream m_text;
    std::streambuf* m_saved;
};

bool IsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

} // namespace

std::string ShortPortName(MidiSystem system, const std::string& name) {
    const std::size_t space = name.rfind(' ');
    if (system != MidiSystem::Alsa || space == std::string::npos)
        return name;
    const std::string numbers = name.substr(space + 1);
    const std::size_t colon = numbers.find(':');
    if (colon == std::string::npos || !IsDigits(numbers.substr(0, colon)) ||
        !IsDigits(numbers.substr(colon + 1)))
        return name;
    return name.substr(0, space);
}

bool IsOwnPort(const std::string& clientName, const std::string& name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string client = name.substr(0, colon);
    if (client == clientName)
        return true;
    const std::string renamed = clientName + "-";
    return client.rfind(renamed, 0) == 0 && IsDigits(client.substr(renamed.size()));
}

// With the port closed, a process callback that begins returns at once; one that began before
// has finished by the time JACK has moved on a few periods.
void ClosePortFirst::operator()(RtMidiOut* out) const {
    try {
        if (out->isPortOpen()) {
            out->closePort();
            LetJackSettle(*out);
        }
    } catch (const RtMidiError&) {
        // Deleted all the same: the error callback has kept what went wrong.
    }
    delete out;
}

RtMidiOutput::RtMidiOutput(RtMidiOptions options) : m_options(std::move(options)) {
    QuietAudioLibraries();
    for (const MidiSystem system : m_options.Systems)
        ListPorts(system);
}

RtMidiOutput::~RtMidiOutput() = default;

RtMidiClient RtMidiOutput::NewClient(MidiSystem system) {
    // Asked for a system it was built without, RtMidi takes another one instead, whose ports would
    // then be listed twice.
    std::vector<RtMidi::Api> built;
    RtMidi::getCompiledApi(built);
    if (std::find(built.begin(), built.end(), ToApi(system)) == built.end()) {
        KeepError(RtMidiError::INVALID_PARAMETER,
                  "RtMidi was built without " + RtMidi::getApiDisplayName(ToApi(system)), &m_errors);
        return nullptr;
    }
    const CerrCaptured quiet;
    try {
        RtMidiClient out(new RtMidiOut(ToApi(system), m_options.ClientName));
        // A JACK client that found no server only warns, and tries again at its next call, which
        // costs as long again: it is given up at once instead.
        if (system == MidiSystem::Jack && !quiet.Text().empty()) {
            KeepError(RtMidiError::WARNING, quiet.Text(), &m_errors);
            return nullptr;
        }
        out->setErrorCallback(KeepError, &m_errors);
        return out;
    } catch (const RtMidiError& error) {
        KeepError(error.getType(), error.getMessage(), &m_errors);
        return nullptr;
    }
}

void RtMidiOutput::ListPorts(MidiSystem system) {
    const RtMidiClient lister = NewClient(system);
    if (lister == nullptr)
        return;
    try {
        const unsigned int count = lister->getPortCount();
        for (unsigned int port = 0; port < count; ++port) {
            std::string name = lister->getPortName(port);
            if (!name.empty() && !IsOwnPort(m_options.ClientName, name))
                m_ports.push_back(Port{system, std::move(name)});
        }
    } catch (const RtMidiError& error) {
        KeepError(error.getType(), error.getMessage(), &m_errors);
    }
}

std::string RtMidiOutput::DeviceName(std::int32_t device) {
    if (device < 0 || device >= DeviceCount())
        return {};
    const Port& port = m_ports[static_cast<std::size_t>(device)];
    return ShortPortName(port.System, port.Name);
}

std::string RtMidiOutput::DeviceFullName(std::int32_t device) {
    if (device < 0 || device >= DeviceCount())
        return {};
    return m_ports[static_cast<std::size_t>(device)].Name;
}

bool RtMidiOutput::Open(std::int32_t device, MidiHandle& handle) {
    handle = NoMidiHandle;
    if (device < 0 || device >= DeviceCount())
        return false;
    const Port& port = m_ports[static_cast<std::size_t>(device)];
    RtMidiClient out = NewClient(port.System);
    if (out == nullptr)
        return false;
    try {
        const unsigned int count = out->getPortCount();
        for (unsigned int number = 0; number < count; ++number) {
            if (out->getPortName(number) == port.Name) {
                m_errors.Reported = false;
                out->openPort(number, OwnPortName);
                break;
            }
        }
    } catch (const RtMidiError& error) {
        KeepError(error.getType(), error.getMessage(), &m_errors);
        return false;
    }
    if (!out->isPortOpen())
        return false;
    std::unique_ptr<JackPortWatch> watch;
    if (port.System == MidiSystem::Jack)
        watch = std::make_unique<JackPortWatch>(m_options.ClientName, port.Name);
    LetJackSettle(*out);
    handle = m_open.Add(OpenPort{std::move(out), std::move(watch)});
    return true;
}

bool RtMidiOutput::Send(RtMidiOut& out, const std::uint8_t* bytes, std::size_t count) {
    m_errors.Reported = false;
    try {
        out.sendMessage(bytes, count);
    } catch (const RtMidiError& error) {
        KeepError(error.getType(), error.getMessage(), &m_errors);
        return false;
    }
    return !m_errors.Reported;
}

bool RtMidiOutput::SendShortMessage(MidiHandle handle, std::uint32_t message) {
    OpenPort* port = m_open.Find(handle);
    if (port == nullptr || (port->Watch != nullptr && port->Watch->Lost()))
        return false;
    const std::array<std::uint8_t, 3> bytes = {
        MessageStatus(message), static_cast<std::uint8_t>(MessageData1(message) & MaxMidiData),
        static_cast<std::uint8_t>(MessageData2(message) & MaxMidiData)};
    const std::size_t length = MessageLength(bytes[0]);
    return length == 0 || Send(*port->Out, bytes.data(), length);
}

void RtMidiOutput::Reset(MidiHandle handle) {
    OpenPort* port = m_open.Find(handle);
    if (port == nullptr)
        return;
    RtMidiClient* out = &port->Out;
    for (std::uint8_t channel = 0; channel < ChannelsPerPort; ++channel) {
        const auto status = static_cast<std::uint8_t>(Status::Controller | channel);
        for (const std::uint8_t controller : {Cc::AllNotesOff, Cc::AllSoundOff, Cc::ResetAllControllers}) {
            const std::array<std::uint8_t, 3> bytes = {status, controller, 0};
            Send(**out, bytes.data(), bytes.size());
        }
    }
}

void RtMidiOutput::Close(MidiHandle handle) {
    OpenPort* port = m_open.Find(handle);
    if (port == nullptr)
        return;
    LetJackSettle(*port->Out);
    m_open.Remove(handle);
}

} // namespace vorelin
