#pragma once
// A short MIDI message at its time since a start: what the player's schedule lists, and what the
// offline renderer plays, so neither needs the other.
#include <cstdint>

namespace vorelin {

struct TimedMessage {
    std::int64_t TimeMs = 0;
    std::uint8_t Status = 0;
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0;

    bool operator==(const TimedMessage&) const = default;
};

} // namespace vorelin
