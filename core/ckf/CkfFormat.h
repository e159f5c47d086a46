#pragma once
// Where things are in a CKF file: the writer and the reader both go by this one layout.
#include "workspace/Workspace.h"

#include <cstddef>
#include <cstdint>

namespace vorelin {

constexpr std::size_t CkfHeaderSize = 64;
constexpr std::size_t CkfTableSize = 540;
constexpr std::size_t CkfPatternDataOffset = CkfHeaderSize + CkfTableSize;
static_assert(MaxCkfPatternBytes == 0xFFFF - CkfTableSize, "the body size is a 16-bit field");

namespace CkfFormat {

// Header.
inline constexpr char Magic[] = "CASIO Music Lib";
constexpr std::size_t MagicSize = sizeof Magic - 1;
constexpr std::size_t HeaderBodySizeAt = 18; // big-endian, high byte first
struct FixedByte {
    std::size_t Offset;
    std::uint8_t Value;
};
constexpr FixedByte HeaderFixedBytes[] = {{20, 0x11}, {21, 2}, {22, 0}, {23, 0x0B}, {27, 5}};

// Section table; offsets are counted from its start.
constexpr std::size_t TableBodySizeAt = 0; // little-endian
constexpr std::size_t StyleNameAt = 2;
constexpr std::size_t StyleNameSize = 8;
constexpr std::size_t TempoAt = 10;
constexpr std::size_t TimeSignatureAt = 11;
constexpr std::size_t TableZeroAt = 12; // six zero bytes
constexpr std::size_t TableZeroSize = 6;
constexpr std::size_t SectionBlocksAt = 18;
constexpr std::size_t SectionBlockSize = 52;
constexpr std::size_t BlockSettingsAt = 2; // the five parts' settings, 8 bytes each
constexpr std::size_t PartSettingSize = 8;
constexpr std::size_t BlockOffsetsAt = 42; // the five parts' pattern offsets, little-endian
constexpr std::size_t TableEndMarkAt = 538;
constexpr std::uint8_t TableEndMark = 0xFF; // twice

} // namespace CkfFormat
} // namespace vorelin
