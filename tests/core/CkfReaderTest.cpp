/*
 * Checks the CKF reader against file images assembled here byte by byte, so that its verdict does
 * not rest on what the writer produces. CkfContent describes a valid file, BuildCkf lays it out,
 * and ReadCkf turns the image into a report whose decoded fields and problem texts are compared.
 * Damage is made in two ways: Mutated changes a finished image, while WithPattern and WithSetting
 * put a bad value in before the offsets and sizes are worked out. The last tests run the ckf-info
 * command on files written from the same images.
 */
#include "ckf/CkfReader.h"

#include "ckf/CkfWriter.h"
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace vorelin {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::CliRun;

// Where the fields lie in the file: the section table follows the header; each section block
// (52 bytes from table byte 18) holds its bar count, five 8-byte settings and five offsets.
constexpr std::size_t TableAt = CkfHeaderSize;
// The ten blocks fill table bytes 18 to 537, which leaves 538 and 539 for the end mark.
constexpr std::size_t BlockAt(int j) {
    return TableAt + 18 + 52 * static_cast<std::size_t>(j);
}
constexpr std::size_t SettingAt(int j, int p) {
    return BlockAt(j) + 2 + 8 * static_cast<std::size_t>(p);
}
// The offsets follow the 2-byte bar count and five settings of 8 bytes, 2 + 40 = 42, and five of
// them end the block at 52.
constexpr std::size_t OffsetAt(int j, int p) {
    return BlockAt(j) + 42 + 2 * static_cast<std::size_t>(p);
}
// The upper five bits hold the number of beats and the lower three hold 2 for a quarter-note beat:
// 4 * 8 + 2 = 0x22 and 8 * 8 + 2 = 0x42.
constexpr std::uint8_t FourFour = 0x22;
constexpr std::uint8_t EightFour = 0x42;

constexpr std::uint8_t Ext = TimeExtensionCode;
constexpr std::uint8_t End = EndOfPatternCode;
// Adds no time. It rounds an odd number of 3-byte events up to an even one, because a pattern's
// size must be a multiple of 6.
constexpr PatternEvent Filler{0, Ext, 0};

// The bytes of a pattern stream, one event after another.
Bytes Pattern(std::initializer_list<PatternEvent> events) {
    // An extension event lasts its delta plus 256 times its value, so {0x80, Ext, 0x01} is 128 +
    // 256 = 384 ticks. The functions below state their lengths this way.
    Bytes bytes;
    for (const PatternEvent& event : events) {
        bytes.push_back(event.Delta);
        bytes.push_back(event.Key);
        bytes.push_back(event.Value);
    }
    return bytes;
}

// A one-bar 4/4 rest as the writer fills an empty part: 384 ticks, then the end event.
const Bytes OneBarRest = Pattern({{0x80, Ext, 0x01}, {0, End, 0}});

// What goes into a test image; everything has a valid default.
struct CkfContent {
    std::string Name = "TESTSTYL";
    std::uint8_t Tempo = 120;
    std::uint8_t TimeSignature = FourFour;
    // One bar of 4/4 is 384 ticks, the length of the default rest. A test that changes the bars or
    // the time signature must change the patterns to match.
    std::uint8_t Bars[CkfSections] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    PartSetting Settings[CkfSections][CkfParts]{};
    Bytes Patterns[CkfSections][CkfParts];

    // Patterns left empty would have no end event, so each one starts as a valid rest.
    CkfContent() {
        for (auto& section : Patterns)
            for (auto& pattern : section)
                pattern = OneBarRest;
    }
};

// Low byte first, as the section table stores its numbers. A value above 65535 loses its upper
// bits.
void PutLe16(Bytes& image, std::size_t at, std::size_t value) {
    image[at] = static_cast<std::uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Assembles a file image the way the writer lays it out.
Bytes BuildCkf(const CkfContent& content) {
    // Starts as zeros, so the padding and the reserved bytes of header and table need no code of
    // their own.
    Bytes image(CkfPatternDataOffset, 0);
    const std::string magic = "CASIO Music Lib";
    std::copy(magic.begin(), magic.end(), image.begin());
    image[20] = 0x11;
    image[21] = 2;
    image[23] = 0x0B;
    image[27] = 5;
    // A name shorter than 8 characters leaves zeros behind it, and the reader must not return them
    // as part of the name.
    for (std::size_t i = 0; i < content.Name.size() && i < 8; ++i)
        image[TableAt + 2 + i] = static_cast<std::uint8_t>(content.Name[i]);
    image[TableAt + 10] = content.Tempo;
    image[TableAt + 11] = content.TimeSignature;
    image[TableAt + 538] = 0xFF;
    image[TableAt + 539] = 0xFF;
    std::size_t offset = 0;
    for (int j = 0; j < CkfSections; ++j) {
        PutLe16(image, BlockAt(j), content.Bars[j]);
        for (int p = 0; p < CkfParts; ++p) {
            const PartSetting& s = content.Settings[j][p];
            const std::uint8_t fields[] = {s.Tone,   s.Bank,   s.Volume, s.Pane,
                                           s.Reverb, s.Chorus, s.Table,  s.Break};
            std::copy(std::begin(fields), std::end(fields),
                      image.begin() + static_cast<long>(SettingAt(j, p)));
            // Offsets count from the start of the pattern data, not of the file. Each is the sum
            // of the sizes before it, so the patterns must be appended in this same order.
            PutLe16(image, OffsetAt(j, p), offset);
            offset += content.Patterns[j][p].size();
        }
    }
    for (const auto& section : content.Patterns)
        for (const auto& pattern : section)
            image.insert(image.end(), pattern.begin(), pattern.end());
    // The body is all that follows the header, so it can be measured only once the patterns are
    // in. It is stored twice in opposite byte orders: 840 is 03 48 in the header and 48 03 in the
    // table.
    const std::size_t body = image.size() - CkfHeaderSize;
    image[18] = static_cast<std::uint8_t>((body >> 8) & 0xFF);
    image[19] = static_cast<std::uint8_t>(body & 0xFF);
    PutLe16(image, TableAt, body);
    return image;
}

// Joins the problems so that a test can search them all at once and print them when it fails.
std::string AllProblems(const CkfReport& report) {
    std::string text;
    for (const auto& problem : report.Problems)
        text += problem + "\n";
    return text;
}

TEST(CkfReaderTest, AllRestFileIsValidAndDecoded) {
    const Bytes image = BuildCkf(CkfContent{});
    // 604 bytes of header and table, and 50 patterns of 6 bytes.
    ASSERT_EQ(image.size(), 904u);
    const CkfReport report = ReadCkf(image);
    EXPECT_TRUE(report.Valid()) << AllProblems(report);
    EXPECT_EQ(report.FileSize, 904u);
    EXPECT_EQ(report.HeaderBodySize, 840);
    EXPECT_EQ(report.TableBodySize, 840);
    EXPECT_EQ(report.StyleName, "TESTSTYL");
    EXPECT_EQ(report.Tempo, 120);
    EXPECT_EQ(report.TimeSigNum, 4u);
    EXPECT_EQ(report.TimeSigDen, 4u);
    for (int j = 0; j < CkfSections; ++j) {
        const auto& section = report.Sections[static_cast<std::size_t>(j)];
        EXPECT_EQ(section.Bars, 1);
        for (int p = 0; p < CkfParts; ++p) {
            const auto& part = section.Parts[static_cast<std::size_t>(p)];
            EXPECT_EQ(part.Offset, 6 * (5 * j + p));
            EXPECT_EQ(part.Size, 6u);
            EXPECT_EQ(part.Events.size(), 2u);
            EXPECT_EQ(part.Notes, 0u);
            EXPECT_EQ(part.LengthTicks, 384u);
            EXPECT_TRUE(part.HasEndEvent);
        }
    }
}

// 3/4, two bars of bass: two notes, an odd event count closed by the filler, settings as converted.
TEST(CkfReaderTest, PatternWithNotesAndFillerIsDecoded) {
    CkfContent content;
    content.Name = "Bossa";
    content.TimeSignature = 0x1A; // 3/4
    content.Bars[2] = 2;
    // The default rest of 384 ticks is wrong for 3/4, where a bar has 288, so every pattern is
    // replaced before the bass is put in.
    for (auto& section : content.Patterns)
        for (auto& pattern : section)
            pattern = Pattern({{0x20, Ext, 0x01}, {0, End, 0}}); // 288 ticks
    for (auto& pattern : content.Patterns[2])
        pattern = Pattern({{0x40, Ext, 0x02}, {0, End, 0}}); // 576 ticks
    // The deltas add up to 0 + 96 + 192 + 96 + 192 = 576 ticks, two bars, and the last of them is
    // carried by the end event. A note is released by its key with value 0, so four key events
    // count as two notes.
    content.Patterns[2][1] =
        Pattern({{0x00, 36, 100}, {0x60, 36, 0}, {0xC0, 43, 90}, {0x60, 43, 0}, {0xC0, End, 0}, Filler});
    content.Settings[2][1] = PartSetting{33, 64, 100, 64, 40, 0, 9, 0x71};
    const CkfReport report = ReadCkf(BuildCkf(content));
    EXPECT_TRUE(report.Valid()) << AllProblems(report);
    EXPECT_EQ(report.StyleName, "Bossa");
    EXPECT_EQ(report.TimeSigNum, 3u);
    const auto& bass = report.Sections[2].Parts[1];
    EXPECT_EQ(bass.Events.size(), 6u);
    EXPECT_EQ(bass.Notes, 2u);
    EXPECT_EQ(bass.LengthTicks, 576u);
    EXPECT_EQ(bass.Setting, (PartSetting{33, 64, 100, 64, 40, 0, 9, 0x71}));
    // Two sections of five 6-byte rests come first, then the 6 bytes of drums and the 18 bytes of
    // this bass pattern.
    EXPECT_EQ(report.Sections[2].Parts[2].Offset, 60 + 6 + 18);
}

// More than 65535 ticks of silence: consecutive full extensions, then the note with delta 0.
TEST(CkfReaderTest, ConsecutiveLongExtensionsAddUp) {
    CkfContent content;
    content.TimeSignature = EightFour; // 768 ticks a bar, 195840 in 255 bars
    for (auto& bars : content.Bars)
        bars = 255;
    // A full extension is 255 + 255 * 256 = 65535 ticks and the last one 2 + 253 * 256 = 64770,
    // which makes 195840, or 255 bars of 768. A 16-bit sum would wrap.
    const Bytes longRest = Pattern({{0xFF, Ext, 0xFF}, {0xFF, Ext, 0xFF}, {0x02, Ext, 0xFD}, {0, End, 0}});
    for (auto& section : content.Patterns)
        for (auto& pattern : section)
            pattern = longRest;
    // The note starts after the two full extensions and is held through the third, so an extension
    // must count towards the total whether or not a key is down.
    content.Patterns[3][2] = Pattern(
        {{0xFF, Ext, 0xFF}, {0xFF, Ext, 0xFF}, {0, 60, 100}, {0x02, Ext, 0xFD}, {0, 60, 0}, {0, End, 0}});
    const CkfReport report = ReadCkf(BuildCkf(content));
    EXPECT_TRUE(report.Valid()) << AllProblems(report);
    const auto& chord = report.Sections[3].Parts[2];
    EXPECT_EQ(chord.LengthTicks, 195840u);
    EXPECT_EQ(chord.Notes, 1u);
    EXPECT_EQ(report.Sections[0].Parts[0].LengthTicks, 195840u);
}

struct DamageCase {
    const char* Name;
    Bytes Image;
    const char* Expected; // a piece of the problem text that must be reported
};

// Found by GoogleTest when it prints a parameter, which otherwise would show the raw contents of
// the struct.
void PrintTo(const DamageCase& damage, std::ostream* out) {
    *out << damage.Name;
}

// Sizes and offsets are not worked out again after the change, so they still describe the
// undamaged file.
Bytes Mutated(const std::function<void(Bytes&)>& change) {
    Bytes image = BuildCkf(CkfContent{});
    change(image);
    return image;
}

// Offsets and body sizes are computed for the new pattern, so the fault lies in the pattern itself
// and not in the table that points to it.
Bytes WithPattern(int j, int p, Bytes pattern) {
    CkfContent content;
    content.Patterns[j][p] = std::move(pattern);
    return BuildCkf(content);
}

Bytes WithSetting(int j, int p, PartSetting setting) {
    CkfContent content;
    content.Settings[j][p] = setting;
    return BuildCkf(content);
}

// Expected numbers follow from the 6-byte rests. Section 1, part 3 is pattern 8, and the one
// before it ends at 8 * 6 = 48. Pattern 49 starts at 294, which is where a file cut by 6 bytes
// ends, and lowering its first delta to 0x7F gives 127 + 256 = 383 ticks. Byte 4 of a rest is the
// key of its second event, so overwriting it removes the end event.
const std::vector<DamageCase>& DamageCases() {
    // Built on the first call and kept, so the reference returned stays valid for the whole run.
    static const std::vector<DamageCase> cases = {
        {"Empty", Bytes{}, "shorter than the 604 bytes"},
        {"ShorterThanTable", Mutated([](Bytes& b) { b.resize(603); }), "shorter than"},
        {"WrongMagic", Mutated([](Bytes& b) { b[6] = 'm'; }), "does not begin with"},
        {"HeaderConstant", Mutated([](Bytes& b) { b[23] = 0x0C; }), "header byte 23 is 0x0C"},
        {"HeaderPadding", Mutated([](Bytes& b) { b[40] = 1; }), "header bytes 28 to 63"},
        {"BodySizesDiffer", Mutated([](Bytes& b) { b[TableAt] ^= 1; }), "body size 841 in the section table"},
        {"TableZeros", Mutated([](Bytes& b) { b[TableAt + 15] = 7; }), "section table bytes 12"},
        {"TableEndMark", Mutated([](Bytes& b) { b[TableAt + 539] = 0; }), "ends with FF 00"},
        {"BarCountZero", Mutated([](Bytes& b) { b[BlockAt(3)] = 0; }), "Main B: bar count 0"},
        {"BarCountHighByte", Mutated([](Bytes& b) { b[BlockAt(0) + 1] = 1; }), "bar count 257"},
        {"NoBeats", Mutated([](Bytes& b) { b[TableAt + 11] = 0x02; }), "without beats"},
        {"FirstOffset", Mutated([](Bytes& b) { PutLe16(b, OffsetAt(0, 0), 6); }),
         "Intro A / DRUMS: offset 6, the first pattern begins at 0"},
        {"OffsetOutOfOrder", Mutated([](Bytes& b) { PutLe16(b, OffsetAt(1, 3), 6); }),
         "Intro B / CHORD2: offset 6, the pattern before it ends at 48"},
        {"OffsetBeyondFile", Mutated([](Bytes& b) { PutLe16(b, OffsetAt(9, 4), 900); }),
         "Ending B / CHORD3: offset 900 is at or beyond the end"},
        {"OddPatternSize", WithPattern(1, 1, Pattern({{0x80, Ext, 0x01}, {0, End, 0}, Filler})),
         "Intro B / BASS: pattern size 9 bytes is not a multiple of 6"},
        {"MissingFiller", WithPattern(0, 2, Pattern({{0, 0x40, 0x64}, {0xC0, 0x40, 0}, {0xC0, End, 0}})),
         "no filler"},
        {"MissingEndEvent", Mutated([](Bytes& b) { b[CkfPatternDataOffset + 6 * 7 + 4] = 0x3C; }),
         "Intro B / CHORD1: no end event"},
        {"TwoEndEvents", WithPattern(4, 0, Pattern({{0x80, Ext, 0x01}, {0, End, 0}, {0, End, 0}, Filler})),
         "6 bytes follow its end event"},
        {"EndEventValue", Mutated([](Bytes& b) { b[CkfPatternDataOffset + 5] = 1; }), "end event value 1"},
        {"PatternTooLong", WithPattern(2, 1, Pattern({{0x00, Ext, 0x03}, {0, End, 0}})),
         "Main A / BASS: pattern length 768 ticks, its 1 bar needs 384"},
        {"PatternTooShort", Mutated([](Bytes& b) { b[CkfPatternDataOffset + 6 * 49] = 0x7F; }),
         "Ending B / CHORD3: pattern length 383 ticks"},
        {"KeyByte", WithPattern(5, 1, Pattern({{0, 0x90, 0x40}, {0x80, Ext, 0x01}, {0, End, 0}, Filler})),
         "key byte 0x90"},
        {"Velocity", WithPattern(5, 1, Pattern({{0, 0x40, 0xC8}, {0x80, Ext, 0x01}, {0, End, 0}, Filler})),
         "velocity 200"},
        {"Volume", WithSetting(6, 2, PartSetting{0, 64, 200, 64, 0, 0, 0, 0}),
         "Fill In BB / CHORD1: Volume 200 is above 127"},
        {"TableCode", WithSetting(0, 1, PartSetting{0, 64, 100, 64, 0, 0, 3, 0}), "Table 3"},
        {"BreakBits", WithSetting(0, 1, PartSetting{0, 64, 100, 64, 0, 0, 0, 0x02}), "bits 1 to 3"},
        {"BreakPitch", WithSetting(0, 1, PartSetting{0, 64, 100, 64, 0, 0, 0, 0xC0}), "pitch class 12"},
        {"Truncated", Mutated([](Bytes& b) { b.resize(b.size() - 6); }),
         "Ending B / CHORD3: offset 294 is at or beyond the end"},
        {"TrailingBytes", Mutated([](Bytes& b) { b.insert(b.end(), 6, 0); }), "6 bytes follow its end event"},
        {"TooMuchPatternData", Mutated([](Bytes& b) { b.resize(CkfPatternDataOffset + 65000); }),
         "more than the 64995 bytes"},
    };
    return cases;
}

class CkfDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(CkfDamageTest, IsReported) {
    const CkfReport report = ReadCkf(GetParam().Image);
    EXPECT_FALSE(report.Valid());
    // One fault can lead to several reports, so the expected text has only to be among them.
    EXPECT_NE(AllProblems(report).find(GetParam().Expected), std::string::npos)
        << "expected \"" << GetParam().Expected << "\" among:\n"
        << AllProblems(report);
}

// GoogleTest builds the test names from these, so each Name must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Damaged, CkfDamageTest, ::testing::ValuesIn(DamageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& param) { return param.param.Name; });

// The bytes whose every value but one is wrong: the whole header, and the section table's body
// size, zero bytes and end mark. The style name, tempo, settings and patterns have many valid values.
bool IsGuardedByte(std::size_t at) {
    // For a header byte this unsigned subtraction wraps to a huge number, which does no harm
    // because the first test below already decides for those bytes.
    const std::size_t inTable = at - TableAt;
    return at < TableAt || (at < CkfPatternDataOffset &&
                            (inTable < 2 || (inTable >= 12 && inTable < 18) || inTable >= CkfTableSize - 2));
}

// Every prefix of a file with notes is reported; so is every change of a guarded byte, alone or
// among random damage elsewhere.
TEST(CkfReaderTest, ReportsTruncationAndCorruption) {
    CkfContent content;
    // 0 + 96 + (32 + 256) = 384 ticks fill the bar, and with four events no filler is needed.
    content.Patterns[2][1] = Pattern({{0, 36, 100}, {0x60, 36, 0}, {0x20, Ext, 0x01}, {0, End, 0}});
    const Bytes valid = BuildCkf(content);
    ASSERT_TRUE(ReadCkf(valid).Valid());
    // Stops short of the full size, the only length at which the file is valid. Even one missing
    // byte has to be noticed.
    for (std::size_t size = 0; size < valid.size(); ++size) {
        const Bytes prefix(valid.begin(), valid.begin() + static_cast<long>(size));
        EXPECT_FALSE(ReadCkf(prefix).Valid()) << size;
    }
    for (std::size_t at = 0; at < CkfPatternDataOffset; ++at) {
        if (!IsGuardedByte(at))
            continue;
        for (int value = 0; value < 256; ++value) {
            Bytes damaged = valid;
            damaged[at] = static_cast<std::uint8_t>(value);
            // One of the 256 values is the byte already there and leaves the file valid, so it is
            // skipped.
            if (damaged != valid) {
                EXPECT_FALSE(ReadCkf(damaged).Valid()) << "byte " << at << " = " << value;
            }
        }
    }
    // A fixed seed repeats the same damage on each run with the same library, so a round number in
    // a failure can be traced again.
    std::mt19937 random(1234);
    std::uniform_int_distribution<std::size_t> position(0, valid.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 2000; ++round) {
        Bytes damaged = valid;
        // One to eight writes a round. A write may hit the same place twice or store the value
        // already there.
        for (int flips = 1 + round % 8; flips > 0; --flips)
            damaged[position(random)] = static_cast<std::uint8_t>(byte(random));
        // Found by comparing with the valid file, since a guarded byte that was written may still
        // hold its old value.
        bool guardedChanged = false;
        for (std::size_t at = 0; at < valid.size(); ++at)
            guardedChanged = guardedChanged || (IsGuardedByte(at) && damaged[at] != valid[at]);
        // Damage outside the guarded bytes may leave a valid file, so in those rounds only the
        // reported size is checked and that the reader returns at all.
        const CkfReport report = ReadCkf(damaged);
        EXPECT_EQ(report.FileSize, damaged.size());
        if (guardedChanged) {
            EXPECT_FALSE(report.Valid()) << "round " << round;
        }
    }
}

// vorelin-cli ckf-info, as a user runs it.
class CkfInfoCliTest : public testing::Cli {
protected:
    // The base class is set up before Write is used. The bad file has a 768-tick pattern in a
    // one-bar section, while its table and sizes are consistent.
    void SetUp() override {
        Cli::SetUp();
        m_good = Write("good.ckf", BuildCkf(CkfContent{}));
        m_bad = Write("bad.ckf", WithPattern(2, 1, Pattern({{0x00, Ext, 0x03}, {0, End, 0}})));
    }
    CliRun CkfInfo(std::vector<std::string> args) const {
        // The subcommand goes ahead of the arguments, so the tests pass only what a user would
        // type after it.
        args.insert(args.begin(), "ckf-info");
        return Run(args);
    }
    std::string m_good;
    std::string m_bad;
};

TEST_F(CkfInfoCliTest, ExitStatusTellsValidFromDamaged) {
    const CliRun good = CkfInfo({m_good});
    EXPECT_EQ(good.Status, 0);
    EXPECT_NE(good.Out.find("no problems"), std::string::npos) << good.Out;
    // One damaged file is enough for status 1, even with a valid one beside it, and its problem is
    // printed on standard output.
    const CliRun both = CkfInfo({m_good, m_bad});
    EXPECT_EQ(both.Status, 1);
    EXPECT_NE(both.Out.find("problem: Main A / BASS: pattern length 768 ticks"), std::string::npos)
        << both.Out;
}

TEST_F(CkfInfoCliTest, UnreadableFileDoesNotStopTheOthers) {
    // The missing file comes first, so a command that gave up at the first error would print
    // nothing for the good one.
    const CliRun run = CkfInfo({"missing.ckf", m_good, "--json"});
    EXPECT_EQ(run.Status, 1);
    // The output has to begin with the good file's object, so the unreadable one may leave neither
    // an object nor a message ahead of it on standard output.
    EXPECT_EQ(run.Out.rfind("{\"file\":", 0), 0u) << run.Out;
    EXPECT_NE(run.Out.find("good.ckf\",\"size\":904,\"style_name\":\"TESTSTYL\",\"tempo\":120,"
                           "\"time_signature\":\"4/4\",\"body_size\":840,"),
              std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("\"problems\":[],\"valid\":true}\n"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("missing.ckf"), std::string::npos) << run.Out;
}

// Status 2 is kept apart from 1, which stands for a file that is damaged or cannot be read. An
// option without a file counts as bad usage, and so does an unknown option beside a good file.
TEST_F(CkfInfoCliTest, BadUsageIsStatusTwo) {
    EXPECT_EQ(CkfInfo({}).Status, 2);
    EXPECT_EQ(CkfInfo({"--json"}).Status, 2);
    EXPECT_EQ(CkfInfo({"--verbose", m_good}).Status, 2);
}

} // namespace
} // namespace vorelin
