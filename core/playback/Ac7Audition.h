#pragma once
// Hearing an AC7 file: one element's parts together, or one part of it, as the keyboard plays
// them for a C major chord (the chord conversion is not applied; minor-only tracks stay silent).
#include "ac7/Ac7Image.h"
#include "ac7/Ac7Reader.h"
#include "playback/Audition.h"

namespace vorelin {

// Element e (0-based) of a valid file: for each part played (all for part -1) a setup block of
// program, volume, pan, reverb and chorus at time 0 and its notes at their times, ordered by time,
// as delays at 96 ticks per quarter and the file's tempo (120 when it has none). The drum parts
// play on MIDI channel 10, part p = 2..7 on channel 9 + p (counted from 1).
PlayableStream Ac7ElementPlay(const Ac7Image& image, const Ac7Report& report, int e, int part);

} // namespace vorelin
