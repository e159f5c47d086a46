#pragma once
// Styles of any size, generated in code for the tests and benchmarks of memory and time: a 4/4
// style whose track is about trackBytes long, its set-up sections and then one section, "Main A",
// full of notes, and a part table that gives its channels to CKF parts.
#include "demo/StyleBuilder.h"

#include <cstddef>

namespace vorelin::demo {

enum class GeneratedNotes {
    Spread,        // drums, bass and chords on their usual channels, each event with its status byte
    RhythmRunning, // channel 8 only, with running status: the most note records per track byte
    OneByteEvents, // a clock byte, then zeros: with its running status each zero is an event of its
                   // own, the most listing rows per track byte
    AllAtOnce      // as RhythmRunning, every note at the section's first tick: a play of no length
};

// The number of "Main A" in the section list, as info numbers the sections (from 1).
constexpr int GeneratedMainSection = 3;

Bytes GeneratedStyle(std::size_t trackBytes, GeneratedNotes notes);

} // namespace vorelin::demo
