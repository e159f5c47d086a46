/*
 * Lists the output ports of the configured systems once, at construction, and sends MIDI to those
 * that are opened. A device number is a position in that list; Open turns it into a handle for an
 * entry in m_open, which holds either an RtMidi client for ALSA or a JackMidiClient. Short
 * messages and resets find the entry by handle and go through the private Send, which picks the
 * system. RtMidi's errors arrive by exception or by callback, and both end in m_errors.
 */
#include "midi/RtMidiOutput.h"

#include "midi/AudioLibraries.h"
#include "midi/RtMidiQuiet.h"
#include "workspace/MidiBytes.h"

#include <RtMidi.h>

#ifdef VORELIN_HAVE_JACK
#include "midi/JackMidiClient.h"
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

namespace vorelin {

#ifndef VORELIN_HAVE_JACK
// Built without JACK: no JACK port is listed, so none is opened.
class JackMidiClient {};
#endif

namespace {

constexpr const char* OwnPortName = "output";

// Empty text does not count as digits, so a name ending in "20:" is not taken for an address. The
// cast is needed because isdigit is undefined for negative char values.
bool IsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

} // namespace

// Cuts the client and port numbers off the end of an ALSA name: "Synth:Port 1 20:0" becomes
// "Synth:Port 1". That result would come back unchanged, as its last word, "1", has no colon. JACK
// names are left whole.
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

// JACK renames a client whose name is taken by adding a number, so for the client name "app" both
// "app:output" and "app-01:output" are its own, while "apple:output" and "app-x:output" are not.
// Listing skips such ports, which keeps the program from offering to connect to itself.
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

// Systems are listed in the order the options give, and that order fixes the device numbers.
RtMidiOutput::RtMidiOutput(RtMidiOptions options) : m_options(std::move(options)) {
    QuietAudioLibraries();
    for (const MidiSystem system : m_options.Systems)
        ListPorts(system);
}

// Defined here because deleting the JackMidiClient an open port holds needs the complete type.
RtMidiOutput::~RtMidiOutput() = default;

std::unique_ptr<RtMidiOut> RtMidiOutput::NewAlsaClient() {
    // Asked for a system it was built without, RtMidi takes another one instead, whose ports would
    // then be listed twice.
    std::vector<RtMidi::Api> built;
    RtMidi::getCompiledApi(built);
    if (std::find(built.begin(), built.end(), RtMidi::LINUX_ALSA) == built.end()) {
        KeepError(RtMidiError::INVALID_PARAMETER,
                  "RtMidi was built without " + RtMidi::getApiDisplayName(RtMidi::LINUX_ALSA), &m_errors);
        return nullptr;
    }
    const CerrCaptured quiet;
    try {
        auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, m_options.ClientName);
        // Set only after construction, so a failing constructor still throws and is handled below;
        // later errors go to the callback instead.
        out->setErrorCallback(KeepError, &m_errors);
        return out;
    } catch (const RtMidiError& error) {
        KeepError(error.getType(), error.getMessage(), &m_errors);
        return nullptr;
    }
}

void RtMidiOutput::ListPorts(MidiSystem system) {
    if (system == MidiSystem::Jack) {
        ListJackPorts();
        return;
    }
    const std::unique_ptr<RtMidiOut> lister = NewAlsaClient();
    if (lister == nullptr)
        return;
    // An error part way through keeps the ports already added. A port with an empty name is
    // skipped, as opening goes by name.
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

// The server's MIDI input ports, in its order, as RtMidi listed them.
void RtMidiOutput::ListJackPorts() {
#ifdef VORELIN_HAVE_JACK
    std::string error;
    for (std::string& name : JackMidiDestinations(m_options.ClientName, error)) {
        if (!name.empty() && !IsOwnPort(m_options.ClientName, name))
            m_ports.push_back(Port{MidiSystem::Jack, std::move(name)});
    }
    // The list comes back empty when no server runs, and the reason is kept as a warning; ports of
    // other systems are still listed.
    if (!error.empty())
        KeepError(RtMidiError::WARNING, error, &m_errors);
#else
    KeepError(RtMidiError::INVALID_PARAMETER, "built without JACK", &m_errors);
#endif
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
    // Set first, so that each failing return leaves the caller with no handle.
    handle = NoMidiHandle;
    if (device < 0 || device >= DeviceCount())
        return false;
    const Port& port = m_ports[static_cast<std::size_t>(device)];
    OpenPort open;
    if (!(port.System == MidiSystem::Jack ? OpenJack(port.Name, open) : OpenAlsa(port.Name, open)))
        return false;
    // m_open takes over the client here; before this point a failure destroys it with the local
    // open.
    handle = m_open.Add(std::move(open));
    return true;
}

bool RtMidiOutput::OpenAlsa(const std::string& name, OpenPort& open) {
    std::unique_ptr<RtMidiOut> out = NewAlsaClient();
    if (out == nullptr)
        return false;
    try {
        // The number from listing time may now belong to another port, so the name is searched for
        // again and the first match opened.
        const unsigned int count = out->getPortCount();
        for (unsigned int number = 0; number < count; ++number) {
            if (out->getPortName(number) == name) {
                m_errors.Reported = false;
                out->openPort(number, OwnPortName);
                break;
            }
        }
    } catch (const RtMidiError& error) {
        KeepError(error.getType(), error.getMessage(), &m_errors);
        return false;
    }
    // Catches a name that is no longer listed, and an openPort that failed through the callback
    // without throwing.
    if (!out->isPortOpen())
        return false;
    open.Alsa = std::move(out);
    return true;
}

// The destination is watched from the moment it is connected: one that goes at once fails the
// first send, as one that goes later.
bool RtMidiOutput::OpenJack([[maybe_unused]] const std::string& name, [[maybe_unused]] OpenPort& open) {
#ifdef VORELIN_HAVE_JACK
    std::string error;
    std::unique_ptr<JackMidiClient> client = JackMidiClient::Open(m_options.ClientName, error);
    // Each step needs the one before: the port is registered before activation and connected after
    // it. The first failure skips the rest, so error holds its reason, and the client is closed on
    // return.
    if (client == nullptr || !client->AddOutput(OwnPortName, error) || !client->Activate(error) ||
        !client->ConnectOutput(name, error)) {
        KeepError(RtMidiError::DRIVER_ERROR, error, &m_errors);
        return false;
    }
    open.Jack = std::move(client);
    return true;
#else
    return false;
#endif
}

bool RtMidiOutput::Send(OpenPort& port, const std::uint8_t* bytes, std::size_t count) {
#ifdef VORELIN_HAVE_JACK
    if (port.Jack != nullptr)
        return port.Jack->Send(bytes, count);
#endif
    if (port.Alsa == nullptr)
        return false;
    // Cleared so that an earlier error cannot fail this message; one reported through the callback
    // during sendMessage shows only in this flag.
    m_errors.Reported = false;
    try {
        port.Alsa->sendMessage(bytes, count);
    } catch (const RtMidiError& error) {
        KeepError(error.getType(), error.getMessage(), &m_errors);
        return false;
    }
    return !m_errors.Reported;
}

bool RtMidiOutput::SendShortMessage(MidiHandle handle, std::uint32_t message) {
    OpenPort* port = m_open.Find(handle);
    if (port == nullptr)
        return false;
    // Data bytes are masked because in MIDI a byte with its high bit set would be read as a new
    // status.
    const std::array<std::uint8_t, 3> bytes = {
        MessageStatus(message), static_cast<std::uint8_t>(MessageData1(message) & MaxMidiData),
        static_cast<std::uint8_t>(MessageData2(message) & MaxMidiData)};
    // Only the bytes that belong to the status are sent. A status with length 0 sends nothing and
    // still counts as success.
    const std::size_t length = ShortMessageLength(bytes[0]);
    return length == 0 || Send(*port, bytes.data(), length);
}

void RtMidiOutput::Reset(MidiHandle handle) {
    OpenPort* port = m_open.Find(handle);
    if (port == nullptr)
        return;
    // Sends three controllers on each channel, with the channel in the low bits of the status:
    // index 9 gives B9 in hex. Results are ignored, so one failed send does not stop the others.
    for (std::uint8_t channel = 0; channel < ChannelsPerPort; ++channel) {
        const auto status = static_cast<std::uint8_t>(Status::Controller | channel);
        for (const std::uint8_t controller : {Cc::AllNotesOff, Cc::AllSoundOff, Cc::ResetAllControllers}) {
            const std::array<std::uint8_t, 3> bytes = {status, controller, 0};
            Send(*port, bytes.data(), bytes.size());
        }
    }
}

// A JACK port lets what is queued go out before it closes (JackMidiClient::Close).
void RtMidiOutput::Close(MidiHandle handle) {
    m_open.Remove(handle);
}

} // namespace vorelin
