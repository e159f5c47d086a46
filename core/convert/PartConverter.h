#pragma once
// One style channel of one style section into one CKF pattern.
#include "platform/UiServices.h"
#include "workspace/Workspace.h"

#include <cstdint>

namespace vorelin {

// Converts ChannelStreams[s][c] into PatternStreams[j][p], sets PatternBars[j] and
// PatternSettings[j][p], and rewrites the conversion log. Does nothing before a style is loaded.
void ConvertPart(Workspace& ws, UiServices& ui, int s, int c, int j, int p);

// Replaces PatternStreams[j][p] by a rest of the given number of bars and an end event.
void FillEmptyPattern(Workspace& ws, int j, int p, std::uint16_t bars);

} // namespace vorelin
