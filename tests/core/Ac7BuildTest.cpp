// The AC7 event encoder against the bytes the format prescribes, each case worked out by hand:
// three bytes an event (delta, code, value), a jump FF of delta + 256 x value ticks with the next
// delta 0, the end event FC last with the time left to the element's end.
#include "ac7/Ac7Build.h"
#include "ac7/Ac7Events.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vorelin {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t Bar = 384; // 4/4 at 96 ticks per quarter

// One track to encode. Length and the events' ticks count from the element's start, and Expected
// is used twice: as the encoder's answer and as input to the scanner.
struct EncodeCase {
    const char* Name;
    // Ticks are absolute and in ascending order; the deltas appear only in Expected. Two events at
    // tick 10 give the deltas 0A and 00.
    std::vector<Ac7TimedEvent> Events;
    std::uint32_t Length;
    bool Editable;
    Bytes Expected;
};

// An empty track has one fixed form whatever its Length: 80 FF 04 is 128 + 4 x 256 = 1152 ticks,
// three bars of 4/4, then FC. Editable puts 00 E5 00 ahead of everything, taking no time. A gap of
// 65541 ticks takes the full jump FF FF FF (65535), then 06 FF 00: the rest goes into a second
// jump even though 6 would fit a plain delta, so the note itself still has delta 0.
const EncodeCase EncodeCases[] = {
    {"empty track", {}, Bar, false, {0x80, 0xFF, 0x04, 0x00, 0xFC, 0x00}},
    {"empty track of four bars: the same form", {}, 4 * Bar, false, {0x80, 0xFF, 0x04, 0x00, 0xFC, 0x00}},
    {"empty editable track", {}, Bar, true, {0x00, 0xE5, 0x00, 0x80, 0xFF, 0x04, 0x00, 0xFC, 0x00}},
    {"note on, note off, the end's delta",
     {{0, 0x3C, 0x64}, {96, 0x3C, 0x00}},
     192,
     false,
     {0x00, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x60, 0xFC, 0x00}},
    {"two notes at one tick",
     {{10, 0x24, 0x7F}, {10, 0x26, 0x01}},
     Bar / 2,
     false,
     {0x0A, 0x24, 0x7F, 0x00, 0x26, 0x01, 0xB6, 0xFC, 0x00}},
    {"controls: bend up, down and centre, modulation, expression, cutoff, release, bend range",
     {{0, 0x8E, 0x40},
      {1, 0x8E, 0xC0},
      {2, 0x8E, 0x00},
      {3, 0xB0, 0x7F},
      {4, 0xB5, 0x64},
      {5, 0xBA, 0x20},
      {6, 0xBD, 0x10},
      {7, 0xB9, 0x0C}},
     Bar / 4,
     false,
     {0x00, 0x8E, 0x40, 0x01, 0x8E, 0xC0, 0x01, 0x8E, 0x00, 0x01, 0xB0, 0x7F, 0x01, 0xB5,
      0x64, 0x01, 0xBA, 0x20, 0x01, 0xBD, 0x10, 0x01, 0xB9, 0x0C, 0x59, 0xFC, 0x00}},
    {"highest note and tempo down",
     {{0, 0xE6, 0x54}, {96, 0xE4, 0x0A}},
     Bar / 2,
     false,
     {0x00, 0xE6, 0x54, 0x60, 0xE4, 0x0A, 0x60, 0xFC, 0x00}},
    {"a delta of 255 needs no jump", {{255, 0x3C, 0x64}}, Bar, false, {0xFF, 0x3C, 0x64, 0x81, 0xFC, 0x00}},
    {"a gap of 256 is a jump, the next delta 0",
     {{256, 0x3C, 0x64}},
     Bar,
     false,
     {0x00, 0xFF, 0x01, 0x00, 0x3C, 0x64, 0x80, 0xFC, 0x00}},
    {"the time to the end above 255 is a jump too",
     {{0, 0x3C, 0x64}},
     Bar,
     false,
     {0x00, 0x3C, 0x64, 0x80, 0xFF, 0x01, 0x00, 0xFC, 0x00}},
    {"a jump of delta + 256 x value",
     {{1000, 0x3C, 0x64}}, // 232 + 3 x 256, then 24 + 2 x 256 to the end at 1536
     4 * Bar,
     false,
     {0xE8, 0xFF, 0x03, 0x00, 0x3C, 0x64, 0x18, 0xFF, 0x02, 0x00, 0xFC, 0x00}},
    {"the longest jump, and the end one tick later",
     {{65535, 0x24, 0x64}},
     65536,
     false,
     {0xFF, 0xFF, 0xFF, 0x00, 0x24, 0x64, 0x01, 0xFC, 0x00}},
    {"a gap longer than one jump holds: a second jump for the rest",
     {{65535 + 6, 0x24, 0x64}},
     65535 + 6,
     false,
     {0xFF, 0xFF, 0xFF, 0x06, 0xFF, 0x00, 0x00, 0x24, 0x64, 0x00, 0xFC, 0x00}},
    {"a note-off at the element's end",
     {{0, 0x3C, 0x64}, {Bar, 0x3C, 0x00}},
     Bar,
     false,
     {0x00, 0x3C, 0x64, 0x80, 0xFF, 0x01, 0x00, 0x3C, 0x00, 0x00, 0xFC, 0x00}},
    {"an editable track with notes",
     {{0, 0x24, 0x64}},
     Bar,
     true,
     {0x00, 0xE5, 0x00, 0x00, 0x24, 0x64, 0x80, 0xFF, 0x01, 0x00, 0xFC, 0x00}},
};

TEST(Ac7Build, EachKindOfEventIsEncodedAsTheFormatPrescribes) {
    for (const EncodeCase& c : EncodeCases) {
        SCOPED_TRACE(c.Name);
        // EXPECT rather than ASSERT, so one wrong encoding does not hide the results of the cases
        // after it.
        EXPECT_EQ(EncodeAc7Events(c.Events, c.Length, c.Editable), c.Expected);
        // The bytes of the table are themselves a track of the length asked for.
        const Ac7EventScan scan = ScanAc7Events(c.Expected);
        EXPECT_TRUE(scan.EndIsLast);
        // The fixed empty form lasts 1152 ticks whatever the length asked for, so its ticks are
        // not compared; a track with events must add up to Length exactly.
        EXPECT_EQ(scan.Empty ? c.Length : scan.Ticks, c.Length);
        EXPECT_EQ(scan.Editable, c.Editable);
    }
}

// The byte is numerator x 8 plus the power of two of the denominator: 6/8 gives 6 x 8 + 3 = 0x33.
// A bar is numerator x 384 / denominator ticks: 7 x 384 / 8 = 336.
TEST(Ac7Build, TimeSignaturesGiveTheirByteAndTheirBar) {
    struct Case {
        std::uint32_t Numerator;
        std::uint32_t Denominator;
        std::uint8_t Byte;
        std::uint32_t BarTicks;
    };
    constexpr Case Cases[] = {{2, 4, 0x12, 192},  {3, 4, 0x1A, 288}, {4, 4, 0x22, 384}, {5, 4, 0x2A, 480},
                              {8, 4, 0x42, 768},  {2, 8, 0x13, 96},  {6, 8, 0x33, 288}, {7, 8, 0x3B, 336},
                              {12, 8, 0x63, 576}, {16, 8, 0x83, 768}};
    for (const Case& c : Cases) {
        SCOPED_TRACE(std::to_string(c.Numerator) + "/" + std::to_string(c.Denominator));
        EXPECT_TRUE(IsAc7TimeSignature(c.Numerator, c.Denominator));
        EXPECT_EQ(Ac7TimeSignatureByte(c.Numerator, c.Denominator), c.Byte);
        EXPECT_EQ(Ac7BarTicks(c.Numerator, c.Denominator), c.BarTicks);
    }
    // Each pair breaks one limit: numerator 1 is too small, 9 is too large over 4 though 12 and 16
    // pass over 8, 17 is too large over 8, and the denominators 2 and 16 are not taken. The list's
    // element type is deduced from the first pair, which is why only that one names it.
    for (const auto& [numerator, denominator] : {std::pair{1u, 4u}, {9u, 4u}, {17u, 8u}, {2u, 2u}, {4u, 16u}})
        EXPECT_FALSE(IsAc7TimeSignature(numerator, denominator)) << numerator << "/" << denominator;
}

} // namespace
} // namespace vorelin
