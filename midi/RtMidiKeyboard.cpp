/*
 * Lists the input ports of each configured system next to the outputs, and opens one of each as a
 * single connection. The lists are made once, at construction, and Open takes positions in them;
 * an ALSA port is then looked up again by name. A connection holds an ALSA client for each ALSA
 * half and one JACK client for whatever halves are JACK. JACK halves are opened in two steps: both
 * ports are registered first, then Connect activates the client and joins them to their peers.
 */
#include "midi/RtMidiKeyboard.h"

#include "midi/RtMidiQuiet.h"

#ifdef VORELIN_HAVE_JACK
#include "midi/JackMidiClient.h"
#endif

#include <algorithm>
#include <utility>

namespace vorelin {

namespace {

constexpr const char* OwnOutputName = "keyboard out";
constexpr const char* OwnInputName = "keyboard in";
// Answers waiting to be taken: a session has at most a few in flight.
constexpr unsigned int InputQueueMessages = 1024;

bool AlsaBuilt() {
    std::vector<RtMidi::Api> built;
    RtMidi::getCompiledApi(built);
    return std::find(built.begin(), built.end(), RtMidi::LINUX_ALSA) != built.end();
}

template <typename Client>
std::unique_ptr<Client> NewAlsa(const std::string& clientName, RtMidiErrors& errors) {
    // Asked for a system it lacks, RtMidi would quietly pick another, so the build is checked
    // before a client is made.
    if (!AlsaBuilt()) {
        errors.Last = "RtMidi was built without ALSA";
        return nullptr;
    }
    const CerrCaptured quiet;
    try {
        std::unique_ptr<Client> client;
        // Only RtMidiIn's constructor takes a queue limit; messages that arrive while the queue is
        // full are dropped.
        if constexpr (std::is_same_v<Client, RtMidiIn>)
            client = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName, InputQueueMessages);
        else
            client = std::make_unique<Client>(RtMidi::LINUX_ALSA, clientName);
        // Errors while constructing can only be caught, since no callback is set yet. From here on
        // RtMidi calls back instead of throwing, and the callback keeps a pointer to errors, which
        // must therefore outlive the client.
        client->setErrorCallback(KeepError, &errors);
        return client;
    } catch (const RtMidiError& error) {
        errors.Last = error.getMessage();
        return nullptr;
    }
}

// Opens the port of that name as it is now; false, with why in errors, when it is not there.
bool OpenAlsaPort(RtMidi& client, const std::string& name, const char* ownName, RtMidiErrors& errors) {
    // Port numbers shift as devices come and go, so the name is matched against the current list.
    // Where two ports share a name, the first is opened.
    try {
        const unsigned int count = client.getPortCount();
        for (unsigned int number = 0; number < count; ++number) {
            if (client.getPortName(number) == name) {
                client.openPort(number, ownName);
                break;
            }
        }
    } catch (const RtMidiError& error) {
        errors.Last = error.getMessage();
        return false;
    }
    // No match raises no error of its own, so a reason is supplied here, unless one is already
    // recorded. isPortOpen also catches an openPort that failed through the callback without
    // throwing.
    if (!client.isPortOpen() && errors.Last.empty())
        errors.Last = "ALSA: " + name + " is gone";
    return client.isPortOpen();
}

class RtMidiKeyboardConnection : public KeyboardConnection {
public:
    bool SendSysEx(std::span<const std::uint8_t> message) override {
#ifdef VORELIN_HAVE_JACK
        if (m_jack != nullptr && m_jackOutput)
            return m_jack->Send(message.data(), message.size());
#endif
        if (m_alsaOut == nullptr)
            return false;
        // Cleared so that the result speaks for this message alone: an error RtMidi reports
        // through the callback does not throw, and shows only in this flag.
        m_errors.Reported = false;
        try {
            m_alsaOut->sendMessage(message.data(), message.size());
        } catch (const RtMidiError&) {
            return false;
        }
        return !m_errors.Reported;
    }

    void Receive(std::vector<std::uint8_t>& bytes) override {
#ifdef VORELIN_HAVE_JACK
        // There is no return after this: with a JACK output and an ALSA input, m_jack exists but
        // the bytes come from m_alsaIn.
        if (m_jack != nullptr)
            m_jack->Receive(bytes);
#endif
        if (m_alsaIn == nullptr)
            return;
        std::vector<unsigned char> message;
        // getMessage does not wait; it leaves the vector empty once the queue is drained, which
        // ends the loop. Messages are joined without separators, so the caller has to find their
        // boundaries.
        for (m_alsaIn->getMessage(&message); !message.empty(); m_alsaIn->getMessage(&message))
            bytes.insert(bytes.end(), message.begin(), message.end());
    }

    bool OpenOutput(MidiSystem system, const std::string& name, const std::string& clientName);
    bool OpenInput(MidiSystem system, const std::string& name, const std::string& clientName);
    bool Connect();
    std::string Failure() const {
        return m_errors.Last;
    }

private:
    bool MakeJack(const std::string& clientName);

    // Before the clients, which report into it until they are gone.
    RtMidiErrors m_errors;
    std::unique_ptr<RtMidiOut> m_alsaOut;
    std::unique_ptr<RtMidiIn> m_alsaIn;
#ifdef VORELIN_HAVE_JACK
    std::unique_ptr<JackMidiClient> m_jack;
#endif
    std::string m_jackDestination; // the JACK halves, connected once the client is active
    std::string m_jackSource;
    // Tells a JACK client that has the output from one made for the input only. With an ALSA
    // output and a JACK input m_jack is set, yet SendSysEx must go to m_alsaOut.
    bool m_jackOutput = false;
};

bool RtMidiKeyboardConnection::MakeJack([[maybe_unused]] const std::string& clientName) {
#ifdef VORELIN_HAVE_JACK
    // The second JACK half finds the client the first one made, so a pair becomes two ports of one
    // client.
    if (m_jack == nullptr)
        m_jack = JackMidiClient::Open(clientName, m_errors.Last);
    return m_jack != nullptr;
#else
    m_errors.Last = "built without JACK";
    return false;
#endif
}

bool RtMidiKeyboardConnection::OpenOutput(MidiSystem system, const std::string& name,
                                          const std::string& clientName) {
    if (system == MidiSystem::Jack) {
        m_jackDestination = name;
        m_jackOutput = true;
#ifdef VORELIN_HAVE_JACK
        return MakeJack(clientName) && m_jack->AddOutput(OwnOutputName, m_errors.Last);
#else
        return MakeJack(clientName);
#endif
    }
    m_alsaOut = NewAlsa<RtMidiOut>(clientName, m_errors);
    return m_alsaOut != nullptr && OpenAlsaPort(*m_alsaOut, name, OwnOutputName, m_errors);
}

// System Exclusive is let through: RtMidiIn drops it unless told otherwise, and hands it over whole.
bool RtMidiKeyboardConnection::OpenInput(MidiSystem system, const std::string& name,
                                         const std::string& clientName) {
    if (system == MidiSystem::Jack) {
        m_jackSource = name;
#ifdef VORELIN_HAVE_JACK
        return MakeJack(clientName) && m_jack->AddInput(OwnInputName, m_errors.Last);
#else
        return MakeJack(clientName);
#endif
    }
    m_alsaIn = NewAlsa<RtMidiIn>(clientName, m_errors);
    if (m_alsaIn == nullptr)
        return false;
    // The other two flags keep timing and active sensing messages out of what Receive returns. Set
    // before the port opens, so that it holds from the first message.
    m_alsaIn->ignoreTypes(false, true, true);
    return OpenAlsaPort(*m_alsaIn, name, OwnInputName, m_errors);
}

bool RtMidiKeyboardConnection::Connect() {
#ifdef VORELIN_HAVE_JACK
    if (m_jack == nullptr)
        return true;
    // The order matters: JACK connects only the ports of an active client. An empty name means
    // that half is on ALSA and is skipped; the first step to fail stops the rest and leaves its
    // reason in m_errors.
    return m_jack->Activate(m_errors.Last) &&
           (m_jackDestination.empty() || m_jack->ConnectOutput(m_jackDestination, m_errors.Last)) &&
           (m_jackSource.empty() || m_jack->ConnectInput(m_jackSource, m_errors.Last));
#else
    return true;
#endif
}

} // namespace

// m_options is declared before m_outputs, so it is already filled when m_outputs is built from it.
RtMidiKeyboardPorts::RtMidiKeyboardPorts(RtMidiOptions options)
    : m_options(std::move(options)), m_outputs(m_options) {
    for (const MidiSystem system : m_options.Systems) {
        if (system == MidiSystem::Alsa)
            ListAlsaInputs();
        else
            ListJackInputs();
    }
}

void RtMidiKeyboardPorts::ListAlsaInputs() {
    // This client serves only to read the names and goes when the method returns. If reading fails
    // part way, the inputs found so far stay listed.
    const std::unique_ptr<RtMidiIn> lister = NewAlsa<RtMidiIn>(m_options.ClientName, m_errors);
    if (lister == nullptr)
        return;
    try {
        const unsigned int count = lister->getPortCount();
        for (unsigned int port = 0; port < count; ++port) {
            std::string name = lister->getPortName(port);
            if (!name.empty() && !IsOwnPort(m_options.ClientName, name))
                m_inputs.push_back(Input{MidiSystem::Alsa, std::move(name)});
        }
    } catch (const RtMidiError& error) {
        m_errors.Last = error.getMessage();
    }
}

void RtMidiKeyboardPorts::ListJackInputs() {
#ifdef VORELIN_HAVE_JACK
    std::string error;
    for (std::string& name : JackMidiSources(m_options.ClientName, error)) {
        if (!name.empty() && !IsOwnPort(m_options.ClientName, name))
            m_inputs.push_back(Input{MidiSystem::Jack, std::move(name)});
    }
#endif
}

std::vector<MidiPortName> RtMidiKeyboardPorts::Outputs() {
    return OutputPortNames(m_outputs);
}

// The order is that of m_inputs, so a position in this result is the input index Open expects.
std::vector<MidiPortName> RtMidiKeyboardPorts::Inputs() {
    std::vector<MidiPortName> names;
    for (const Input& input : m_inputs)
        names.push_back({ShortPortName(input.System, input.Name), input.Name});
    return names;
}

std::unique_ptr<KeyboardConnection> RtMidiKeyboardPorts::Open(std::size_t output, std::size_t input,
                                                              std::string& error) {
    const auto device = static_cast<std::int32_t>(output);
    if (device >= m_outputs.DeviceCount() || input >= m_inputs.size()) {
        error = "no such port";
        return nullptr;
    }
    auto connection = std::make_unique<RtMidiKeyboardConnection>();
    // Both halves must be opened before Connect, as a JACK port has to be registered before its
    // client is activated. On failure the reason is copied out first, then the connection is
    // destroyed with any half that did open.
    if (!connection->OpenOutput(m_outputs.DeviceSystem(device), m_outputs.DeviceFullName(device),
                                m_options.ClientName) ||
        !connection->OpenInput(m_inputs[input].System, m_inputs[input].Name, m_options.ClientName) ||
        !connection->Connect()) {
        error = connection->Failure();
        return nullptr;
    }
    return connection;
}

} // namespace vorelin
