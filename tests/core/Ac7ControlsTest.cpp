// What the AC7 conversion of a style makes of its controllers, pitch bends and bend ranges: the
// codes and values at their ticks, timed as the notes are; what has no AC7 event, warned of once
// per kind; dense ramps and held values thinned; a file that would pass 64 KB written without the
// controls of its last elements; and every real style.
#include "convert/Ac7Controls.h"
#include "ac7/Ac7Reader.h"
#include "convert/Ac7Conversion.h"
#include "demo/StyleBuilder.h"
#include "style/SectionControls.h"
#include "style/StyleLoader.h"
#include "tests/support/RealStyles.h"
#include "workspace/MidiBytes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorelin {
namespace {

using namespace demo;
using testing::LoadBytes;

constexpr std::uint8_t Drums = 9;
constexpr std::uint8_t Bass = 10;
constexpr std::uint8_t Kick = 36;
constexpr std::uint8_t BassKey = 36;
constexpr int Variation1 = 1;
constexpr int Variation2 = 2;
constexpr int Fill1 = 3;
constexpr std::uint32_t Beat = 480;
constexpr std::uint32_t Bar = 4 * Beat;

// AC7 codes, as the event list gives them.
constexpr std::uint8_t PitchBend = 0x8E;
constexpr std::uint8_t Modulation = 0xB0;
constexpr std::uint8_t Expression = 0xB5;
constexpr std::uint8_t BendRange = 0xB9;
constexpr std::uint8_t Cutoff = 0xBA;
constexpr std::uint8_t Release = 0xBD;

// Controller numbers of the style side.
constexpr std::uint8_t CcModulation = 1;
constexpr std::uint8_t CcDataEntry = 6;
constexpr std::uint8_t CcVolume = 7;
constexpr std::uint8_t CcExpression = 11;
constexpr std::uint8_t CcSustain = 64;
constexpr std::uint8_t CcRelease = 72;
constexpr std::uint8_t CcCutoff = 74;
constexpr std::uint8_t CcRpnLsb = 100;
constexpr std::uint8_t CcRpnMsb = 101;

std::vector<CasmChunk> DrumsAndBass() {
    return {Ctab(Drums, "Drums", Drums), Ctab(Bass, "Bass", Bass)};
}

StyleBuilder& Bend(StyleBuilder& style, std::uint32_t delta, std::uint8_t channel, std::uint16_t bend) {
    return style.Event(delta, {static_cast<std::uint8_t>(0xE0 | channel),
                               static_cast<std::uint8_t>(bend & 0x7F), static_cast<std::uint8_t>(bend >> 7)});
}

StyleBuilder& BendRangeOf(StyleBuilder& style, std::uint32_t delta, std::uint8_t channel,
                          std::uint8_t semitones) {
    return style.Controller(delta, channel, CcRpnMsb, 0)
        .Controller(0, channel, CcRpnLsb, 0)
        .Controller(0, channel, CcDataEntry, semitones);
}

Ac7Conversion Convert(const Workspace& ws, Ac7Generation generation = Ac7Generation::Twelve) {
    Ac7Conversion conversion = ConvertStyleToAc7(ws, {generation, nullptr});
    EXPECT_TRUE(conversion.Ok()) << conversion.Refusal;
    return conversion;
}

const Ac7TrackPlan& TrackOf(const Ac7Conversion& conversion, int e, int p) {
    for (const Ac7TrackPlan& track : conversion.Plan.Elements.at(static_cast<std::size_t>(e)).Tracks)
        if (track.Part == p)
            return track;
    static const Ac7TrackPlan none;
    ADD_FAILURE() << "no track of part " << p << " in element " << e;
    return none;
}

struct Control {
    std::uint32_t Tick;
    std::uint8_t Code;
    std::uint8_t Value;
    bool operator==(const Control&) const = default;
};

void PrintTo(const Control& c, std::ostream* out) {
    *out << "{" << c.Tick << ", " << std::hex << unsigned{c.Code} << ", " << std::dec << unsigned{c.Value}
         << "}";
}

std::vector<Control> ControlsOf(const Ac7TrackPlan& track) {
    std::vector<Control> controls;
    for (const Ac7TimedEvent& event : track.Events)
        if (IsAc7ControlCode(event.Code))
            controls.push_back({event.Tick, event.Code, event.Value});
    return controls;
}

std::string AllWarnings(const Ac7Conversion& conversion) {
    std::string text;
    for (const std::string& warning : conversion.Warnings)
        text += warning + "\n";
    return text;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Main A of one bar whose bass plays one note and moves its controls, then a Main B of one bar
// with one more sustain.
Bytes BassWithControls() {
    StyleBuilder style(Beat);
    style.TimeSignature(0, 4, 2).Marker(0, "Main A").Controller(0, Bass, CcVolume, 90);
    BendRangeOf(style, 0, Bass, 12).Controller(0, Bass, CcExpression, 100).NoteOn(0, Bass, BassKey, 90);
    Bend(style, Beat / 2, Bass, 12288); // a quarter of the range up
    style
        .Controller(Beat / 2, Bass, CcModulation, 30) // beat 2
        .Controller(Beat / 4, Bass, CcCutoff, 50)     // a sixteenth on
        .Controller(0, Bass, CcRelease, 70)           // on the same tick
        .Controller(Beat / 4, Bass, CcSustain, 127)   // beat 2 and a half: no AC7 event
        .Controller(0, Bass, CcVolume, 60);           // a volume change within the section
    Bend(style, Beat / 2, Bass, 0);                   // beat 3: all the way down
    Bend(style, Beat / 2, Bass, 8192);                // back to the centre
    style.Controller(0, Bass, CcSustain, 0).NoteOff(0, Bass, BassKey).NoteOn(0, Bass, BassKey + 7, 90);
    style
        .Controller(Beat / 2, Bass, CcExpression, 100) // the value it has: nothing new
        .NoteOff(Beat, Bass, BassKey + 7)
        .Marker(0, "Main B")
        .NoteOn(0, Bass, BassKey, 90)
        .Controller(0, Bass, CcSustain, 127)
        .NoteOff(Bar, Bass, BassKey);
    return style.EndOfTrack().Group("Main A,Main B", DrumsAndBass()).Build();
}

struct GenerationCase {
    Ac7Generation Generation;
    std::vector<Control> Expected;
};

TEST(Ac7Controls, ExpressionBendModulationAndTheRestLandAtTheirTicksWithTheSheetsValues) {
    auto loaded = LoadBytes(BassWithControls());
    const GenerationCase cases[] = {
        {Ac7Generation::Twelve,
         {{0, BendRange, 12},
          {0, Expression, 100},
          {48, PitchBend, 64}, // (12288 - 8192) / 64
          {96, Modulation, 30},
          {120, Cutoff, 50},
          {120, Release, 70},
          {192, PitchBend, 128}, // -128 as a signed byte
          {240, PitchBend, 0}}},
        {Ac7Generation::Six, // the filter and envelope events are the 12-element files' only
         {{0, BendRange, 12},
          {0, Expression, 100},
          {48, PitchBend, 64},
          {96, Modulation, 30},
          {192, PitchBend, 128},
          {240, PitchBend, 0}}},
    };
    for (const GenerationCase& c : cases) {
        SCOPED_TRACE(Ac7ElementCount(c.Generation));
        const Ac7Conversion conversion = Convert(loaded->ws, c.Generation);
        const Ac7TrackPlan& bass = TrackOf(conversion, Variation1, Ac7BassPart);
        EXPECT_EQ(ControlsOf(bass), c.Expected);
        // A control goes ahead of the note of its tick: the note starts with its bend and level.
        ASSERT_GE(bass.Events.size(), 3u);
        EXPECT_EQ(bass.Events[2].Code, BassKey);
        EXPECT_EQ(bass.Events[2].Tick, 0u);
        const Ac7FileResult file = Ac7FileOf(conversion);
        EXPECT_TRUE(file.Ok()) << file.Refusal;
        const std::string warnings = AllWarnings(conversion);
        // One warning per kind, each section counted once although Main A also fills Variation 3.
        EXPECT_EQ(CountOf(warnings, "sustain (controller 64)"), 1u) << warnings;
        EXPECT_NE(warnings.find("sustain (controller 64): AC7 has no event for it; 3 left out: Main A / Bass "
                                "(2), Main B / Bass (1)"),
                  std::string::npos)
            << warnings;
        EXPECT_NE(
            warnings.find("volume (controller 7): changes within a section have no AC7 event (the part's "
                          "mixer record holds one value per element); 1 left out: Main A / Bass (1)"),
            std::string::npos)
            << warnings;
        const bool six = c.Generation == Ac7Generation::Six;
        EXPECT_EQ(warnings.find("filter cutoff (controller 74): the 6-element files have no event for it; 1 "
                                "left out: Main A / Bass (1)") != std::string::npos,
                  six)
            << warnings;
    }
}

struct BendCase {
    std::uint16_t Bend;
    std::uint8_t Value;
};

TEST(Ac7Controls, APitchBendIsTheFourteenBitBendOverSixtyFourAsASignedByte) {
    const BendCase cases[] = {
        {8192, 0}, {16383, 127}, {0, 128},  {12288, 64}, {4096, 192},
        {8223, 0}, {8224, 1},    {8161, 0}, {8160, 255},
    };
    for (const BendCase& c : cases) {
        SCOPED_TRACE(c.Bend);
        const Ac7ControlChoice choice =
            Ac7ControlFor({0, ControlKind::PitchBend, 0, c.Bend}, Ac7Generation::Twelve, false);
        EXPECT_TRUE(choice.Carried);
        EXPECT_EQ(choice.Code, PitchBend);
        EXPECT_EQ(choice.Value, c.Value);
    }
}

// A set-up section that sets the bass's bend range, with enough events ahead of Main A that its
// reading starts at a checkpoint past the range; Main A bends before (or after) a range of its own.
Bytes RangeSetBefore(bool ownRange) {
    StyleBuilder style(Beat);
    style.TimeSignature(0, 4, 2).Marker(0, "SInt");
    BendRangeOf(style, 0, Bass, 7);
    for (int k = 0; k < 40; ++k)
        style.Controller(0, Drums, CcVolume, static_cast<std::uint8_t>(100 + k % 2));
    style.Marker(Bar, "Main A").NoteOn(0, Bass, BassKey, 90);
    if (ownRange)
        BendRangeOf(style, 0, Bass, 2);
    Bend(style, Beat, Bass, 16383);
    style.NoteOff(Bar - Beat, Bass, BassKey);
    return style.EndOfTrack().Group("SInt,Main A", DrumsAndBass()).Build();
}

TEST(Ac7Controls, TheBendRangeTheTrackSetBeforeTheSectionOpensATrackThatBendsFirst) {
    struct Case {
        bool OwnRange;
        std::vector<Control> Expected;
    };
    const Case cases[] = {
        {false, {{0, BendRange, 7}, {96, PitchBend, 127}}},
        {true, {{0, BendRange, 2}, {96, PitchBend, 127}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.OwnRange);
        auto loaded = LoadBytes(RangeSetBefore(c.OwnRange));
        ASSERT_GT(loaded->ws.Listing.Checkpoints.size(), 2u);
        EXPECT_EQ(ControlsOf(TrackOf(Convert(loaded->ws), Variation1, Ac7BassPart)), c.Expected);
    }
}

// Main A and Fill In AA of one bar; the track holds an expression value for the fill just ahead of
// the fill's marker, on its first tick, and Main A's last value half a tick before its end.
TEST(Ac7Controls, AControlGoesToTheElementOfItsTimeAndOneInTheLastHalfTickToTheLastTick) {
    StyleBuilder style(1920);
    style.TimeSignature(0, 4, 2).Marker(0, "Main A").NoteOn(0, Drums, Kick, 100);
    style.Controller(4 * 1920 - 5, Drums, CcExpression, 40)
        .Controller(5, Drums, CcExpression, 110)
        .Marker(0, "Fill In AA")
        .NoteOn(0, Drums, Kick, 100);
    auto loaded = LoadBytes(style.EndOfTrack(4 * 1920).Group("Main A,Fill In AA", DrumsAndBass()).Build());
    const Ac7Conversion conversion = Convert(loaded->ws);
    EXPECT_EQ(ControlsOf(TrackOf(conversion, Variation1, Ac7DrumPart)),
              (std::vector<Control>{{383, Expression, 40}}));
    EXPECT_EQ(ControlsOf(TrackOf(conversion, Fill1, Ac7DrumPart)),
              (std::vector<Control>{{0, Expression, 110}}));
}

TEST(Ac7Controls, ASectionOfNoLengthAheadOnTheSameTickTakesWhatTheTrackHoldsAheadOfItsMarker) {
    // The track's set-up ahead of its first marker, then a set-up section and Main A on the same tick:
    // Main A takes the set-up section's expression (ahead of its own marker), not the modulation
    // ahead of both, as it would take notes.
    StyleBuilder style(Beat);
    style.TimeSignature(0, 4, 2)
        .Controller(0, Bass, CcModulation, 10)
        .Marker(0, "SInt")
        .Controller(0, Bass, CcExpression, 70)
        .Marker(0, "Main A")
        .NoteOn(0, Bass, BassKey, 90)
        .NoteOff(Bar, Bass, BassKey);
    auto loaded = LoadBytes(style.EndOfTrack().Group("SInt,Main A", DrumsAndBass()).Build());
    EXPECT_EQ(ControlsOf(TrackOf(Convert(loaded->ws), Variation1, Ac7BassPart)),
              (std::vector<Control>{{0, Expression, 70}}));
}

TEST(Ac7Controls, ARampDenserThanTheTicksKeepsOneValueATickAndAHeldValueCostsNothing) {
    // At 1920 per quarter an AC7 tick is 20 style ticks: a step every 4 is five steps a tick. Step k
    // is rounded to tick (2k + 5) / 10, so tick t holds steps up to 5t + 2 (the last tick the rest).
    constexpr std::uint32_t Step = 4;
    constexpr int Steps = 4 * 1920 / Step;
    StyleBuilder style(1920);
    style.TimeSignature(0, 4, 2).Marker(0, "Main A").NoteOn(0, Bass, BassKey, 90);
    for (int k = 0; k < Steps; ++k) {
        style.Controller(k == 0 ? 0 : Step, Bass, CcExpression, static_cast<std::uint8_t>(k % 128));
        Bend(style, 0, Bass, static_cast<std::uint16_t>(8192 + 4 * k)); // a bend byte up every 16 steps
        style.Controller(0, Bass, CcModulation, 64);                    // held all along
    }
    style.NoteOff(Step, Bass, BassKey);
    auto loaded = LoadBytes(style.EndOfTrack().Group("Main A", DrumsAndBass()).Build());
    const Ac7Conversion conversion = Convert(loaded->ws);
    std::map<std::uint8_t, std::vector<Control>> byCode;
    for (const Control& control : ControlsOf(TrackOf(conversion, Variation1, Ac7BassPart)))
        byCode[control.Code].push_back(control);
    EXPECT_EQ(byCode[Modulation], (std::vector<Control>{{0, Modulation, 64}}));
    const auto& levels = byCode[Expression];
    ASSERT_EQ(levels.size(), 384u);
    for (std::uint32_t t = 0; t < levels.size(); ++t) {
        const std::uint32_t last = t + 1 < levels.size() ? 5 * t + 2 : Steps - 1;
        EXPECT_EQ(levels[t], (Control{t, Expression, static_cast<std::uint8_t>(last % 128)}));
    }
    // The bend byte of tick t is (5t + 2 + 8) / 16: each value once, on the first tick that has it.
    const auto& bends = byCode[PitchBend];
    ASSERT_EQ(bends.size(), 121u);
    for (std::size_t i = 0; i < bends.size(); ++i) {
        EXPECT_EQ(bends[i].Value, i);
        EXPECT_EQ(bends[i].Tick, i == 0 ? 0u : (16 * i - 10 + 4) / 5);
    }
    EXPECT_TRUE(Ac7FileOf(conversion).Ok());
}

// Main A and Main B of 16 bars whose bass moves its expression on every tick: each variation that
// holds them takes 18 KB, so four of them would pass 64 KB and three fit.
Bytes ControlsPastTheLimit() {
    constexpr std::uint16_t Ppqn = 96; // a style tick is an AC7 tick
    constexpr std::uint32_t Ticks = 16 * 4 * Ppqn;
    StyleBuilder style(Ppqn);
    style.TimeSignature(0, 4, 2);
    for (const char* section : {"Main A", "Main B"}) {
        style.Marker(0, section).NoteOn(0, Bass, BassKey, 90).NoteOn(0, Drums, Kick, 100);
        for (std::uint32_t t = 0; t < Ticks; ++t)
            style.Controller(t == 0 ? 0 : 1, Bass, CcExpression,
                             static_cast<std::uint8_t>(t % 2 == 0 ? 100 : 90));
        style.NoteOff(1, Bass, BassKey);
    }
    return style.EndOfTrack().Group("Main A,Main B", DrumsAndBass()).Build();
}

TEST(Ac7Controls, AFileThatWouldPassSixtyFourKilobytesDropsTheControlsOfItsLastElementsFirst) {
    auto loaded = LoadBytes(ControlsPastTheLimit());
    const Ac7Conversion conversion = Convert(loaded->ws);
    const Ac7FileResult file = Ac7FileOf(conversion);
    ASSERT_TRUE(file.Ok()) << file.Refusal;
    EXPECT_LE(file.Bytes.size(), MaxAc7FileSize);
    const std::string warnings = AllWarnings(conversion);
    EXPECT_NE(
        warnings.find("more than the 65535 keyboards load: the 6144 control events of Variation 4 are left "
                      "out (the notes stay); it is "),
        std::string::npos)
        << warnings;
    // Variation 4 (Main B again) lost its controls, the others keep theirs, and every note stays.
    constexpr int Variation3 = 7;
    constexpr int Variation4 = 8;
    EXPECT_TRUE(ControlsOf(TrackOf(conversion, Variation4, Ac7BassPart)).empty());
    for (const int e : {Variation1, Variation2, Variation3})
        EXPECT_EQ(ControlsOf(TrackOf(conversion, e, Ac7BassPart)).size(), 16u * 384) << e;
    for (const int e : {Variation1, Variation2, Variation3, Variation4})
        EXPECT_EQ(TrackOf(conversion, e, Ac7BassPart).Events.size() -
                      ControlsOf(TrackOf(conversion, e, Ac7BassPart)).size(),
                  2u)
            << e;
}

TEST(Ac7Controls, TheChannelStreamsHoldNotesOnlyAndTheControlsAreReadFromTheKeptTrack) {
    auto loaded = LoadBytes(BassWithControls());
    const Workspace& ws = loaded->ws;
    TimedEvent event;
    for (std::size_t at = 0; ReadTimedEventAt(*ws.ChannelStreams[1][Bass], at, event); at += TimedEventSize)
        EXPECT_LT(event.Status & Status::KindMask, Status::Aftertouch);
    const SectionControls main = ReadSectionControls(ws, 1, Bass);
    // Volume, expression, bend, modulation, cutoff, release, sustain, volume, two bends, sustain,
    // expression: the range's selections are no events of their own, its data entry is the range.
    ASSERT_EQ(main.Events.size(), 13u);
    EXPECT_EQ(main.Events[1].Kind, ControlKind::BendRange);
    EXPECT_EQ(main.Events[1].Value, 12u);
    EXPECT_EQ(main.BendRangeAtStart, NoBendRange);
    EXPECT_TRUE(ReadSectionControls(ws, 1, Drums).Events.empty());
}

TEST(Ac7Controls, EveryRealStyleGivesCheckedFilesUnderTheLimitWithOneControlOfACodeATick) {
    if (testing::RealStylePaths().empty())
        GTEST_SKIP() << "no styles at " << VORELIN_STYLES_DIR;
    std::size_t written = 0;
    testing::ForEachRealAc7Conversion([&](const Workspace&, Ac7Generation, const Ac7Conversion& conversion) {
        if (!conversion.Ok())
            return;
        const Ac7FileResult file = Ac7FileOf(conversion);
        ASSERT_TRUE(file.Ok()) << file.Refusal;
        EXPECT_LE(file.Bytes.size(), MaxAc7FileSize);
        for (const Ac7ElementPlan& element : conversion.Plan.Elements)
            for (const Ac7TrackPlan& track : element.Tracks) {
                std::map<std::uint8_t, Control> last;
                for (const Control& control : ControlsOf(track)) {
                    if (const auto before = last.find(control.Code); before != last.end()) {
                        EXPECT_LT(before->second.Tick, control.Tick);
                        EXPECT_NE(before->second.Value, control.Value);
                    }
                    last[control.Code] = control;
                    ++written;
                }
            }
    });
    EXPECT_GT(written, 0u);
}

} // namespace
} // namespace vorelin
