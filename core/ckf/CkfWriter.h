#pragma once
// The "Save CKF" command's core: the file image of the CKF being built.
#include "ckf/CkfFormat.h"
#include "platform/UiServices.h"
#include "workspace/Workspace.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorelin {

// Builds the file image: raises 0 bar counts to 1, fills empty patterns with rests, and adds
// the layout lines to PlayLog. Returns nothing (after a message) when the patterns do not fit
// a CKF file, and nothing before any style has been loaded.
std::optional<std::vector<std::uint8_t>> BuildCkfImage(Workspace& ws, UiServices& ui);

// Replaces PatternStreams[j][p] by a rest of the given number of bars and an end event.
void FillEmptyPattern(Workspace& ws, int j, int p, std::uint16_t bars);

// The name the save dialog proposes for the style loaded from stylePath, or for the style
// loaded last: the style's full name followed by ".ckf".
std::string PresetCkfFileName(const std::string& stylePath);
std::string PresetCkfFileName(const Workspace& ws);

} // namespace vorelin
