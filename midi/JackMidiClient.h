#pragma once
// A JACK client of the program's own for MIDI, on libjack: its ports, a process callback that
// moves their events between JACK and lock-free rings, and a watch on what it is connected to.
// It is made, given its ports, activated and then connected; it is closed in the reverse order,
// deactivated before any port or the client goes, so the process callback never runs on anything
// closed. It has an output port, an input port, or both (a keyboard's pair): the input is one
// more port of the same client, registered before activation like the output, with a ring the
// other way. JACK gives each event whole, System Exclusive included.
#include "midi/JackMidiRing.h"

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorelin {

// The MIDI ports of the running JACK server that take input, by full name ("client:port"), in the
// server's order; none, with why in error, where no server runs. Never starts a server.
std::vector<std::string> JackMidiDestinations(const std::string& clientName, std::string& error);
// The MIDI ports that give output, which an input port can be connected to, the same way.
std::vector<std::string> JackMidiSources(const std::string& clientName, std::string& error);

class JackMidiClient {
public:
    // A client of the running server, named clientName (JACK adds "-01" and so on where that
    // name is taken); nullptr, with why in error, where no server runs. Never starts a server.
    static std::unique_ptr<JackMidiClient> Open(const std::string& clientName, std::string& error);
    // Close().
    ~JackMidiClient();
    JackMidiClient(const JackMidiClient&) = delete;
    JackMidiClient& operator=(const JackMidiClient&) = delete;

    // Registers the output port, before Activate; one a client.
    bool AddOutput(const std::string& portName, std::string& error);
    // Registers the input port, before Activate; one a client.
    bool AddInput(const std::string& portName, std::string& error);
    // The process callback and the watch start.
    bool Activate(std::string& error);
    // Connects the output port to the destination port of that name, and waits until the
    // connection carries events: what is sent before it holds is lost. From here on the
    // destination is watched. False, with why in error, when it cannot be connected (it is gone).
    bool ConnectOutput(const std::string& destination, std::string& error);

    // Connects the source port of that name to the input port. The source is not watched: a
    // source that goes only stops what comes.
    bool ConnectInput(const std::string& source, std::string& error);

    // Appends the bytes of every event the input port received since the last call, in order;
    // from one thread. An event that did not fit in the queue is lost, and counted.
    void Receive(std::vector<std::uint8_t>& bytes);
    std::uint64_t InputOverflows() const { return m_inputOverflows.load(); }

    // Queues an event for the output port's next period. False, with nothing queued, once the
    // server stopped, the destination or the connection to it went away, or the client is
    // closing, and when the queue is full (the server no longer takes events).
    bool Send(const std::uint8_t* bytes, std::size_t count);
    // Whether the server stopped, or the destination or the connection to it went away, since the
    // output was connected; from the thread that sends. Once lost it stays lost: a port of the
    // destination's name that comes back is another.
    bool Lost();

    // Takes no more events, lets those queued go out, deactivates the client, then unregisters
    // its port and closes it. Again does nothing.
    void Close();

private:
    explicit JackMidiClient(jack_client_t* client);

    // What the output is connected to; made before the connection and not changed after, so
    // that the watch's callbacks can read it.
    struct Destination {
        std::string Name;   // "client:port"
        std::string Client; // "client"
        jack_port_t* Port = nullptr;
    };

    static int OnProcess(jack_nframes_t frames, void* self);
    static void OnShutdown(jack_status_t code, const char* reason, void* self);
    static void OnClientRegistration(const char* name, int registered, void* self);
    static void OnPortRegistration(jack_port_id_t port, int registered, void* self);
    static void OnConnect(jack_port_id_t source, jack_port_id_t destination, int connected, void* self);

    void WriteOutput(jack_nframes_t frames);
    void ReadInput(jack_nframes_t frames);
    // Whether the server or the destination has told of its going; Lost() also looks at the
    // connection.
    bool Gone() const { return m_serverGone || m_destinationGone; }
    void WaitPeriods(std::uint64_t periods) const;
    void LetDestinationClientGo();

    jack_client_t* m_client = nullptr;
    bool m_active = false;
    bool m_closing = false; // Send takes nothing more
    // The output port and its queue: set before activation, left alone while the client is active.
    jack_port_t* m_output = nullptr;
    std::unique_ptr<JackMidiRing> m_outputRing;
    // The input port and its queue, the same way.
    jack_port_t* m_input = nullptr;
    std::unique_ptr<JackMidiRing> m_inputRing;
    std::atomic<std::uint64_t> m_inputOverflows{0};
    std::unique_ptr<const Destination> m_destination;
    std::atomic<const Destination*> m_watched{nullptr}; // m_destination, once it is made
    bool m_watching = false;                            // the connection is looked at by Lost()
    // Set from JACK's threads.
    std::atomic<bool> m_serverGone{false};
    std::atomic<bool> m_destinationGone{false};
    std::atomic<bool> m_destinationClientGone{false};
    std::atomic<std::uint64_t> m_periods{0}; // process callbacks that have finished
};

} // namespace vorelin
