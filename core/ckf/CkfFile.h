#pragma once
// "Save CKF" as the front ends do it: the image the writer builds, checked by the reader before
// anything is written, so that no file the checker faults is ever saved.
#include "platform/UiServices.h"
#include "workspace/Workspace.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorelin {

struct CkfFileResult {
    std::vector<std::uint8_t> Bytes;   // empty when refused
    std::string Refusal;               // why nothing may be written (Windows-1252); empty when good
    std::vector<std::string> Problems; // what the checker found, when that is the reason
    // The refusal only repeats the message the build showed already (the patterns do not fit).
    bool Shown = false;

    bool Ok() const { return Refusal.empty(); }
};

// The checked file of the CKF being built (BuildCkfImage, then ReadCkf): refused when nothing can
// be built (no style loaded, patterns too large for the file, after the build's message) and
// when the checker finds a problem in the image. The workspace changes as BuildCkfImage changes it.
CkfFileResult CkfFileOf(Workspace& ws, UiServices& ui);

} // namespace vorelin
