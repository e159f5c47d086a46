#pragma once
// The parts of one AC7 element taken from one style section (internal to the AC7 conversion).
#include "convert/Ac7Conversion.h"

#include <array>

namespace vorelin {

enum class Ac7ElementKind { Intro, Variation, Fill, Ending, Hidden };

// Fills element e's tracks and mixer records from style section s. Warns, on the section's first
// use, of its channels with notes that no part takes.
void FillElementFromStyle(const Workspace& ws, int s, int e, Ac7ElementKind kind,
                          const std::array<StyleTone, MidiChannels>& tones, const Ac7ConvertOptions& options,
                          bool firstUse, Ac7ElementPlan& element, Ac7Conversion& result);

// The starter of a melodic track: chord table, break point, inversion, retrigger, lowest note.
std::array<std::uint8_t, 3> Ac7Starter(const ttrack& entry, int part, Ac7ElementKind kind);

} // namespace vorelin
