#pragma once
// Building an AC7 image from what a conversion chose: per element its bars and tracks, per part
// its mixer record. The atoms and effect settings are those every real file of the generation
// carries, so that the file looks to the keyboard like one it wrote itself.
#include "ac7/Ac7Format.h"
#include "ac7/Ac7Image.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorelin {

// One note or control at its time from the element's start, in ticks at 96 per quarter.
struct Ac7TimedEvent {
    std::uint32_t Tick = 0;
    std::uint8_t Code = 0;
    std::uint8_t Value = 0;
};

struct Ac7TrackPlan {
    int Part = 0;
    std::uint8_t Flags = 0;                                     // MajorOnlyFlag, MinorOnlyFlag or none
    std::array<std::uint8_t, Ac7Format::StarterSize> Starter{}; // parts 2..7
    std::vector<Ac7TimedEvent> Events;                          // in time order, all before the element's end
};

struct Ac7ElementPlan {
    std::uint8_t Bars = 1;
    std::vector<Ac7TrackPlan> Tracks; // any order; a part without a track gets an empty one
    std::array<Ac7MixerRecord, Ac7Parts> Mixer{};
};

struct Ac7RhythmPlan {
    Ac7Generation Generation = Ac7Generation::Twelve;
    std::string Name; // UTF-8, as a file name; the file holds it as Ac7NameBytes gives it
    std::uint8_t Tempo = 120;
    std::uint8_t TimeSigNum = 4;
    std::uint8_t TimeSigDen = 4;
    std::vector<Ac7ElementPlan> Elements; // as many as the generation has
};

// Ticks per element bar of a time signature, at 96 per quarter.
std::uint32_t Ac7BarTicks(std::uint32_t numerator, std::uint32_t denominator);

// The events of one track lasting exactly length ticks: jumps for gaps above 255 ticks, the end
// event last. A track without events is the empty form, opened by E5 when editable.
std::vector<std::uint8_t> EncodeAc7Events(const std::vector<Ac7TimedEvent>& events, std::uint32_t length,
                                          bool editable);

// The mixer record of a part that has nothing to play: piano, or the standard kit for drums.
Ac7MixerRecord DefaultAc7Mixer(int part);

// The 12 name bytes of the file: printable ASCII, blank-padded, which every keyboard shows. A
// letter with a diacritic becomes its plain letter (e acute e, sharp s ss, the ligature AE AE),
// any other character one '_'; a byte that is no UTF-8 is read as Windows-1252.
std::vector<std::uint8_t> Ac7NameBytes(std::string_view name);

Ac7Image BuildAc7Image(const Ac7RhythmPlan& plan);

} // namespace vorelin
