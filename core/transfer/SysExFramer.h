#pragma once
// Whole System Exclusive messages out of the bytes a MIDI input gives, in whatever pieces it gives
// them: bytes outside F0 ... F7 are ignored, real-time bytes (F8 and above) inside a message are
// dropped, and a message that another status byte breaks off, or that grows past any message of
// the keyboard's, is thrown away.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorelin {

class SysExFramer {
public:
    // Appends to messages each one that bytes completes, F0 to F7.
    void Feed(std::span<const std::uint8_t> bytes, std::vector<std::vector<std::uint8_t>>& messages);
    // Forgets a message begun and not ended.
    void Reset() {
        m_current.clear();
        m_inside = false;
    }

private:
    std::vector<std::uint8_t> m_current;
    bool m_inside = false;
};

} // namespace vorelin
