#pragma once
// Reading an AC7 file into its image, keeping every atom, mixer record and track byte for byte,
// so that laying the image out again gives the file back when it is packed as the writer packs it
// (writing a file back as it is: WriteBackAc7File).
#include "ac7/Ac7Image.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorelin {

// An image in which the checker (ReadAc7) finds any problem is refused: its problems are returned
// and image is left as it was. Otherwise the result is empty and image holds the file.
std::vector<std::string> LoadAc7(std::span<const std::uint8_t> file, Ac7Image& image);

} // namespace vorelin
