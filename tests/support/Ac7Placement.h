#pragma once
// Where the AC7 conversion of a loaded style put each note, against where the note sounds in the
// style: the note-ons of each track matched in order with those of its source channel. The tests
// and the timing figures (bench/Ac7Figures.cpp) measure the conversion with it.
#include "convert/Ac7Conversion.h"
#include "workspace/MidiBytes.h"
#include "workspace/Workspace.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorelin::testing {

constexpr double Ac7TicksPerQuarter = 96.0;

struct PlacedNote {
    double Exact = 0;           // where it sounds, in AC7 ticks from the element's start
    std::uint32_t Placed = 0;   // where the track has it
    bool AheadOfMarker = false; // held by the section before, on this section's first tick
    bool AtNextStart = false;   // on the next section's first tick, ahead of its marker
};

struct TrackPlacement {
    int Element = 0;
    int Part = 0;
    std::vector<PlacedNote> Notes;
    bool Matched = true; // false when the track holds more notes than its source has
};

namespace placement {

struct Candidate {
    double Exact;
    bool AheadOfMarker;
    bool AtNextStart;
};

inline bool IsOwnNoteOn(const TimedEvent& event, int c) {
    return (event.Status & Status::KindMask) == Status::NoteOn && (event.Status & Status::ChannelMask) == c &&
           event.Data1 <= MaxMidiData && event.Data2 > 0 && event.Data2 <= MaxMidiData;
}

// The note-ons of section s and channel c that could be placed in its element, in track order:
// first those the section before holds on s's first tick, then s's own.
inline std::vector<Candidate> CandidatesOf(const Workspace& ws, int s, int c) {
    std::vector<Candidate> out;
    const std::uint32_t start = ws.SectionStarts[s];
    const bool hasNext = s + 1 <= ws.SectionCount && s + 1 < MaxStyleSections;
    const auto read = [&](int section, bool ahead) {
        if (!ws.ChannelStreams[section][c])
            return;
        const MemoryStream& stream = *ws.ChannelStreams[section][c];
        TimedEvent event;
        for (std::size_t at = 0; ReadTimedEventAt(stream, at, event); at += TimedEventSize) {
            if (!IsOwnNoteOn(event, c) || (ahead && event.Time < start))
                continue;
            const double exact =
                event.Time >= start ? (event.Time - start) * Ac7TicksPerQuarter / ws.Ppqn : 0.0;
            out.push_back({exact, ahead, !ahead && hasNext && event.Time >= ws.SectionStarts[s + 1]});
        }
    };
    if (s >= 1)
        read(s - 1, true);
    read(s, false);
    return out;
}

// The candidates matched to the placed note-ons from the first one at from; the summed distance.
inline double Match(const std::vector<Candidate>& candidates, std::size_t from,
                    const std::vector<std::uint32_t>& placed, std::vector<PlacedNote>& notes) {
    notes.clear();
    double distance = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Candidate& candidate = candidates[from + i];
        notes.push_back({candidate.Exact, placed[i], candidate.AheadOfMarker, candidate.AtNextStart});
        distance += std::abs(placed[i] - candidate.Exact);
    }
    return distance;
}

} // namespace placement

// Every track of a style's conversion with its notes matched. The notes the section before holds
// on the element's first tick are either placed first or not at all, and the notes the element
// leaves out come last: of the two ways to match, the nearer is taken.
inline std::vector<TrackPlacement> PlacementsOf(const Workspace& ws, const Ac7Conversion& conversion) {
    std::vector<TrackPlacement> out;
    std::vector<std::size_t> nextTrack(conversion.Plan.Elements.size(), 0);
    for (const Ac7TrackSource& source : conversion.Sources) {
        const auto e = static_cast<std::size_t>(source.Element);
        const Ac7TrackPlan& track = conversion.Plan.Elements[e].Tracks[nextTrack[e]++];
        std::vector<std::uint32_t> placed;
        for (const Ac7TimedEvent& event : track.Events)
            if (event.Code <= MaxMidiData && event.Value > 0)
                placed.push_back(event.Tick);
        const auto candidates = placement::CandidatesOf(ws, source.Section, source.Channel);
        std::size_t ahead = 0;
        while (ahead < candidates.size() && candidates[ahead].AheadOfMarker)
            ++ahead;
        TrackPlacement result{source.Element, source.Part, {}, false};
        double best = -1;
        for (const std::size_t from : {ahead, std::size_t{0}}) {
            if (from + placed.size() > candidates.size())
                continue;
            std::vector<PlacedNote> notes;
            const double distance = placement::Match(candidates, from, placed, notes);
            if (best < 0 || distance < best) {
                best = distance;
                result.Notes = std::move(notes);
                result.Matched = true;
            }
        }
        out.push_back(std::move(result));
    }
    return out;
}

} // namespace vorelin::testing
