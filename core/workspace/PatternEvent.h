#pragma once
// The rules of a CKF pattern, which the converter writes, the CKF checker and loader read and
// the player and the auditions play: three-byte events at 96 ticks per quarter note, of which
// the time extensions and the end event are rests.
#include <cstddef>
#include <cstdint>
#include <span>

namespace vorelin {

constexpr int CkfTicksPerQuarter = 96;
constexpr int CkfTicksPerWhole = 4 * CkfTicksPerQuarter;

// The three-byte event of a CKF pattern: delta in CKF ticks, key or code, value.
struct PatternEvent {
    std::uint8_t Delta = 0;
    std::uint8_t Key = 0;
    std::uint8_t Value = 0;
};
constexpr std::size_t PatternEventSize = 3;
constexpr std::uint8_t TimeExtensionCode = 0xFF;
constexpr std::uint8_t EndOfPatternCode = 0xFC;
constexpr std::uint32_t MaxTimeExtension = 0xFFFF;
constexpr std::uint32_t RestValueTicks = 256; // a rest's Value counts in units of this
// The most pattern bytes a CKF file can hold: its body size (the 540-byte section table plus
// the patterns) is a 16-bit field.
constexpr std::size_t MaxCkfPatternBytes = 0xFFFF - 540;

// A time extension or an end event: it sends nothing and waits Delta + 256 x Value ticks.
constexpr bool IsRestCode(std::uint8_t key) {
    return key == TimeExtensionCode || key == EndOfPatternCode;
}
constexpr std::uint64_t RestTicks(std::uint32_t delta, std::uint8_t value) {
    return delta + std::uint64_t{RestValueTicks} * value;
}
// The time extension that rests for ticks (at most MaxTimeExtension).
constexpr PatternEvent TimeExtension(std::uint32_t ticks) {
    return {static_cast<std::uint8_t>(ticks % RestValueTicks), TimeExtensionCode,
            static_cast<std::uint8_t>(ticks / RestValueTicks)};
}

// CKF ticks in a bar of numerator / denominator: 384 / denominator x numerator, cut toward zero;
// 0 for a denominator of 0.
constexpr std::uint32_t CkfBarTicks(std::uint32_t numerator, std::uint32_t denominator) {
    return denominator == 0 ? 0 : static_cast<std::uint32_t>(CkfTicksPerWhole) / denominator * numerator;
}

// Calls visit with each whole event of a pattern's bytes, from its start; a trailing piece
// shorter than an event is left out.
template <typename Visit> void ForEachPatternEvent(std::span<const std::uint8_t> bytes, Visit visit) {
    for (std::size_t at = 0; at + PatternEventSize <= bytes.size(); at += PatternEventSize)
        visit(PatternEvent{bytes[at], bytes[at + 1], bytes[at + 2]});
}

} // namespace vorelin
