#pragma once
// Reads a CKF file image back: what its header, section table and patterns hold, and every
// fault found in them. The program writes CKF files; this is how a written file is checked.
#include "workspace/Workspace.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorelin {

// One part of one CKF section: its settings from the section block and its decoded pattern.
struct CkfPartReport {
    PartSetting Setting;
    std::uint16_t Offset = 0; // from the section block, counted from the pattern data
    // Bytes from this offset to the next pattern's (the file end for the last one); only its own
    // events and filler when the offsets give no usable end (this offset is wrong, or the next
    // one lies before it or past the file).
    std::size_t Size = 0;
    std::vector<PatternEvent> Events; // every whole event in those bytes, the filler included
    std::size_t Notes = 0;            // note events up to the end event with a velocity above 0
    std::uint64_t LengthTicks = 0;    // position reached by the end event (by the last event without one)
    bool HasEndEvent = false;
};

struct CkfSectionReport {
    std::uint16_t Bars = 0;
    std::array<CkfPartReport, CkfParts> Parts{};
};

struct CkfReport {
    std::size_t FileSize = 0;
    bool HasHeader = false;           // the file holds the whole header
    bool HasTable = false;            // ... and the whole section table; the fields below are read from it
    std::uint16_t HeaderBodySize = 0; // big-endian copy in the header
    std::uint16_t TableBodySize = 0;  // little-endian copy at the start of the table
    std::string StyleName;            // Windows-1252, up to the first zero byte
    std::uint8_t Tempo = 0;
    std::uint8_t TimeSignatureByte = 0;
    std::uint32_t TimeSigNum = 0;
    std::uint32_t TimeSigDen = 0;
    std::array<CkfSectionReport, CkfSections> Sections{};
    // One readable line per fault, in file order, e.g.
    // "Main A / BASS: pattern length 1152 ticks, its 2 bars need 768". Empty for a valid file.
    std::vector<std::string> Problems;

    bool Valid() const { return Problems.empty(); }
};

// Decodes and checks a whole file image. Never reads outside the image, whatever it holds.
CkfReport ReadCkf(std::span<const std::uint8_t> file);

// Whether a file is taken as CKF: named .ckf (in any case), or beginning as a CKF file does.
bool IsCkfFile(std::string_view path, std::span<const std::uint8_t> bytes);

} // namespace vorelin
