#pragma once
// Where a keyboard keeps user rhythms, and what may be sent there: the one check that every front
// end runs before anything goes to a keyboard, so that all refuse the same files with the same words.
#include "transfer/TransferMessages.h"

#include <cstdint>
#include <span>
#include <string>

namespace vorelin {

// User rhythms 294 to 343 are parameter sets 0 to 49 of category 30, memory 1.
constexpr int FirstUserRhythm = 294;
constexpr int LastUserRhythm = 343;
constexpr std::uint8_t UserRhythmCategory = 30;
constexpr std::uint8_t UserRhythmMemory = 1;

constexpr bool IsUserRhythm(int rhythm) {
    return rhythm >= FirstUserRhythm && rhythm <= LastUserRhythm;
}
// The parameter set of a user rhythm (IsUserRhythm).
constexpr SetAddress UserRhythmAddress(int rhythm) {
    return {UserRhythmCategory, UserRhythmMemory, static_cast<std::uint16_t>(rhythm - FirstUserRhythm)};
}

enum class TransferRefusal {
    None,
    NoSuchRhythm,    // not one of 294..343
    TooLarge,        // over 65,535 bytes
    NotAc7,          // no AC7 file at all
    OtherGeneration, // an AC7 file of 6 elements
    Damaged,         // an AC7 file of 12 elements that the reader finds faults in
};

struct TransferCheck {
    TransferRefusal Refusal = TransferRefusal::None;
    std::string Text; // why nothing is sent, one sentence; empty when it may be

    bool Ok() const { return Refusal == TransferRefusal::None; }
};

// Whether rhythm is a user rhythm that can be read or written.
TransferCheck CheckUserRhythm(int rhythm);
// Whether file may be sent to user rhythm: a valid AC7 file of 12 elements, at most 65,535 bytes.
TransferCheck CheckUpload(std::span<const std::uint8_t> file, int rhythm);

} // namespace vorelin
