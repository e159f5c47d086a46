#pragma once
// The Load command from the workspace reset on (the file dialog belongs to the window).
#include "platform/UiServices.h"
#include "workspace/Workspace.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorelin {

// What a load found beyond the workspace tables: the window shows the message boxes and carries
// on; a batch front end decides from this whether the file was a style at all.
struct LoadFindings {
    // The track was read to its end-of-track event: "Error llegint fitxer" was not shown.
    bool TrackComplete = false;
    // A CASM chunk followed the track: "CASM section not found!" was not shown.
    bool PartTableFound = false;
};

// Real styles are well under 100 KB; a file above this size cannot be one and is not read.
constexpr std::size_t MaxStyleFileBytes = 32 * 1024 * 1024;

// Reads the style file at path, resets the workspace and fills it and the main window's lists.
// Throws FileError when the file cannot be read, is not a regular file or is larger than
// MaxStyleFileBytes; the workspace is then left as it was.
LoadFindings LoadStyle(Workspace& ws, UiServices& ui, const std::string& path);

// The Load command on the image of the file at path, already read: resets the workspace, names the
// style after path and reads it as LoadStyle does.
LoadFindings LoadStyleImage(Workspace& ws, UiServices& ui, const std::string& path,
                            const std::vector<std::uint8_t>& file);

// The reading steps of the Load command on a file image already in memory: header, track,
// part table, section list and the channel list of the fourth section. The caller has reset.
LoadFindings ReadStyle(Workspace& ws, UiServices& ui, const std::vector<std::uint8_t>& file);

// The style's name: the file name without its directory and without its last extension. Folders
// end in '/', and on Windows in a backslash too, as the system's paths say.
std::string StyleNameOf(const std::string& path);

} // namespace vorelin
