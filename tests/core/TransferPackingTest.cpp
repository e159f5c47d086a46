// The 7-bit packing and the CRC-32 against their definitions: the bits of the 8-bit bytes read as
// one stream, lowest bit of the first byte first, 7 to a MIDI byte; and zlib's CRC-32. Every
// expected value below was worked out from those definitions, not taken from the code.
#include "transfer/SevenBitPacking.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorelin {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(TransferPacking, SizesGrowByOneMidiByteInSeven) {
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 0},  {1, 2},   {2, 3},    {7, 8},
                                                         {8, 10}, {33, 38}, {128, 147}};
    for (const auto& [count, packed] : cases) {
        EXPECT_EQ(PackedSize(count), packed) << count;
        EXPECT_EQ(PackSevenBit(Bytes(count, 0x5A)).size(), packed) << count;
    }
}

TEST(TransferPacking, BitsGoLowestFirstSevenToAByte) {
    struct Case {
        Bytes Data;
        Bytes Packed;
    };
    const Case cases[] = {
        {{0xFF}, {0x7F, 0x01}},                         // seven ones, then the eighth alone
        {{0x80}, {0x00, 0x01}},                         // the top bit spills into the second byte
        {{0x01, 0x02}, {0x01, 0x04, 0x00}},             // 0x02's bit 1 is stream bit 9, bit 2 of byte 1
        {{0x12, 0x34, 0x56}, {0x12, 0x68, 0x58, 0x02}}, // 12 | 34<<1 | 56<<2 | 56>>5, bit by bit
        {Bytes(7, 0xFF), Bytes(8, 0x7F)},               // 56 bits fill 8 bytes exactly
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackSevenBit(c.Data), c.Packed);
        Bytes back;
        ASSERT_TRUE(UnpackSevenBit(c.Packed, c.Data.size(), back));
        EXPECT_EQ(back, c.Data);
    }
}

TEST(TransferPacking, EveryLengthUpToAPacketComesBackWhole) {
    Bytes data;
    for (std::size_t n = 0; n <= 140; ++n) {
        const Bytes packed = PackSevenBit(data);
        ASSERT_EQ(packed.size(), PackedSize(n));
        for (std::uint8_t byte : packed)
            ASSERT_LE(byte, 0x7F);
        Bytes back{0xEE}; // appended after what is there
        ASSERT_TRUE(UnpackSevenBit(packed, n, back)) << n;
        EXPECT_EQ(Bytes(back.begin() + 1, back.end()), data);
        data.push_back(static_cast<std::uint8_t>(n * 37 + 11));
    }
}

TEST(TransferPacking, UnpackingRefusesWhatPackingNeverMakes) {
    struct Case {
        const char* Fault;
        Bytes Packed;
        std::size_t Count;
    };
    const Case cases[] = {
        {"one byte short", {0x7F}, 1},
        {"one byte over", {0x7F, 0x01, 0x00}, 1},
        {"a byte above 7F", {0x7F, 0x81}, 1},
        {"an unused bit set", {0x7F, 0x03}, 1},
        {"the last unused bits of 33 bytes set",
         [] {
             Bytes packed = PackSevenBit(Bytes(33, 0));
             packed.back() = 0x40;
             return packed;
         }(),
         33},
    };
    for (const Case& c : cases) {
        Bytes out{1, 2, 3};
        EXPECT_FALSE(UnpackSevenBit(c.Packed, c.Count, out)) << c.Fault;
        EXPECT_EQ(out, (Bytes{1, 2, 3})) << c.Fault << ": what was there is kept";
    }
}

TEST(TransferCrc, KnownStringsGiveZlibsValues) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"", 0x00000000},
        {"a", 0xE8B7BE43},
        {"123456789", 0xCBF43926}, // the check value of CRC-32
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    };
    for (const auto& [text, crc] : cases)
        EXPECT_EQ(Crc32(Text(text)), crc) << '"' << text << '"';
}

TEST(TransferCrc, ContinuesAcrossPieces) {
    EXPECT_EQ(Crc32(Text("6789"), Crc32(Text("12345"))), 0xCBF43926u);
}

} // namespace
} // namespace vorelin
