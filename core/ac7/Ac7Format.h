#pragma once
// Where things are in an AC7 rhythm file: the reader, the loader and the writer all go by this
// one layout. Every number in the file is little-endian; time counts 96 ticks per quarter note.
#include <cstddef>
#include <cstdint>

namespace vorelin {

enum class Ac7Generation {
    Twelve, // the newer keyboards: 12 elements, 96 mixer records
    Six,    // the older AC7 keyboards: 6 elements, 48 mixer records
};

constexpr int Ac7Parts = 8;
constexpr int Ac7MaxElements = 12;
constexpr int Ac7PercussionPart = 0;
constexpr int Ac7DrumPart = 1;
constexpr int Ac7BassPart = 2;
constexpr int Ac7FirstChordPart = 3;

constexpr int Ac7ElementCount(Ac7Generation generation) {
    return generation == Ac7Generation::Twelve ? 12 : 6;
}

// Parts 0 and 1 keep their data in the DRUM segment and are never transposed.
constexpr bool IsAc7DrumPart(int part) {
    return part == Ac7PercussionPart || part == Ac7DrumPart;
}

// The keyboard refuses larger files; whether the limit is 65,535 or 65,536 bytes is not known,
// so the writer keeps to the smaller.
constexpr std::size_t MaxAc7FileSize = 0xFFFF;

namespace Ac7Format {

// Header: magic, file size, the four segment offsets from the file start, FF FF FF FF.
inline constexpr char Magic[] = "AC07";
// A file of the same ending that holds a CKF body behind a model header instead.
inline constexpr char CkfBodyMagic[] = "ACZF";
constexpr std::size_t MagicSize = 4;
constexpr std::size_t FileSizeAt = 4;
constexpr std::size_t ElementsOffsetAt = 8;
constexpr std::size_t MixerOffsetAt = 12;
constexpr std::size_t DrumOffsetAt = 16;
constexpr std::size_t OtherOffsetAt = 20;
constexpr std::size_t OffsetListEndAt = 24;
constexpr std::size_t HeaderSize = 28;
constexpr std::uint32_t OffsetListEnd = 0xFFFFFFFF;

// Elements segment: marker, 2-byte size, element count, offsets from the segment start, atoms.
constexpr std::uint32_t ElementsMarker = 0x07FFFFFF;
constexpr std::size_t ElementsSizeAt = 4;
constexpr std::size_t ElementCountAt = 6;
constexpr std::size_t ElementOffsetsAt = 7;

// Element record: "ELMT", 2-byte length, atoms.
inline constexpr char ElementTag[] = "ELMT";
constexpr std::size_t TagSize = 4;
constexpr std::size_t RecordLengthAt = 4;
constexpr std::size_t RecordAtomsAt = 6;

// Mixer, DRUM and OTHR segments: tag, 4-byte size, 2-byte count, 4-byte addresses from the file start.
inline constexpr char MixerTag[] = "MIXR";
inline constexpr char DrumTag[] = "DRUM";
inline constexpr char OtherTag[] = "OTHR";
constexpr std::size_t SegmentSizeAt = 4;
constexpr std::size_t SegmentCountAt = 8;
constexpr std::size_t SegmentAddressesAt = 10;
constexpr std::size_t AddressSize = 4;
constexpr std::size_t MixerRecordSize = 6;
constexpr std::size_t StarterSize = 3; // at the start of every OTHR track

// Atoms: type, payload length, payload. FF with no payload closes every list.
constexpr std::size_t AtomHeaderSize = 2;
constexpr std::uint8_t EndAtom = 0xFF;
namespace Atom {
constexpr std::uint8_t Name = 0x00;
constexpr std::uint8_t TimeSignature = 0x01;
constexpr std::uint8_t Tempo = 0x02;
constexpr std::uint8_t Bars = 0x06;
constexpr std::uint8_t TrackCount = 0x07;
constexpr std::uint8_t TrackData = 0x20;
constexpr std::uint8_t TrackMixer = 0x21;
constexpr std::uint8_t TrackParts = 0x22;
} // namespace Atom
constexpr std::size_t NameSize = 12;

// Track references in the element's 20 and 21 atoms.
constexpr std::uint16_t IndexFlag = 0x8000;
constexpr std::uint16_t IndexMask = 0x7FFF;
constexpr std::uint16_t FurtherTrack = 0xFFFF;        // bytes FF FF: what a writer puts
constexpr std::uint16_t FurtherTrackVariant = 0xFFFE; // bytes FE FF: what one model family writes

// Part indicator: the part's code in the low nibble, flags above it.
constexpr std::uint8_t PartCodes[8] = {0x0F, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
constexpr std::uint8_t PartCodeMask = 0x0F;
constexpr std::uint8_t FlagMask = 0xF0;
constexpr std::uint8_t MajorOnlyFlag = 0x80;
constexpr std::uint8_t MinorOnlyFlag = 0xA0;
constexpr std::uint8_t NoChordSyncFlag = 0x10;

// Events: delta, code, value.
constexpr std::size_t EventSize = 3;
constexpr std::uint8_t MaxNoteCode = 0x7F;
constexpr std::uint8_t JumpCode = 0xFF;
constexpr std::uint8_t EndCode = 0xFC;
constexpr std::uint8_t EditableCode = 0xE5;
constexpr std::uint8_t HighestNoteCode = 0xE6;
constexpr std::uint8_t ForbiddenCode = 0xA0; // makes the keyboard software fail
constexpr std::uint32_t JumpUnit = 256;      // a jump waits delta + 256 x value ticks
constexpr std::uint8_t EmptyJumpValue = 0x04;
constexpr std::uint8_t EmptyJumpDelta = 0x80; // 80 FF 04 in an empty track: "to the end"
// The control codes the sources document besides notes, jumps and the end.
constexpr std::uint8_t KnownCodes[] = {0x87, 0x8D, 0x8E, 0xA9, 0xB0, 0xB1, 0xB2, 0xB3, 0xB5, 0xB9, 0xBA, 0xBB,
                                       0xBC, 0xBD, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE9};

} // namespace Ac7Format

// The time-signature byte: 8 x numerator + log2(denominator). Only 2/4..8/4 and 2/8..16/8 exist.
constexpr bool IsAc7TimeSignature(std::uint32_t numerator, std::uint32_t denominator) {
    return (denominator == 4 && numerator >= 2 && numerator <= 8) ||
           (denominator == 8 && numerator >= 2 && numerator <= 16);
}
constexpr std::uint8_t Ac7TimeSignatureByte(std::uint32_t numerator, std::uint32_t denominator) {
    return static_cast<std::uint8_t>(8 * numerator + (denominator == 8 ? 3 : 2));
}

} // namespace vorelin
