#pragma once
// The keyboard's two encodings of 8-bit data inside System Exclusive messages: the bytes read as
// one stream of bits, lowest bit of the first byte first, sent 7 bits per MIDI byte; and the
// CRC-32 that guards a packet (zlib's: reflected polynomial EDB88320, all ones in and out).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorelin {

constexpr std::size_t BitsPerByte = 8;
constexpr std::size_t BitsPerMidiByte = 7;

// MIDI bytes that count 8-bit bytes take: 7 become 8, 33 become 38, 128 become 147.
constexpr std::size_t PackedSize(std::size_t count) {
    return (count * BitsPerByte + BitsPerMidiByte - 1) / BitsPerMidiByte;
}

// The MIDI bytes of data; the last one's unused high bits are 0.
std::vector<std::uint8_t> PackSevenBit(std::span<const std::uint8_t> data);

// The count 8-bit bytes that packed holds, appended to out. False, with out as it was, when packed
// is not exactly PackedSize(count) bytes, holds a byte above 7F, or leaves an unused bit set.
bool UnpackSevenBit(std::span<const std::uint8_t> packed, std::size_t count, std::vector<std::uint8_t>& out);

// CRC-32 of data, continuing from crc (0 to start): Crc32(b, Crc32(a)) == Crc32(a then b).
std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);

} // namespace vorelin
