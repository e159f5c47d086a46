#pragma once
// The style track: every event of the one track into the workspace tables, the event listing
// and the section list.
#include "platform/UiServices.h"
#include "style/ByteReader.h"
#include "style/TrackEvent.h" // ReadVarLen
#include "workspace/Workspace.h"

#include <cstdint>

namespace vorelin {

// Reads from the file's position (just behind the track chunk header) up to the end-of-track
// event, an unrecognised status byte or the end of the file, and leaves the position behind
// the last byte consumed. False when it could not read the track to its end-of-track event and
// showed "Error llegint fitxer".
bool ReadStyleTrack(Workspace& ws, UiServices& ui, ByteReader& file);

// Length of a span of ticks in bars, to the nearest whole bar with halves to even.
std::uint32_t RoundedBars(std::uint32_t ticks, std::uint32_t barLength);

} // namespace vorelin
