#pragma once
// Laying an AC7 image out as a file: a 28-byte header, then the Elements, MIXR, DRUM and OTHR
// segments packed in that order, as every real file has them.
#include "ac7/Ac7Image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorelin {

// The file's bytes; nothing, with the reason in why, when a size or count does not fit its field.
std::optional<std::vector<std::uint8_t>> SerializeAc7(const Ac7Image& image, std::string& why);

enum class Ac7Lengths {
    AsRead, // tracks may be shorter or longer than their element, as in some real files
    Exact,  // every track lasts exactly its element: what the converters make
};

struct Ac7FileResult {
    std::vector<std::uint8_t> Bytes;   // empty when refused
    std::string Refusal;               // why nothing may be written; empty when the file is good
    std::vector<std::string> Problems; // what the checker found, when that is the reason
    std::vector<std::string> Warnings; // what differs from the input a file was written back from, and why

    bool Ok() const { return Refusal.empty(); }
};

// The file an image gives, checked with the reader before anything is written: refused when the
// checker finds a problem, when a track's length differs from its element's (for Exact), or when
// the file would be larger than MaxAc7FileSize.
Ac7FileResult BuildAc7File(const Ac7Image& image, Ac7Lengths lengths);

// An AC7 file written back as it is: the input's own bytes, so that what the program does not
// interpret, and the layout, pass through unchanged. The one exception are the further tracks of a
// part marked FE FF: they are written FF FF, in place, and Warnings says so. Refused, with the
// checker's problems, when the checker finds any in the input, and when keyboards could not load it.
Ac7FileResult WriteBackAc7File(std::span<const std::uint8_t> file);

} // namespace vorelin
