#pragma once
// Reading a CKF file back into the workspace's CKF tables, so that a CKF file, one this program
// wrote or any other, can be auditioned and saved again as if it had just been converted.
#include "workspace/Workspace.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorelin {

// Loads a whole CKF file image. An image in which the CKF checker (ReadCkf) finds any problem is
// refused: its problems are returned and the workspace is left as it was. Otherwise the result is
// empty and the workspace holds the file:
// - the workspace is reset as a Load resets it, and holds no style: no style section, every
//   channel stream empty, the channel list showing section 0, the grid's part cells empty and
//   no part with a source;
// - PatternStreams, PatternBars and PatternSettings hold the file's fifty patterns, ten bar counts
//   and fifty part settings, byte for byte;
// - TempoBpm is the tempo byte; TimeSigNum and TimeSigDen come from the time-signature byte
//   (8 x numerator + the base-2 logarithm of the denominator), and so do TimeSignatureText and CkfTicksPerBar
//   (384 / denominator x numerator), as a style's time-signature event sets them.
// Ppqn, TicksPerBar and StyleFileName (the name a save gives the style) stay as they were.
// A save of the loaded workspace writes the same image again, but for the style name.
std::vector<std::string> LoadCkf(Workspace& ws, std::span<const std::uint8_t> image);

} // namespace vorelin
