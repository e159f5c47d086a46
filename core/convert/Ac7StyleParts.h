#pragma once
// The parts of one AC7 element taken from one style section, and what the conversion of a CKF
// file shares with it (internal to the AC7 conversion).
#include "convert/Ac7Conversion.h"

#include <array>
#include <cstdint>

namespace vorelin {

enum class Ac7ElementKind { Intro, Variation, Fill, Ending, Hidden };

// Fills element e's tracks and mixer records from style section s. Warns, on the section's first
// use, of its channels with notes that no part takes.
void FillElementFromStyle(const Workspace& ws, int s, int e, Ac7ElementKind kind,
                          const std::array<StyleTone, MidiChannels>& tones, const Ac7ConvertOptions& options,
                          bool firstUse, Ac7ElementPlan& element, Ac7Conversion& result);

// The notes of one track as both conversions place them: a note-on at or after the element's end
// is left out (counted as dropped), a note-off ends only a note that sounds and comes no later
// than the end, and Finish releases at the end what still sounds in a melodic part.
class Ac7TrackNotes {
public:
    Ac7TrackNotes(Ac7TrackPlan& track, Ac7TrackSource& source, std::uint32_t length)
        : m_track(track), m_source(source), m_length(length) {}
    // A note-on, or a note-off for a velocity of 0, at tick in the element.
    void Add(std::uint64_t tick, std::uint8_t key, std::uint8_t velocity);
    void Finish();

private:
    static constexpr int Keys = 128;
    Ac7TrackPlan& m_track;
    Ac7TrackSource& m_source;
    std::uint32_t m_length;
    int m_sounding[Keys] = {};
};

// The starter of a melodic track: chord table, break point, inversion, retrigger, lowest note.
std::array<std::uint8_t, 3> Ac7Starter(const ttrack& entry, int part, Ac7ElementKind kind);

} // namespace vorelin
