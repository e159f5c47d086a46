#pragma once
// The parts of one AC7 element taken from one style section, and what the conversion of a CKF
// file shares with it (internal to the AC7 conversion).
#include "convert/Ac7Conversion.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorelin {

enum class Ac7ElementKind { Intro, Variation, Fill, Ending, Hidden };

// Fills element e's tracks and mixer records from style section s. Warns, on the section's first
// use, of its channels with notes that no part takes.
void FillElementFromStyle(const Workspace& ws, int s, int e, Ac7ElementKind kind, const StyleToneTable& tones,
                          const Ac7ConvertOptions& options, bool firstUse, Ac7ElementPlan& element,
                          Ac7Conversion& result);

// How a drum part's notes end in the file, as the real files of each generation end them: the
// drum tracks of the 12-element files have no note-offs (2,006 of the 2,290 with notes), those of
// the 6-element files mostly end each note one tick after it starts (42 % of their drum note-offs;
// the next most common length, 9 ticks, 9 %). Measured by bench/Ac7Figures.cpp.
enum class Ac7DrumNoteEnd { None, OneTick };
Ac7DrumNoteEnd Ac7DrumNoteEndOf(Ac7Generation generation);

// The notes of one track as both conversions place them, and a style's controls, given in time
// order: a note-on at or after the element's end is left out (counted as dropped). In a melodic
// part a note-off ends only a note that sounds, no later than the end, and Finish releases at the
// end what still sounds. A drum part's notes end as the generation's drum tracks do, whatever the
// source's note-offs say.
class Ac7TrackNotes {
public:
    Ac7TrackNotes(Ac7TrackPlan& track, Ac7TrackSource& source, std::uint32_t length, Ac7DrumNoteEnd drumEnd)
        : m_track(track), m_source(source), m_length(length), m_drumEnd(drumEnd) {}
    // A note-on, or a note-off for a velocity of 0, at tick in the element.
    void Add(std::uint64_t tick, std::uint8_t key, std::uint8_t velocity);
    // A control event, given in time order among the controls; one at or after the end goes.
    // Finish thins them (MergeControls) and places them among the notes.
    void AddControl(const Ac7TimedEvent& control);
    void Finish();

private:
    void AddDrum(std::uint64_t tick, std::uint8_t key, std::uint8_t velocity);
    // Writes the drum note-offs due at or before tick.
    void EndDrumsUpTo(std::uint64_t tick);
    void MergeControls();

    static constexpr int Keys = 128;
    Ac7TrackPlan& m_track;
    Ac7TrackSource& m_source;
    std::uint32_t m_length;
    Ac7DrumNoteEnd m_drumEnd;
    int m_sounding[Keys] = {};
    std::vector<Ac7TimedEvent> m_drumEnds; // due in time order, from m_nextDrumEnd on
    std::size_t m_nextDrumEnd = 0;
    std::vector<Ac7TimedEvent> m_controls; // in time order
};

// The starter of a melodic track: chord table, break point, inversion, retrigger, lowest note.
std::array<std::uint8_t, 3> Ac7Starter(const ttrack& entry, int part, Ac7ElementKind kind);

} // namespace vorelin
