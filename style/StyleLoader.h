#pragma once
// The Load command from the workspace reset on (the file dialog belongs to the window).
#include "platform/UiServices.h"
#include "workspace/Workspace.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorelin {

// Resets the workspace, reads the style file at path and fills the workspace and the main
// window's lists. Throws FileError when the file cannot be read; the workspace then stays reset.
void LoadStyle(Workspace& ws, UiServices& ui, const std::string& path);

// The reading steps of the Load command on a file image already in memory: header, track,
// part table, section list and the channel list of the fourth section. The caller has reset.
void ReadStyle(Workspace& ws, UiServices& ui, const std::vector<std::uint8_t>& file);

} // namespace vorelin
