// jack-midi-record FILE: a JACK MIDI input port, vorelin-record:input, that writes every event it
// receives into FILE as it comes, one a line, as jack_midi_dump does ("TIME: 90 3c 64"), but with
// TIME the moment JACK handed the event over, in microseconds of the system's monotonic clock.
// jack_midi_dump's frame times follow the server's sample clock, which the dummy driver lets fall
// behind the real one whenever a period wakes late; these times do not. Runs until SIGINT or
// SIGTERM; with LEAVE_MS, it leaves (and its port goes) LEAVE_MS milliseconds after a port is
// first connected to its own, as a destination that goes away while a play starts.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr const char* ClientName = "vorelin-record";
constexpr std::size_t MaxEventBytes = 3;
constexpr std::size_t RingBytes = 1 << 16;
constexpr auto Poll = std::chrono::milliseconds(1);

struct Event {
    jack_time_t Usecs = 0;
    std::uint8_t Size = 0;
    std::uint8_t Bytes[MaxEventBytes] = {};
};

volatile std::sig_atomic_t stopSignal = 0;
jack_client_t* client = nullptr;
jack_port_t* input = nullptr;
jack_ringbuffer_t* ring = nullptr;
std::atomic<bool> connected{false};

extern "C" void Stop(int signal) {
    stopSignal = signal;
}

// Runs on JACK's notification thread, for every connection the server makes or breaks.
extern "C" void Connected(jack_port_id_t /*source*/, jack_port_id_t destination, int connect, void* /*arg*/) {
    if (connect != 0 && jack_port_by_id(client, destination) == input)
        connected = true;
}

// Runs on JACK's thread: no allocation, no output, only the ring buffer.
extern "C" int Process(jack_nframes_t frames, void* /*arg*/) {
    void* buffer = jack_port_get_buffer(input, frames);
    const jack_time_t now = jack_get_time();
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t midi;
        if (jack_midi_event_get(&midi, buffer, i) != 0)
            continue;
        Event event;
        event.Usecs = now;
        event.Size = static_cast<std::uint8_t>(midi.size < MaxEventBytes ? midi.size : MaxEventBytes);
        for (std::size_t b = 0; b < event.Size; ++b)
            event.Bytes[b] = midi.buffer[b];
        if (jack_ringbuffer_write_space(ring) >= sizeof event)
            jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&event), sizeof event);
    }
    return 0;
}

void Drain(std::FILE* out) {
    Event event;
    while (jack_ringbuffer_read_space(ring) >= sizeof event) {
        jack_ringbuffer_read(ring, reinterpret_cast<char*>(&event), sizeof event);
        std::fprintf(out, "%llu:", static_cast<unsigned long long>(event.Usecs));
        for (std::size_t b = 0; b < event.Size; ++b)
            std::fprintf(out, " %02x", event.Bytes[b]);
        std::fputc('\n', out);
        std::fflush(out);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: jack-midi-record FILE [LEAVE_MS]\n");
        return 2;
    }
    const bool leaves = argc == 3;
    const auto leaveAfter = std::chrono::milliseconds(leaves ? std::atol(argv[2]) : 0);
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    client = jack_client_open(ClientName, JackNoStartServer, nullptr);
    if (client == nullptr) {
        std::fprintf(stderr, "jack-midi-record: no JACK server to connect to\n");
        return 1;
    }
    ring = jack_ringbuffer_create(RingBytes);
    input = jack_port_register(client, "input", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (ring == nullptr || input == nullptr || jack_set_process_callback(client, Process, nullptr) != 0 ||
        jack_set_port_connect_callback(client, Connected, nullptr) != 0 || jack_activate(client) != 0) {
        std::fprintf(stderr, "jack-midi-record: cannot make the input port\n");
        return 1;
    }
    std::chrono::steady_clock::time_point leaveAt = std::chrono::steady_clock::time_point::max();
    while (stopSignal == 0 && std::chrono::steady_clock::now() < leaveAt) {
        Drain(out);
        if (leaves && connected && leaveAt == std::chrono::steady_clock::time_point::max())
            leaveAt = std::chrono::steady_clock::now() + leaveAfter;
        std::this_thread::sleep_for(Poll);
    }
    jack_deactivate(client);
    Drain(out);
    jack_client_close(client);
    jack_ringbuffer_free(ring);
    std::fclose(out);
    return 0;
}
