#pragma once
// The part table behind the track: which channel plays which accompaniment part.
#include "platform/UiServices.h"
#include "style/ByteReader.h"
#include "workspace/Workspace.h"

#include <cstdint>

namespace vorelin {

std::uint32_t BigEndian32(const std::uint8_t* bytes);

// Reads the CASM chunk from the file's position, fills StyleParts and PartNames of every
// section its groups name, and classifies each filled part. Rewrites the load log. False when
// there is no CASM chunk and it showed "CASM section not found!".
bool ReadCasm(Workspace& ws, UiServices& ui, ByteReader& file);

// Derives the CKF table and break codes (and the bank or tone) of channel c in section s
// from its part-table entry.
void ClassifyPart(Workspace& ws, int s, int c);

} // namespace vorelin
