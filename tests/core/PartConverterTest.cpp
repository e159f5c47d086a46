// The part converter: one style channel into one CKF pattern, and the rest-only pattern that
// fills an empty part.

#include "convert/PartConverter.h"
#include "ckf/CkfWriter.h"
#include "demo/StyleBuilder.h"
#include "style/StyleLoader.h"
#include "tests/support/RecordingUi.h"
#include "workspace/ConversionLog.h"
#include "workspace/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
using Bytes = std::vector<std::uint8_t>;

using vorelin::testing::RecordingUi;

// "00 FF 03 ...": a failing comparison shows the pattern as events can be read.
std::string Hex(const Bytes& bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X ", byte);
        text += digits;
    }
    return text;
}

constexpr std::uint8_t NoteOn = 0x90, NoteOnCh2 = 0x92, NoteOnCh3 = 0x93;
constexpr std::uint8_t NoteOff = 0x80, NoteOffCh2 = 0x82, NoteOffCh3 = 0x83;
constexpr std::uint8_t C4 = 0x3C, D4 = 0x3E;
constexpr std::uint8_t Loud = 0x64;

// A source record, timed from the begin tick of the section under test.
struct SourceNote {
    std::int32_t At;
    std::uint8_t Status, Key, Velocity;
};

// Style section 2 of a workspace whose sections 0 and 1 are one bar each, converted from
// channel 5 into CKF part 1 of CKF section 3.
class PartConverterTest : public ::testing::Test {
protected:
    static constexpr int Section = 2, Channel = 5, CkfSection = 3, Part = 1;

    void SetUp() override {
        ResetForLoad(ws);
        Configure(480, 4, 4, 1);
    }

    void Configure(std::uint16_t ppqn, std::uint8_t numerator, std::uint8_t denominator, std::uint16_t bars) {
        ws.Ppqn = ppqn;
        ws.TimeSigNum = numerator;
        ws.TimeSigDen = denominator;
        ws.TicksPerBar = static_cast<std::uint16_t>(4u * ppqn / denominator * numerator);
        ws.CkfTicksPerBar = static_cast<std::uint16_t>(384u / denominator * numerator);
        ws.SectionBars[0] = 1;
        ws.SectionBars[1] = 1;
        ws.SectionBars[Section] = bars;
        ws.SectionStarts[1] = ws.TicksPerBar;
        ws.SectionStarts[Section] = 2u * ws.TicksPerBar;
    }

    void Add(int s, const SourceNote& note) {
        const auto time =
            static_cast<std::uint32_t>(static_cast<std::int64_t>(ws.SectionStarts[s]) + note.At);
        WriteTimedEvent(*ws.ChannelStreams[s][Channel], {time, note.Status, note.Key, note.Velocity, 0});
    }

    // The target slot holds a longer pattern before each conversion: none of it may survive.
    void FillTargetWithOldPattern() {
        const Bytes old(60, 0xAA);
        ws.PatternStreams[CkfSection][Part]->Write(old.data(), old.size());
    }

    void Convert(int s = Section) { ConvertPart(ws, ui, s, Channel, CkfSection, Part); }
    Bytes Pattern() const { return ws.PatternStreams[CkfSection][Part]->Bytes(); }
    int ConversionErrors() const { return ui.Count(Texts::ErrorConvertingPatterns); }

    Workspace ws;
    RecordingUi ui;
};

// Ticks per quarter, time signature and the section's length in bars.
struct Metre {
    std::uint16_t Ppqn;
    std::uint8_t Numerator, Denominator;
    std::uint16_t Bars;
};

struct PatternCase {
    const char* Name;
    Metre Time;
    std::vector<SourceNote> Notes;
    Bytes Expected;
    bool Overruns = false;
    std::size_t TrailingBytes = 0; // an incomplete record at the end of the source stream
};

TEST_F(PartConverterTest, WritesNotesGapsAndClosingRest) {
    const PatternCase cases[] = {
        // rest 768, end
        {"empty channel, 4/4, 2 bars", {480, 4, 4, 2}, {}, {0x00, 0xFF, 0x03, 0x00, 0xFC, 0x00}},
        // end after 192, filler
        {"empty channel, 2/4, 1 bar", {480, 2, 4, 1}, {}, {0xC0, 0xFC, 0x00, 0x00, 0xFF, 0x00}},
        // rest 576, end
        {"empty channel, 6/8, 2 bars", {480, 6, 8, 2}, {}, {0x40, 0xFF, 0x02, 0x00, 0xFC, 0x00}},
        // end, filler
        {"empty channel, 0 bars", {480, 4, 4, 0}, {}, {0x00, 0xFC, 0x00, 0x00, 0xFF, 0x00}},
        {"empty channel, 256 bars keep their low 8 bits",
         {480, 4, 4, 256},
         {},
         {0x00, 0xFC, 0x00, 0x00, 0xFF, 0x00}},
        // 65535 + 129, end, filler
        {"empty channel, 171 bars: a rest of 65664",
         {480, 4, 4, 171},
         {},
         {0xFF, 0xFF, 0xFF, 0x81, 0xFF, 0x00, 0x00, 0xFC, 0x00, 0x00, 0xFF, 0x00}},
        // rest 384, end
        {"an incomplete record is ignored",
         {480, 4, 4, 1},
         {},
         {0x80, 0xFF, 0x01, 0x00, 0xFC, 0x00},
         false,
         5},
        // note after 1, rest 383, end, filler
        {"ppqn 480: 7 source ticks are 1 CKF tick",
         {480, 4, 4, 1},
         {{7, NoteOn, C4, Loud}},
         {0x01, 0x3C, 0x64, 0x7F, 0xFF, 0x01, 0x00, 0xFC, 0x00, 0x00, 0xFF, 0x00}},
        // note after 2, rest 382, end, filler
        {"ppqn 1920: 59 source ticks truncate to 2",
         {1920, 4, 4, 1},
         {{59, NoteOn, C4, Loud}},
         {0x02, 0x3C, 0x64, 0x7E, 0xFF, 0x01, 0x00, 0xFC, 0x00, 0x00, 0xFF, 0x00}},
        // note after 95, rest 289, end, filler
        {"ppqn 1000: the 32-bit ratio turns 1000 ticks into 95",
         {1000, 4, 4, 1},
         {{1000, NoteOn, C4, Loud}},
         {0x5F, 0x3C, 0x64, 0x21, 0xFF, 0x01, 0x00, 0xFC, 0x00, 0x00, 0xFF, 0x00}},
        // note after 255, end after 129
        {"a gap of 255 stays in the note",
         {480, 4, 4, 1},
         {{1275, NoteOn, C4, Loud}},
         {0xFF, 0x3C, 0x64, 0x81, 0xFC, 0x00}},
        // extension of 256, note, end after 128, filler
        {"a gap of 256 becomes an extension",
         {480, 4, 4, 1},
         {{1280, NoteOn, C4, Loud}},
         {0x00, 0xFF, 0x01, 0x00, 0x3C, 0x64, 0x80, 0xFC, 0x00, 0x00, 0xFF, 0x00}},
        // extensions of 65535 and 4465, note, rest 6800, end, filler
        {"a gap over 65535 takes two extensions",
         {96, 4, 4, 200},
         {{70000, NoteOn, C4, Loud}},
         {0xFF, 0xFF, 0xFF, 0x71, 0xFF, 0x11, 0x00, 0x3C, 0x64, 0x90, 0xFF, 0x1A, 0x00, 0xFC, 0x00, 0x00,
          0xFF, 0x00}},
        // C4 on, off, D4 on, off, end after 96, filler
        {"note-off and zero-velocity note-on both release, channel dropped",
         {480, 4, 4, 1},
         {{0, NoteOnCh3, C4, Loud},
          {480, NoteOffCh3, C4, 64},
          {960, NoteOnCh3, D4, Loud},
          {1440, NoteOnCh3, D4, 0}},
         {0x00, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x60, 0x3E, 0x64, 0x60, 0x3E, 0x00, 0x60, 0xFC, 0x00, 0x00,
          0xFF, 0x00}},
        // on, off after 96, rest 288, end
        {"a quarter note in one bar",
         {480, 4, 4, 1},
         {{0, NoteOn, C4, Loud}, {480, NoteOff, C4, 0}},
         {0x00, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x20, 0xFF, 0x01, 0x00, 0xFC, 0x00}},
        // on, off after 192, end after 192, filler
        {"a half note in one bar",
         {480, 4, 4, 1},
         {{0, NoteOn, C4, Loud}, {960, NoteOff, C4, 0}},
         {0x00, 0x3C, 0x64, 0xC0, 0x3C, 0x00, 0xC0, 0xFC, 0x00, 0x00, 0xFF, 0x00}},
        // on, extension of 384, off, end
        {"a note ending on the section's last tick",
         {480, 4, 4, 1},
         {{0, NoteOn, C4, Loud}, {1920, NoteOff, C4, 0}},
         {0x00, 0x3C, 0x64, 0x80, 0xFF, 0x01, 0x00, 0x3C, 0x00, 0x00, 0xFC, 0x00}},
        // on, extension of 480, off, end
        {"a note running past the section",
         {480, 4, 4, 1},
         {{0, NoteOn, C4, Loud}, {2400, NoteOff, C4, 0}},
         {0x00, 0x3C, 0x64, 0xE0, 0xFF, 0x01, 0x00, 0x3C, 0x00, 0x00, 0xFC, 0x00},
         true},
        // note after 96, end
        {"a note in a section of 0 bars",
         {480, 4, 4, 0},
         {{480, NoteOn, C4, Loud}},
         {0x60, 0x3C, 0x64, 0x00, 0xFC, 0x00},
         true},
        // C4, D4 after 96, rest 288, end
        {"records with a key or velocity above 127 are skipped",
         {480, 4, 4, 1},
         {{0, NoteOn, C4, Loud}, {240, NoteOn, 0xFC, 0}, {360, NoteOn, 0x40, 0xC8}, {480, NoteOn, D4, Loud}},
         {0x00, 0x3C, 0x64, 0x60, 0x3E, 0x64, 0x20, 0xFF, 0x01, 0x00, 0xFC, 0x00}},
        // C4 after 96, D4 after 0, C4 off after 96, end after 192
        {"a record earlier than the previous one has no gap",
         {480, 4, 4, 1},
         {{480, NoteOn, C4, Loud}, {240, NoteOn, D4, Loud}, {720, NoteOff, C4, 0}},
         {0x60, 0x3C, 0x64, 0x00, 0x3E, 0x64, 0x60, 0x3C, 0x00, 0xC0, 0xFC, 0x00}},
    };
    for (const PatternCase& test : cases) {
        SCOPED_TRACE(test.Name);
        ResetForLoad(ws);
        ui.Messages.clear();
        Configure(test.Time.Ppqn, test.Time.Numerator, test.Time.Denominator, test.Time.Bars);
        for (const SourceNote& note : test.Notes)
            Add(Section, note);
        const Bytes partial(test.TrailingBytes, 0x01);
        ws.ChannelStreams[Section][Channel]->Write(partial.data(), partial.size());
        FillTargetWithOldPattern();

        Convert();

        EXPECT_EQ(Hex(Pattern()), Hex(test.Expected));
        EXPECT_EQ(ws.PatternBars[CkfSection], static_cast<std::uint8_t>(test.Time.Bars % 256));
        EXPECT_EQ(ConversionErrors(), test.Overruns ? 1 : 0);
    }
}

// The begin tick of a section is where its marker is, whatever the bar counts before it say.
TEST_F(PartConverterTest, ConvertsFromTheSectionsOwnMarker) {
    struct StartCase {
        const char* Name;
        std::uint32_t Start;
        const char* StartLine;
    };
    const StartCase cases[] = {
        {"predecessors of 1, 4 and 8 whole bars", 24960, "delta: 024960 014:1:0000"},
        {"predecessors ending half a bar early", 24000, "delta: 024000 013:3:0000"},
        {"a marker between two beats", 23280, "delta: 023280 013:1:0240"},
    };
    constexpr int Fourth = 3;
    for (const StartCase& test : cases) {
        SCOPED_TRACE(test.Name);
        ResetForLoad(ws);
        ui.Messages.clear();
        Configure(480, 4, 4, 1);
        ws.SectionBars[0] = 1;
        ws.SectionBars[1] = 4;
        ws.SectionBars[2] = 8;
        ws.SectionBars[Fourth] = 1;
        ws.SectionStarts[Fourth] = test.Start;
        Add(Fourth, {0, NoteOn, C4, Loud});
        Add(Fourth, {480, NoteOff, C4, 0});

        Convert(Fourth);

        EXPECT_EQ(Hex(Pattern()),
                  Hex({0x00, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x20, 0xFF, 0x01, 0x00, 0xFC, 0x00}));
        const auto log = ConversionLogLines(ws);
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[1], test.StartLine);
        EXPECT_TRUE(ui.Messages.empty());
    }
}

// The same case from a style file: the material ahead of the first marker is half a bar long.
TEST_F(PartConverterTest, LoadedSectionAfterHalfABarConvertsOnTheBeat) {
    using namespace vorelin::demo;
    using namespace vorelin::testing;
    const Bytes style = StyleBuilder(480)
                            .TimeSignature(0, 4, 2)
                            .Tempo(0, 500000)
                            .NoteOn(0, 9, 36, 100)
                            .NoteOff(960, 9, 36)
                            .Marker(0, "Main A")
                            .NoteOn(0, 10, 36, 100)
                            .NoteOff(480, 10, 36)
                            .EndOfTrack(1440)
                            .Group("Main A", {Ctab(10, "Bass", 10)})
                            .Build();
    ReadStyle(ws, ui, style);
    ASSERT_EQ(ws.SectionStarts[1], 960u);
    ASSERT_EQ(ws.SectionBars[1], 1u);
    ui.Messages.clear();

    ConvertPart(ws, ui, 1, 10, CkfSection, Part);

    // on, off a quarter later, rest 288, end
    EXPECT_EQ(Hex(Pattern()), Hex({0x00, 0x24, 0x64, 0x60, 0x24, 0x00, 0x20, 0xFF, 0x01, 0x00, 0xFC, 0x00}));
    const auto log = ConversionLogLines(ws);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "delta: 000960 001:3:0000");
    EXPECT_EQ(ConversionErrors(), 0);
}

// 3/4, so that a faulty beat (counted per time signature instead of in fours) or bar length shows.
TEST_F(PartConverterTest, TracesEveryRecordAndEvent) {
    Configure(480, 3, 4, 3);
    Add(Section, {240, NoteOnCh2, C4, Loud});
    Add(Section, {1680, NoteOffCh2, C4, 0x40});
    AppendConversionLogLine(ws, "left from before");

    Convert();

    EXPECT_EQ(Hex(Pattern()),
              Hex({0x30, 0x3C, 0x64, 0x20, 0xFF, 0x01, 0x00, 0x3C, 0x00,    // on, ext 288, off
                   0x10, 0xFF, 0x02, 0x00, 0xFC, 0x00, 0x00, 0xFF, 0x00})); // rest 528, end, filler
    const std::vector<std::string> expected = {
        "ppqn: 480",
        "delta: 002880 003:3:0000",
        "__________",
        "PSR- delta: 002880 003:3:0000 :: 3C 64",
        "CKF- delta: 000000 001:1:0000 :: 30 3C 64",
        "__________",
        "PSR- delta: 003120 003:3:0240 :: 3C 00",
        "CKF- delta: 000336 002:4:0048 :: 20 FF 01", // a gap's extension: the position after it
        "CKF- delta: 000336 002:4:0048 :: 00 3C 00",
        "CKF- delta: 000336 002:4:0048 :: 10 FF 02", // the closing rest shows the position before it
        "CKF- delta: 000864 004:2:0000 :: 00 FC 00",
        "CKF- delta: 000864 004:2:0000 :: 00 FF 00",
    };
    EXPECT_EQ(ConversionLogLines(ws), expected);
}

TEST_F(PartConverterTest, CopiesChannelSettingsWithPartRules) {
    struct SettingsCase {
        const char* Name;
        int Part;
        PartSetting Channel;
        PartSetting Expected;
    };
    // Tone, Bank, Volume, Pane, Reverb, Chorus, Table, Break
    const SettingsCase cases[] = {
        {"drums: bank 120, tone 0, pan 0 centred",
         0,
         {5, 0, 100, 0, 40, 10, 3, 2},
         {0, 120, 100, 64, 40, 10, 3, 2}},
        {"bass: bank 0 becomes 64, pan 10 stays",
         1,
         {33, 0, 90, 10, 20, 0, 1, 0},
         {33, 64, 90, 10, 20, 0, 1, 0}},
        {"chord3: bank 8 becomes 64, pan 127 stays",
         4,
         {48, 8, 80, 127, 60, 30, 4, 1},
         {48, 64, 80, 127, 60, 30, 4, 1}},
        {"chord1: pan 0 centred", 2, {4, 0, 70, 0, 0, 0, 0, 0}, {4, 64, 70, 64, 0, 0, 0, 0}},
    };
    for (const SettingsCase& test : cases) {
        SCOPED_TRACE(test.Name);
        ws.ChannelSettings[Section][Channel] = test.Channel;
        ws.PatternSettings[CkfSection][test.Part] = {9, 9, 9, 9, 9, 9, 9, 9};

        ConvertPart(ws, ui, Section, Channel, CkfSection, test.Part);

        EXPECT_EQ(ws.PatternSettings[CkfSection][test.Part], test.Expected);
    }
}

TEST_F(PartConverterTest, FillEmptyPatternWritesOnlyARest) {
    struct FillCase {
        const char* Name;
        std::uint8_t Numerator, Denominator;
        std::uint16_t Bars;
        Bytes Expected;
    };
    const FillCase cases[] = {
        // rest 288, end
        {"3/4, 1 bar", 3, 4, 1, {0x20, 0xFF, 0x01, 0x00, 0xFC, 0x00}},
        // rest 192, still an extension, end
        {"2/4, 1 bar", 2, 4, 1, {0xC0, 0xFF, 0x00, 0x00, 0xFC, 0x00}},
        // rest 65280, end
        {"4/4, 170 bars", 4, 4, 170, {0x00, 0xFF, 0xFF, 0x00, 0xFC, 0x00}},
        // rest 0, end
        {"4/4, 0 bars", 4, 4, 0, {0x00, 0xFF, 0x00, 0x00, 0xFC, 0x00}},
        // 65535 + 129, end, filler
        {"4/4, 171 bars",
         4,
         4,
         171,
         {0xFF, 0xFF, 0xFF, 0x81, 0xFF, 0x00, 0x00, 0xFC, 0x00, 0x00, 0xFF, 0x00}},
        // 65535 + 65535 + 258, end
        {"4/4, 342 bars",
         4,
         4,
         342,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0xFF, 0x01, 0x00, 0xFC, 0x00}},
    };
    const PartSetting settings{1, 2, 3, 4, 5, 6, 7, 8};
    for (const FillCase& test : cases) {
        SCOPED_TRACE(test.Name);
        Configure(480, test.Numerator, test.Denominator, 1);
        ws.PatternBars[CkfSection] = 7;
        ws.PatternSettings[CkfSection][Part] = settings;
        ClearConversionLog(ws);
        AppendConversionLogLine(ws, "kept");
        FillTargetWithOldPattern();

        FillEmptyPattern(ws, CkfSection, Part, test.Bars);

        EXPECT_EQ(Hex(Pattern()), Hex(test.Expected));
        EXPECT_EQ(ws.PatternBars[CkfSection], 7u);
        EXPECT_EQ(ws.PatternSettings[CkfSection][Part], settings);
        EXPECT_EQ(ConversionLogLines(ws), std::vector<std::string>{"kept"});
    }
}

TEST_F(PartConverterTest, GapTooLongForAnyCkfFileIsCutAndReported) {
    // A damaged file: one tick per quarter and a note two billion ticks on.
    Configure(1, 4, 4, 1);
    Add(Section, {0, 0x90, 60, 100});
    Add(Section, {2000000000, 0x80, 60, 0});
    Convert();
    EXPECT_EQ(ConversionErrors(), 1);
    // Cut just past the limit: the event that crossed it, the note, the end and a filler.
    EXPECT_LE(Pattern().size(), MaxCkfPatternBytes + 4 * 3);
    EXPECT_EQ(Pattern().size() % 6, 0u);
}

// The gap in CKF ticks is the style gap divided by the ratio as a 32-bit float, truncated. For every
// ticks per quarter a style can have, the gaps next to a few multiples of the ratio, 0 and the
// largest give the quotient worked out in long double, as the conversion did it before.
TEST(CkfGapScaleTest, TruncatesTheQuotientByTheFloatRatioExactly) {
    auto quotient = [](std::uint32_t gap, float ratio) {
        const long double ticks = std::trunc(static_cast<long double>(gap) / static_cast<long double>(ratio));
        return ticks >= 4294967295.0L ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ticks);
    };
    int mismatches = 0;
    for (std::uint32_t ppqn = 1; ppqn <= 0xFFFF; ++ppqn) {
        const float ratio = static_cast<float>(ppqn / 96.0);
        const CkfGapScale scale(static_cast<std::uint16_t>(ppqn));
        for (const std::uint32_t multiple : {1u, 2u, 3u, 7u, 96u, 383u, 1000u, 65535u, 1234567u}) {
            const auto near = static_cast<std::uint32_t>(std::min(
                4294967295.0L, static_cast<long double>(multiple) * static_cast<long double>(ratio)));
            for (const std::uint32_t gap : {near - 1, near, near + 1, 0u, 0xFFFFFFFFu}) {
                if (scale(gap) != quotient(gap, ratio) && ++mismatches <= 5)
                    ADD_FAILURE() << "ppqn " << ppqn << ", gap " << gap << ": " << scale(gap)
                                  << " instead of " << quotient(gap, ratio);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(CkfGapScale(0)(480), 0u);
}

TEST(PartConverterBeforeLoadTest, DoesNothing) {
    Workspace ws; // no style loaded: no streams, no time base
    RecordingUi ui;
    ws.SectionBars[1] = 4;

    ConvertPart(ws, ui, 1, 0, 0, 0);
    FillEmptyPattern(ws, 0, 0, 1);

    EXPECT_FALSE(ws.HasStreams());
    EXPECT_EQ(ws.PatternBars[0], 0u);
    EXPECT_TRUE(ConversionLogLines(ws).empty());
    EXPECT_TRUE(ui.Messages.empty());
}

} // namespace
