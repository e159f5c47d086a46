#pragma once
// The buffers a MIDI input driver fills with System Exclusive on its own thread, and what they
// held. The driver hands a filled buffer back (Returned); the owner's loop takes the bytes and the
// buffers to give the driver again (Take), so that nothing is asked of the driver from its own
// thread. A buffer larger than the longest message holds a message whole; a longer one comes in
// pieces, one buffer after another, in order.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vorelin {

class SysExInputBuffers {
public:
    // count buffers of size bytes, all with the driver: the opener gives each to it.
    SysExInputBuffers(std::size_t count, std::size_t size);

    std::size_t Count() const { return m_buffers.size(); }
    std::size_t Size() const { return m_size; }
    // Where the driver writes into buffer.
    std::uint8_t* Data(std::size_t buffer) { return m_buffers[buffer].data(); }

    // The driver's thread: buffer is back with its first recorded bytes filled (0 for one that
    // holds nothing worth keeping). It is to be given to the driver again unless the input is
    // closing. A buffer the driver does not hold, or a number outside the list, is passed over.
    void Returned(std::size_t buffer, std::size_t recorded);
    // The owner: appends to bytes what came since the last call, in the order it came, and to
    // again the buffers to give the driver, which hold them from now on. Never waits for the
    // driver beyond the lock.
    void Take(std::vector<std::uint8_t>& bytes, std::vector<std::size_t>& again);
    // The input is being closed: no buffer that comes back is to be given to the driver again.
    void Close();

private:
    const std::size_t m_size;
    std::vector<std::vector<std::uint8_t>> m_buffers;
    std::mutex m_mutex; // guards what follows
    std::vector<std::uint8_t> m_bytes;
    std::vector<bool> m_withDriver;
    std::vector<std::size_t> m_back; // returned, not yet given again
    bool m_closing = false;
};

} // namespace vorelin
