/*
 * Converts 8-bit data to 7-bit MIDI bytes and back, and computes the CRC-32. Both conversions use
 * a small bit buffer in which new bits enter above the waiting ones and finished bytes leave from
 * the bottom, so the two must keep the same bit order. The checksum uses a table built at compile
 * time.
 */
#include "transfer/SevenBitPacking.h"

#include <array>

namespace vorelin {

namespace {

constexpr std::uint32_t SevenBits = 0x7F;
constexpr std::uint32_t EightBits = 0xFF;
constexpr std::uint32_t CrcPolynomial = 0xEDB88320; // 04C11DB7 with its bits reversed
constexpr std::uint32_t CrcAllOnes = 0xFFFFFFFF;

// Entry n is the result of shifting n through eight single-bit steps, which lets Crc32 handle a
// whole byte with one lookup.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        std::uint32_t c = n;
        for (std::size_t bit = 0; bit < BitsPerByte; ++bit)
            c = (c & 1) != 0 ? CrcPolynomial ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> CrcTable = MakeCrcTable();

} // namespace

std::vector<std::uint8_t> PackSevenBit(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> packed;
    packed.reserve(PackedSize(data.size()));
    std::uint32_t bits = 0; // waiting bits, the oldest lowest
    std::size_t held = 0;
    for (std::uint8_t byte : data) {
        bits |= static_cast<std::uint32_t>(byte) << held;
        held += BitsPerByte;
        // A loop, because every seventh byte finds 6 bits waiting and makes 14, enough for two
        // MIDI bytes.
        while (held >= BitsPerMidiByte) {
            packed.push_back(static_cast<std::uint8_t>(bits & SevenBits));
            bits >>= BitsPerMidiByte;
            held -= BitsPerMidiByte;
        }
    }
    if (held > 0)
        packed.push_back(static_cast<std::uint8_t>(bits & SevenBits));
    return packed;
}

bool UnpackSevenBit(std::span<const std::uint8_t> packed, std::size_t count, std::vector<std::uint8_t>& out) {
    if (packed.size() != PackedSize(count))
        return false;
    const std::size_t start = out.size();
    std::uint32_t bits = 0;
    std::size_t held = 0;
    for (std::uint8_t midiByte : packed) {
        if (midiByte > SevenBits) {
            // Bytes may already have been appended, so out is cut back to its old size.
            out.resize(start);
            return false;
        }
        bits |= static_cast<std::uint32_t>(midiByte) << held;
        held += BitsPerMidiByte;
        // One test per MIDI byte is enough: at most 7 bits wait and 7 are added, too few for two
        // bytes.
        if (held >= BitsPerByte && out.size() - start < count) {
            out.push_back(static_cast<std::uint8_t>(bits & EightBits));
            bits >>= BitsPerByte;
            held -= BitsPerByte;
        }
    }
    // For count 1, 7F 01 gives FF with nothing left over, while 7F 03 leaves a bit set and is
    // rejected.
    if (bits != 0) { // the last MIDI byte's unused bits
        out.resize(start);
        return false;
    }
    return true;
}

std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc) {
    // Undoes the inversion on return, so a previous result can be passed in to continue; a start
    // of 0 becomes all ones.
    crc ^= CrcAllOnes;
    for (std::uint8_t byte : data)
        crc = CrcTable[(crc ^ byte) & EightBits] ^ (crc >> BitsPerByte);
    return crc ^ CrcAllOnes;
}

} // namespace vorelin
