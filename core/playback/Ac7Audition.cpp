/*
 * Builds the player's stream for one element of a parsed AC7 file, or for a single part of it.
 * Each part first adds its mixer setup and then its notes to one list at absolute ticks; the list
 * is then sorted by time and written out as delays. The image and report are only read, and
 * nothing is played here.
 */
#include "playback/Ac7Audition.h"

#include "ac7/Ac7Events.h"
#include "workspace/MidiBytes.h"

#include <algorithm>
#include <vector>

namespace vorelin {

namespace {

constexpr std::uint8_t DrumChannel = 9;
constexpr int MelodicChannelBase = 8; // part 2 on channel 10 (0-based), part 7 on 15
constexpr std::uint8_t AuditionVolume = 100;
constexpr std::uint16_t DefaultBpm = 120;

std::uint8_t ChannelOf(int part) {
    return IsAc7DrumPart(part) ? DrumChannel : static_cast<std::uint8_t>(MelodicChannelBase + part);
}

// A volume of 0 is sent as 100, but the mixer record keeps its 0. Values above 127 are cut to 127,
// because a MIDI data byte has only seven bits.
void AddSetup(std::vector<SectionEntry>& list, const Ac7MixerRecord& mixer, std::uint8_t channel) {
    const auto controller = static_cast<std::uint8_t>(Status::Controller | channel);
    const std::uint8_t volume = mixer[Ac7Mixer::Volume] == 0 ? AuditionVolume : mixer[Ac7Mixer::Volume];
    const auto midi = [](std::uint8_t value) { return static_cast<std::uint8_t>(std::min<int>(value, 127)); };
    list.push_back(
        {0, static_cast<std::uint8_t>(Status::ProgramChange | channel), midi(mixer[Ac7Mixer::Program]), 0});
    list.push_back({0, controller, Cc::Volume, midi(volume)});
    list.push_back({0, controller, Cc::Pan, midi(mixer[Ac7Mixer::Pan])});
    list.push_back({0, controller, Cc::Reverb, midi(mixer[Ac7Mixer::Reverb])});
    list.push_back({0, controller, Cc::Chorus, midi(mixer[Ac7Mixer::Chorus])});
}

// Time advances for every event up to the end code, notes or not, so a note after a rest keeps its
// place. Once the end code is met, the flag makes the rest of the walk do nothing.
void AddNotes(std::vector<SectionEntry>& list, std::span<const std::uint8_t> events, std::uint8_t channel) {
    std::uint64_t time = 0;
    bool ended = false;
    ForEachAc7Event(events, [&](const Ac7Event& event) {
        if (ended)
            return;
        time += Ac7EventTicks(event);
        ended = event.Code == Ac7Format::EndCode;
        if (!IsAc7Note(event.Code))
            return;
        const std::uint8_t kind = event.Value > 0 ? Status::NoteOn : Status::NoteOff;
        list.push_back({static_cast<std::uint32_t>(time), static_cast<std::uint8_t>(kind | channel),
                        event.Code, static_cast<std::uint8_t>(std::min<int>(event.Value, 127))});
    });
}

} // namespace

// A negative part takes all parts. An element outside the report gives an empty stream that still
// carries its resolution and tempo.
PlayableStream Ac7ElementPlay(const Ac7Image& image, const Ac7Report& report, int e, int part) {
    PlayableStream play;
    play.Ppqn = static_cast<std::uint16_t>(CkfTicksPerQuarter);
    play.Bpm = report.Tempo == 0 ? DefaultBpm : report.Tempo;
    if (e < 0 || static_cast<std::size_t>(e) >= report.Elements.size())
        return play;
    std::vector<SectionEntry> list;
    const auto& tracks = report.Elements[static_cast<std::size_t>(e)].Tracks;
    for (int p = 0; p < Ac7Parts; ++p) {
        if (part >= 0 && p != part)
            continue;
        // Mixer records lie in one flat list, Ac7Parts to an element. A part without a record gets
        // no setup, but its notes are still added.
        const std::size_t record = static_cast<std::size_t>(Ac7Parts * e + p);
        if (record < image.Mixer.size())
            AddSetup(list, image.Mixer[record], ChannelOf(p));
        for (const Ac7TrackReport& track : tracks) {
            if (track.Part != p || !track.Decoded ||
                (track.Indicator & Ac7Format::FlagMask) == Ac7Format::MinorOnlyFlag)
                continue;
            // Tracks outside the drum list begin with StarterSize bytes that must not be read as
            // events.
            const auto& bytes = track.InDrum ? image.DrumTracks[track.Index] : image.OtherTracks[track.Index];
            AddNotes(list, std::span(bytes).subspan(track.InDrum ? 0 : Ac7Format::StarterSize), ChannelOf(p));
        }
    }
    // The sort must be stable: at time 0 a part's setup has to stay ahead of its first notes.
    std::stable_sort(list.begin(), list.end(),
                     [](const SectionEntry& a, const SectionEntry& b) { return a.Time < b.Time; });
    // Times 0, 48, 48, 120 become delays 0, 48, 0, 72; the sorted order keeps the unsigned
    // subtraction from wrapping.
    std::uint32_t previous = 0;
    for (const SectionEntry& entry : list) {
        WriteTimedEvent(play.Stream, {entry.Time - previous, entry.Status, entry.Data1, entry.Data2, 0});
        previous = entry.Time;
    }
    return play;
}

} // namespace vorelin
