/*
 * Frames each event as a fixed-size header holding its length, followed by its bytes, so a plain
 * byte ring keeps event boundaries. Push works on the writer's thread and the other methods on the
 * reader's, where FrontSize decides for both PopFront and DropFront whether there is an event to
 * take.
 */
#include "midi/JackMidiRing.h"

#include <limits>

namespace vorelin {

JackMidiRing::JackMidiRing(std::size_t bytes) : m_ring(jack_ringbuffer_create(bytes)) {}

JackMidiRing::~JackMidiRing() {
    if (m_ring != nullptr)
        jack_ringbuffer_free(m_ring);
}

// The header goes in before the event's bytes, and the reader takes neither until both are
// there: the writer's two writes are seen as one event or none.
bool JackMidiRing::Push(const std::uint8_t* bytes, std::size_t count) {
    // An empty event is refused because FrontSize uses 0 for "nothing there". Room is checked for
    // both parts at once: three bytes need seven free.
    if (m_ring == nullptr || count == 0 || count > std::numeric_limits<Header>::max() ||
        jack_ringbuffer_write_space(m_ring) < sizeof(Header) + count)
        return false;
    const auto header = static_cast<Header>(count);
    jack_ringbuffer_write(m_ring, reinterpret_cast<const char*>(&header), sizeof header);
    jack_ringbuffer_write(m_ring, reinterpret_cast<const char*>(bytes), count);
    return true;
}

std::size_t JackMidiRing::FrontSize() const {
    Header header = 0;
    if (m_ring == nullptr || jack_ringbuffer_read_space(m_ring) < sizeof header)
        return 0;
    jack_ringbuffer_peek(m_ring, reinterpret_cast<char*>(&header), sizeof header);
    // With a header of 3, seven readable bytes give 3, six give 0.
    return jack_ringbuffer_read_space(m_ring) < sizeof header + header ? 0 : header;
}

void JackMidiRing::PopFront(std::uint8_t* into) {
    const std::size_t size = FrontSize();
    if (size == 0)
        return;
    jack_ringbuffer_read_advance(m_ring, sizeof(Header));
    jack_ringbuffer_read(m_ring, reinterpret_cast<char*>(into), size);
}

void JackMidiRing::DropFront() {
    const std::size_t size = FrontSize();
    if (size != 0)
        jack_ringbuffer_read_advance(m_ring, sizeof(Header) + size);
}

bool JackMidiRing::Empty() const {
    return m_ring == nullptr || jack_ringbuffer_read_space(m_ring) == 0;
}

} // namespace vorelin
