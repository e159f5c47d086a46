#include "midi/JackMidiClient.h"

#include "midi/AudioLibraries.h"

#include <jack/midiport.h>

#include <thread>
#include <utility>

namespace vorelin {

namespace {

// Room for the events of the longest burst the player sends at once, the reset's 48 messages,
// hundreds of times over.
constexpr std::size_t OutputRingBytes = 1 << 16;
// Room for a keyboard's answers, many of its longest messages, while the loop that takes them
// does something else for a while.
constexpr std::size_t InputRingBytes = 1 << 16;
// A connection carries events from the period after the one that first sees it; the events of
// the last period written are read by the destination before the next one ends.
constexpr std::uint64_t SettlePeriods = 2;
// How long a connection may take to hold, and the queue to drain, on a server that still runs:
// many periods of the longest usual size (4096 frames at 44.1 kHz is 93 ms).
constexpr auto SettleLimit = std::chrono::milliseconds(1000);
constexpr auto Poll = std::chrono::milliseconds(1);
// libjack names a client's notification socket after the client alone: two clients of one name
// that open at once on two servers of the same user take the same socket, and one of them fails
// (JackServerError), but not when it is tried again a little later.
constexpr int OpenTries = 5;
constexpr auto OpenRetryPause = std::chrono::milliseconds(10);

jack_client_t* OpenClient(const std::string& name, std::string& error) {
    QuietAudioLibraries();
    jack_status_t status{};
    for (int attempt = 1; attempt <= OpenTries; ++attempt) {
        if (jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status))
            return client;
        if ((status & JackServerError) == 0)
            break;
        std::this_thread::sleep_for(OpenRetryPause);
    }
    error = (status & JackServerFailed) != 0 ? "JACK: no server is running"
                                             : "JACK: the server refused a client (status " +
                                                   std::to_string(static_cast<int>(status)) + ")";
    return nullptr;
}

// Polls until done(), at most limit; whether done() came true.
template <typename Done> bool WaitUntil(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(Poll);
    }
    return true;
}

std::string ClientOf(const std::string& port) {
    return port.substr(0, port.find(':'));
}

} // namespace

namespace {

std::vector<std::string> MidiPorts(const std::string& clientName, unsigned long flags, std::string& error) {
    std::vector<std::string> names;
    jack_client_t* client = OpenClient(clientName, error);
    if (client == nullptr)
        return names;
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
        for (const char** port = ports; *port != nullptr; ++port)
            names.emplace_back(*port);
        jack_free(static_cast<void*>(ports));
    }
    jack_client_close(client);
    return names;
}

} // namespace

std::vector<std::string> JackMidiDestinations(const std::string& clientName, std::string& error) {
    return MidiPorts(clientName, JackPortIsInput, error);
}

std::vector<std::string> JackMidiSources(const std::string& clientName, std::string& error) {
    return MidiPorts(clientName, JackPortIsOutput, error);
}

std::unique_ptr<JackMidiClient> JackMidiClient::Open(const std::string& clientName, std::string& error) {
    jack_client_t* client = OpenClient(clientName, error);
    return client == nullptr ? nullptr : std::unique_ptr<JackMidiClient>(new JackMidiClient(client));
}

JackMidiClient::JackMidiClient(jack_client_t* client) : m_client(client) {}

JackMidiClient::~JackMidiClient() {
    Close();
}

bool JackMidiClient::AddOutput(const std::string& portName, std::string& error) {
    if (m_active || m_output != nullptr) {
        error = "JACK: a client's output port is added once, before it is activated";
        return false;
    }
    auto ring = std::make_unique<JackMidiRing>(OutputRingBytes);
    m_output = ring->Made() ? jack_port_register(m_client, portName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                                 JackPortIsOutput, 0)
                            : nullptr;
    if (m_output == nullptr) {
        error = "JACK: cannot make the port " + portName;
        return false;
    }
    m_outputRing = std::move(ring);
    return true;
}

bool JackMidiClient::AddInput(const std::string& portName, std::string& error) {
    if (m_active || m_input != nullptr) {
        error = "JACK: a client's input port is added once, before it is activated";
        return false;
    }
    auto ring = std::make_unique<JackMidiRing>(InputRingBytes);
    m_input = ring->Made()
                  ? jack_port_register(m_client, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0)
                  : nullptr;
    if (m_input == nullptr) {
        error = "JACK: cannot make the port " + portName;
        return false;
    }
    m_inputRing = std::move(ring);
    return true;
}

// The watch is in place before anything can be connected, so nothing that goes after the
// connection is made goes unseen.
bool JackMidiClient::Activate(std::string& error) {
    jack_on_info_shutdown(m_client, OnShutdown, this);
    if (jack_set_process_callback(m_client, OnProcess, this) != 0 ||
        jack_set_client_registration_callback(m_client, OnClientRegistration, this) != 0 ||
        jack_set_port_registration_callback(m_client, OnPortRegistration, this) != 0 ||
        jack_set_port_connect_callback(m_client, OnConnect, this) != 0 || jack_activate(m_client) != 0) {
        error = "JACK: cannot activate the client";
        return false;
    }
    m_active = true;
    return true;
}

bool JackMidiClient::ConnectOutput(const std::string& destination, std::string& error) {
    if (!m_active || m_output == nullptr || m_destination != nullptr) {
        error = "JACK: a client's output is connected once, after it is activated";
        return false;
    }
    m_destination = std::make_unique<const Destination>(
        Destination{destination, ClientOf(destination), jack_port_by_name(m_client, destination.c_str())});
    m_watched = m_destination.get();
    if (m_destination->Port == nullptr ||
        jack_connect(m_client, jack_port_name(m_output), destination.c_str()) != 0) {
        m_destinationGone = true; // for Close
        error = "JACK: cannot connect to " + destination;
        return false;
    }
    // A destination that goes in the meantime is told by the callbacks; the first send fails then.
    if (WaitUntil(
            [this] { return Gone() || jack_port_connected_to(m_output, m_destination->Name.c_str()) != 0; },
            SettleLimit))
        WaitPeriods(SettlePeriods);
    m_watching = true;
    return true;
}

// The connection carries events from the period after the one that first sees it, as an output's.
bool JackMidiClient::ConnectInput(const std::string& source, std::string& error) {
    if (!m_active || m_input == nullptr) {
        error = "JACK: a client's input is connected after it is activated";
        return false;
    }
    if (jack_connect(m_client, source.c_str(), jack_port_name(m_input)) != 0) {
        error = "JACK: cannot connect " + source;
        return false;
    }
    if (WaitUntil([this, &source] { return Gone() || jack_port_connected_to(m_input, source.c_str()) != 0; },
                  SettleLimit))
        WaitPeriods(SettlePeriods);
    return true;
}

void JackMidiClient::Receive(std::vector<std::uint8_t>& bytes) {
    if (m_inputRing == nullptr)
        return;
    for (std::size_t size = m_inputRing->FrontSize(); size != 0; size = m_inputRing->FrontSize()) {
        const std::size_t at = bytes.size();
        bytes.resize(at + size);
        m_inputRing->PopFront(bytes.data() + at);
    }
}

bool JackMidiClient::Lost() {
    // The server's graph is read where it is shared, without a call to the server: a connection
    // is gone from it before the callbacks tell.
    if (!Gone() && m_watching && jack_port_connected_to(m_output, m_destination->Name.c_str()) == 0)
        m_destinationGone = true;
    return Gone();
}

bool JackMidiClient::Send(const std::uint8_t* bytes, std::size_t count) {
    return !m_closing && m_outputRing != nullptr && !Lost() && m_outputRing->Push(bytes, count);
}

void JackMidiClient::Close() {
    if (m_client == nullptr)
        return;
    m_closing = true;
    if (m_active) {
        if (m_outputRing != nullptr &&
            WaitUntil([this] { return Gone() || m_outputRing->Empty(); }, SettleLimit) && !Gone())
            WaitPeriods(SettlePeriods);
        LetDestinationClientGo();
        // From here on the process callback and the watch's callbacks are not called.
        jack_deactivate(m_client);
        m_active = false;
    }
    if (m_output != nullptr)
        jack_port_unregister(m_client, m_output);
    m_output = nullptr;
    if (m_input != nullptr)
        jack_port_unregister(m_client, m_input);
    m_input = nullptr;
    jack_client_close(m_client);
    m_client = nullptr;
}

void JackMidiClient::WaitPeriods(std::uint64_t periods) const {
    const std::uint64_t since = m_periods.load();
    WaitUntil([this, since, periods] { return Gone() || m_periods.load() - since >= periods; }, SettleLimit);
}

// libjack closes a client by cancelling its notification thread wherever it is, and that thread
// holds a lock of the whole process's while it handles another client's leaving, which the close
// takes next: closed while the destination's client leaves, a client would wait for ever. A
// destination lost is most often its client leaving, so the close waits, for a while, until the
// client's leaving has been told, and handled.
void JackMidiClient::LetDestinationClientGo() {
    if (m_destination != nullptr && m_destinationGone && !m_serverGone)
        WaitUntil([this] { return m_serverGone || m_destinationClientGone; }, SettleLimit);
}

// JACK's process thread: no lock, no allocation, no call that waits.
int JackMidiClient::OnProcess(jack_nframes_t frames, void* self) {
    auto& client = *static_cast<JackMidiClient*>(self);
    if (client.m_output != nullptr)
        client.WriteOutput(frames);
    if (client.m_input != nullptr)
        client.ReadInput(frames);
    client.m_periods.fetch_add(1);
    return 0;
}

// Every event queued goes out at the start of the period, in order, as many as the port's buffer
// takes; the rest wait for the next period.
void JackMidiClient::WriteOutput(jack_nframes_t frames) {
    void* buffer = jack_port_get_buffer(m_output, frames);
    jack_midi_clear_buffer(buffer);
    for (std::size_t size = m_outputRing->FrontSize(); size != 0; size = m_outputRing->FrontSize()) {
        if (jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, size))
            m_outputRing->PopFront(event);
        else if (jack_midi_get_event_count(buffer) == 0)
            m_outputRing->DropFront(); // larger than the buffer holds: it would stop the queue for good
        else
            break;
    }
}

// Every event of the period, in order, into the ring; one that does not fit is counted.
void JackMidiClient::ReadInput(jack_nframes_t frames) {
    void* buffer = jack_port_get_buffer(m_input, frames);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t index = 0; index < count; ++index) {
        jack_midi_event_t event{};
        if (jack_midi_event_get(&event, buffer, index) == 0 && !m_inputRing->Push(event.buffer, event.size))
            m_inputOverflows.fetch_add(1);
    }
}

void JackMidiClient::OnShutdown(jack_status_t /*code*/, const char* /*reason*/, void* self) {
    static_cast<JackMidiClient*>(self)->m_serverGone = true;
}

// Called after libjack has handled the client's coming or leaving itself.
void JackMidiClient::OnClientRegistration(const char* name, int registered, void* self) {
    auto& client = *static_cast<JackMidiClient*>(self);
    const Destination* watched = client.m_watched;
    if (registered == 0 && watched != nullptr && watched->Client == name)
        client.m_destinationClientGone = true;
}

void JackMidiClient::OnPortRegistration(jack_port_id_t port, int registered, void* self) {
    auto& client = *static_cast<JackMidiClient*>(self);
    const Destination* watched = client.m_watched;
    if (registered == 0 && watched != nullptr && watched->Port != nullptr &&
        jack_port_by_id(client.m_client, port) == watched->Port)
        client.m_destinationGone = true;
}

void JackMidiClient::OnConnect(jack_port_id_t source, jack_port_id_t destination, int connected, void* self) {
    auto& client = *static_cast<JackMidiClient*>(self);
    const Destination* watched = client.m_watched;
    if (connected == 0 && watched != nullptr && watched->Port != nullptr &&
        jack_port_by_id(client.m_client, source) == client.m_output &&
        jack_port_by_id(client.m_client, destination) == watched->Port)
        client.m_destinationGone = true;
}

} // namespace vorelin
