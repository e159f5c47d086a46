#pragma once
// MIDI events from one thread to another without a lock, over JACK's ring buffer: from the
// thread that plays to JACK's process callback for an output port, and the other way for an
// input port. One thread writes and one reads; an event is in the ring whole or not at all.
#include <jack/ringbuffer.h>

#include <cstddef>
#include <cstdint>

namespace vorelin {

class JackMidiRing {
public:
    // Holds at least bytes bytes of events, each with a header of its own.
    explicit JackMidiRing(std::size_t bytes);
    ~JackMidiRing();
    JackMidiRing(const JackMidiRing&) = delete;
    JackMidiRing& operator=(const JackMidiRing&) = delete;

    // Whether the ring could be made; a ring that could not takes nothing and holds nothing.
    bool Made() const { return m_ring != nullptr; }

    // The writer's side: queues the event; false, with nothing queued, for an empty event or
    // one that does not fit in what is free.
    bool Push(const std::uint8_t* bytes, std::size_t count);

    // The reader's side, which never blocks or allocates: the size of the event at the front, 0
    // while no event is there whole.
    std::size_t FrontSize() const;
    // Copies the event at the front into into, which holds FrontSize() bytes, and removes it.
    void PopFront(std::uint8_t* into);
    // Removes the event at the front unread.
    void DropFront();
    // Whether no event, whole or in part, is in the ring.
    bool Empty() const;

private:
    using Header = std::uint32_t; // the event's size

    jack_ringbuffer_t* m_ring = nullptr;
};

} // namespace vorelin
