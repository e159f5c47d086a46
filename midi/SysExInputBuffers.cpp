/*
 * A returned buffer's bytes are copied out at once, under the one lock, so its storage is free to
 * be refilled once Take has handed out its number.
 */
#include "midi/SysExInputBuffers.h"

#include <algorithm>

namespace vorelin {

SysExInputBuffers::SysExInputBuffers(std::size_t count, std::size_t size)
    : m_size(size), m_buffers(count, std::vector<std::uint8_t>(size)), m_withDriver(count, true) {}

void SysExInputBuffers::Returned(std::size_t buffer, std::size_t recorded) {
    const std::lock_guard lock(m_mutex);
    if (buffer >= m_buffers.size() || !m_withDriver[buffer])
        return;
    m_withDriver[buffer] = false;
    const std::vector<std::uint8_t>& data = m_buffers[buffer];
    // A count above the buffer's size is cut to it: 300 recorded in a 256-byte buffer keeps 256.
    const auto kept = static_cast<std::ptrdiff_t>(std::min(recorded, m_size));
    m_bytes.insert(m_bytes.end(), data.begin(), data.begin() + kept);
    if (!m_closing)
        m_back.push_back(buffer);
}

void SysExInputBuffers::Take(std::vector<std::uint8_t>& bytes, std::vector<std::size_t>& again) {
    const std::lock_guard lock(m_mutex);
    bytes.insert(bytes.end(), m_bytes.begin(), m_bytes.end());
    m_bytes.clear();
    // Marked before the caller gives them to the driver; otherwise Returned would pass over a
    // quick return.
    for (const std::size_t buffer : m_back)
        m_withDriver[buffer] = true;
    again.insert(again.end(), m_back.begin(), m_back.end());
    m_back.clear();
}

void SysExInputBuffers::Close() {
    const std::lock_guard lock(m_mutex);
    m_closing = true;
    m_back.clear();
}

} // namespace vorelin
