#pragma once
// A style's control events in AC7: which have an AC7 event and with what value, what has no place
// and is warned of once per kind, and how a file that would pass the keyboards' 64 KB gives up
// its controls.
#include "convert/Ac7Conversion.h"
#include "style/SectionControls.h"

#include <cstdint>

namespace vorelin {

// The kinds a track counts in Ac7TrackSource::Uncarried: a controller by its number, and these.
namespace Uncarried {
constexpr std::uint16_t ChannelPressure = 128;
constexpr std::uint16_t KeyPressure = 129;
constexpr std::uint16_t ParameterData = 130;
} // namespace Uncarried

// What one control event becomes: an AC7 event, or a kind that AC7 cannot carry. Kept says
// neither: a part setting on the element's first tick, which the mixer record holds.
struct Ac7ControlChoice {
    bool Carried = false;
    bool Kept = false;
    std::uint8_t Code = 0;
    std::uint8_t Value = 0;
    std::uint16_t Kind = 0; // when neither carried nor kept
};

// atStart: the event falls on the element's first tick.
Ac7ControlChoice Ac7ControlFor(const ControlEvent& event, Ac7Generation generation, bool atStart);

// The event that sets the bend range in semitones.
Ac7TimedEvent Ac7BendRangeEvent(std::uint32_t tick, int semitones);

// Whether an event code is one of the controls Ac7ControlFor writes.
bool IsAc7ControlCode(std::uint8_t code);

// One warning per kind of control that had no place, naming each section and part with its count;
// a section that two elements take counts once.
void WarnUncarriedControls(const Workspace& ws, Ac7Conversion& result);

// When the file the plan gives would pass MaxAc7FileSize, leaves out the controls of the last
// element that has any, then of the one before it, until the file fits (the notes always stay),
// and warns of what went.
void FitControlsToFileLimit(Ac7Conversion& result);

} // namespace vorelin
