#pragma once
// The workspace keeps the handle of the output a play has open; the MIDI output service gives it.
#include <cstdint>

namespace vorelin {

// Names an output that the service has opened. Every open that succeeds gives a new handle, never
// NoMidiHandle and never one given before in the run, so a handle that was closed stays closed:
// a play that finds its output closed under it (by a second play) can tell.
using MidiHandle = std::uint32_t;
constexpr MidiHandle NoMidiHandle = 0;

} // namespace vorelin
