#pragma once
// An AC7 rhythm as the file holds it: the atom lists in their order, the mixer records and the
// stored tracks, byte for byte. The loader fills it from a file, the converters build it, and the
// writer lays it out again, so what the program does not interpret passes through unchanged.
#include "ac7/Ac7Format.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vorelin {

struct Ac7Atom {
    std::uint8_t Type = 0;
    std::vector<std::uint8_t> Payload; // at most 255 bytes

    bool operator==(const Ac7Atom&) const = default;
};

// One element record: its atoms up to the closing FF 00, which is not kept.
struct Ac7Element {
    std::vector<Ac7Atom> Atoms;

    bool operator==(const Ac7Element&) const = default;
};

// Program, bank, volume, pan, reverb send, chorus send.
using Ac7MixerRecord = std::array<std::uint8_t, Ac7Format::MixerRecordSize>;
namespace Ac7Mixer {
constexpr std::size_t Program = 0;
constexpr std::size_t Bank = 1;
constexpr std::size_t Volume = 2;
constexpr std::size_t Pan = 3;
constexpr std::size_t Reverb = 4;
constexpr std::size_t Chorus = 5;
} // namespace Ac7Mixer

struct Ac7Image {
    std::vector<Ac7Atom> CommonAtoms; // up to the closing FF 00
    std::vector<Ac7Element> Elements;
    std::vector<Ac7MixerRecord> Mixer;
    std::vector<std::vector<std::uint8_t>> DrumTracks;  // events
    std::vector<std::vector<std::uint8_t>> OtherTracks; // a 3-byte starter, then events

    bool operator==(const Ac7Image&) const = default;
};

} // namespace vorelin
