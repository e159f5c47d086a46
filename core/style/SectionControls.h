#pragma once
// The control events of one channel in one style section: controllers, pitch bend and pressure,
// read again from the track bytes the load kept. The channel streams hold notes only, and the CKF
// conversion reads nothing else, so these are read here when a conversion asks for them.
#include "workspace/Workspace.h"

#include <cstdint>
#include <vector>

namespace vorelin {

enum class ControlKind : std::uint8_t {
    Controller,      // Number is the controller, Value its value; parameter selections are not listed
    PitchBend,       // Value is the 14-bit bend, 8192 the centre
    ChannelPressure, // Value is the pressure
    KeyPressure,     // Number is the key, Value the pressure
    BendRange,       // the bend range parameter's data entry: Value in semitones
    ParameterData,   // a data entry, increment or decrement of any other parameter, registered or not
};

struct ControlEvent {
    std::uint32_t Time = 0; // from the start of the track, in style ticks
    ControlKind Kind = ControlKind::Controller;
    std::uint8_t Number = 0;
    std::uint16_t Value = 0;
};

constexpr int NoBendRange = -1;

struct SectionControls {
    // Channel c's control events from the section's start up to the next section's start, in
    // track order: those the track holds ahead of the section's marker on its first tick too.
    std::vector<ControlEvent> Events;
    // The bend range in semitones that the track set on the channel before the section, when the
    // section bends before it sets a range of its own; NoBendRange otherwise.
    int BendRangeAtStart = NoBendRange;
};

// Reads from the track the load kept in ws.Listing, starting at the last checkpoint ahead of the
// section, so a section costs about its own share of the track, and a channel that the load
// counted no control event of there (ws.ControlCounts) nothing.
SectionControls ReadSectionControls(const Workspace& ws, int s, int c);

} // namespace vorelin
