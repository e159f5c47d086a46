#pragma once
// Every MIDI output port of the system: the ALSA sequencer's through RtMidi, then JACK's, where a
// JACK server runs, through a JACK client of the program's own (JackMidiClient.h), which RtMidi's
// is not: RtMidi's removes its port while the client is still active, under a running process
// callback. The ports are listed once, when the object is made, and keep their numbers for the
// run. A machine without a MIDI system has no ports here; nothing throws or prints.
#include "platform/MidiOutput.h"
#include "platform/OpenHandles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RtMidiOut;

namespace vorelin {

class JackMidiClient;

enum class MidiSystem { Alsa, Jack };

struct RtMidiOptions {
    // Listed in this order.
    std::vector<MidiSystem> Systems = {MidiSystem::Alsa, MidiSystem::Jack};
    // The program's client in the MIDI system; its own ports are left out of the list.
    std::string ClientName = "VORELIN";
};

// What RtMidi reported through its error callback, instead of throwing or printing it.
struct RtMidiErrors {
    std::string Last;
    bool Reported = false; // since the caller last cleared it
};

class RtMidiOutput : public MidiOutput {
public:
    // Lists the ports of each system.
    explicit RtMidiOutput(RtMidiOptions options = {});
    ~RtMidiOutput() override;
    RtMidiOutput(const RtMidiOutput&) = delete;
    RtMidiOutput& operator=(const RtMidiOutput&) = delete;

    int DeviceCount() override { return static_cast<int>(m_ports.size()); }
    // RtMidi's port name less the ALSA client and port numbers: "Midi Through:Midi Through Port-0".
    std::string DeviceName(std::int32_t device) override;
    // RtMidi's port name: "Midi Through:Midi Through Port-0 14:0", or JACK's "client:port".
    std::string DeviceFullName(std::int32_t device) override;
    // Opens the port of that name as it is now, so a port that moved since the list was made is
    // still found, and one that went away fails to open.
    bool Open(std::int32_t device, MidiHandle& handle) override;
    // Sends the message with as many data bytes as its status has, each kept to its low seven
    // bits. A data byte, system exclusive or an undefined status where the status should be
    // starts no short message: nothing goes out, and that is no failure. A port that is gone since
    // it was opened fails every send: on JACK, a server that stopped, or a destination port or
    // the connection to it that went away at any moment since the open.
    bool SendShortMessage(MidiHandle handle, std::uint32_t message) override;
    // All Notes Off, All Sound Off and Reset All Controllers on each of the sixteen channels.
    void Reset(MidiHandle handle) override;
    void Close(MidiHandle handle) override;

    // The system a device of the list belongs to.
    MidiSystem DeviceSystem(std::int32_t device) const {
        return m_ports[static_cast<std::size_t>(device)].System;
    }

    // RtMidi's or JACK's last error, for a diagnostic listing.
    const std::string& LastError() const { return m_errors.Last; }

private:
    struct Port {
        MidiSystem System = MidiSystem::Alsa;
        std::string Name;
    };
    // One of the two, as the port's system.
    struct OpenPort {
        std::unique_ptr<RtMidiOut> Alsa;
        std::unique_ptr<JackMidiClient> Jack;
    };

    void ListPorts(MidiSystem system);
    void ListJackPorts();
    std::unique_ptr<RtMidiOut> NewAlsaClient();
    bool OpenAlsa(const std::string& name, OpenPort& open);
    bool OpenJack(const std::string& name, OpenPort& open);
    bool Send(OpenPort& port, const std::uint8_t* bytes, std::size_t count);

    RtMidiOptions m_options;
    // Before the clients, which report into it until they are gone.
    RtMidiErrors m_errors;
    std::vector<Port> m_ports;
    OpenHandles<OpenPort> m_open;
};

// The short name of a port: RtMidi's ALSA names end in " client:port", which is dropped.
std::string ShortPortName(MidiSystem system, const std::string& name);
// Whether the port belongs to the program's own client (JACK renames a second client of the
// same name "name-01").
bool IsOwnPort(const std::string& clientName, const std::string& name);

} // namespace vorelin
