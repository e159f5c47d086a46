#pragma once
// The events of an AC7 track: three bytes each (delta, code, value), notes with a velocity, jumps
// of delta + 256 x value ticks, and an end event that is the track's last.
#include "ac7/Ac7Format.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorelin {

struct Ac7Event {
    std::uint8_t Delta = 0;
    std::uint8_t Code = 0;
    std::uint8_t Value = 0;
};

constexpr bool IsAc7Note(std::uint8_t code) {
    return code <= Ac7Format::MaxNoteCode;
}

// The ticks an event moves the track's time on: its delta, and 256 x value more for a jump.
constexpr std::uint64_t Ac7EventTicks(const Ac7Event& event) {
    return event.Delta +
           (event.Code == Ac7Format::JumpCode ? std::uint64_t{Ac7Format::JumpUnit} * event.Value : 0);
}

// Calls visit with each whole event; a trailing piece shorter than an event is left out.
template <typename Visit> void ForEachAc7Event(std::span<const std::uint8_t> bytes, Visit visit) {
    for (std::size_t at = 0; at + Ac7Format::EventSize <= bytes.size(); at += Ac7Format::EventSize)
        visit(Ac7Event{bytes[at], bytes[at + 1], bytes[at + 2]});
}

// What one track's events say.
struct Ac7EventScan {
    std::size_t Events = 0;
    std::size_t Notes = 0;     // velocity above 0
    std::size_t LoudNotes = 0; // velocity above 127
    std::uint64_t Ticks = 0;   // time reached by the end event, or by the last event without one
    std::size_t EndEvents = 0;
    bool EndIsLast = false;        // the last event is the end event, with value 0
    bool Editable = false;         // E5 first
    bool Empty = false;            // [E5], 80 FF 04, the end event with delta 0 and value 0
    std::size_t LateEditMarks = 0; // E5 after the first event
    std::size_t ForbiddenCodes = 0;
    std::size_t UnknownCodes = 0;
    std::uint8_t FirstUnknownCode = 0;
    std::size_t Leftover = 0; // bytes after the last whole event
};

Ac7EventScan ScanAc7Events(std::span<const std::uint8_t> events);

} // namespace vorelin
