// How the AC7 conversion of a style places and shapes what it writes, against what the style
// holds: each note on its nearest tick from its section's start, downbeat hits recorded ahead of
// their marker, drum notes as the keyboards' own files end them, the starting tempo and the part
// volumes at the keyboards' level; the exact timing the CKF conversion offers; and every real style.
#include "ac7/Ac7Reader.h"
#include "convert/Ac7Conversion.h"
#include "convert/PartConverter.h"
#include "convert/SectionAssignment.h"
#include "demo/StyleBuilder.h"
#include "style/StyleLoader.h"
#include "tests/support/Ac7Placement.h"
#include "tests/support/RealStyles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorelin {
namespace {

using namespace demo;
using testing::LoadBytes;

constexpr std::uint8_t Drums = 9; // the style channels of the fixtures, routed to the same destinations
constexpr std::uint8_t Bass = 10;
constexpr std::uint8_t Kick = 36;
constexpr std::uint8_t Crash = 49;
constexpr std::uint8_t BassKey = 36; // a bass written on C stays where it is
constexpr int Variation1 = 1;
constexpr int Fill1 = 3;
constexpr std::uint32_t AcBar = 384; // 4/4 at 96 ticks per quarter

std::vector<CasmChunk> DrumsAndBass() {
    return {Ctab(Drums, "Drums", Drums), Ctab(Bass, "Bass", Bass)};
}

Ac7Conversion Convert(const Workspace& ws, Ac7Generation generation = Ac7Generation::Twelve,
                      bool keepVolumes = false) {
    Ac7ConvertOptions options;
    options.Generation = generation;
    options.KeepVolumes = keepVolumes;
    Ac7Conversion conversion = ConvertStyleToAc7(ws, options);
    EXPECT_TRUE(conversion.Ok()) << conversion.Refusal;
    EXPECT_TRUE(Ac7FileOf(conversion).Ok());
    return conversion;
}

// The events of element e's track of part p (its first one).
std::vector<Ac7TimedEvent> EventsOf(const Ac7Conversion& conversion, int e, int p) {
    for (const Ac7TrackPlan& track : conversion.Plan.Elements.at(static_cast<std::size_t>(e)).Tracks)
        if (track.Part == p)
            return track.Events;
    ADD_FAILURE() << "no track of part " << p << " in element " << e;
    return {};
}

std::vector<std::uint32_t> NoteOnTicks(const std::vector<Ac7TimedEvent>& events) {
    std::vector<std::uint32_t> ticks;
    for (const Ac7TimedEvent& event : events)
        if (event.Code <= MaxMidiData && event.Value > 0)
            ticks.push_back(event.Tick);
    return ticks;
}

std::string AllWarnings(const Ac7Conversion& conversion) {
    std::string text;
    for (const std::string& warning : conversion.Warnings)
        text += warning + "\n";
    return text;
}

// A one-bar Main A whose drums hit every gap ticks, count times from the section's start.
Bytes EvenHits(std::uint16_t ppqn, std::uint32_t gap, int count) {
    StyleBuilder style(ppqn);
    style.TimeSignature(0, 4, 2).Marker(0, "Main A");
    std::uint32_t at = 0;
    for (int k = 0; k < count; ++k, at += gap)
        style.NoteOn(k == 0 ? 0 : gap, Drums, Kick, 100);
    return style.EndOfTrack(4 * ppqn - (at - gap)).Group("Main A", DrumsAndBass()).Build();
}

struct HitsCase {
    std::uint16_t Ppqn;
    std::uint32_t Gap;
    std::vector<std::uint32_t> Ticks; // where the hits sound, to the nearest tick
};

TEST(Ac7Timing, EachNoteIsOnTheTickNearestItsPlaceHoweverManyGapsComeBeforeIt) {
    const HitsCase cases[] = {
        {1920, 247, {0, 12, 25, 37, 49, 62, 74, 86}}, // 12.35 ticks apart: cut per gap, 12 each
        {480, 61, {0, 12, 24, 37, 49, 61, 73, 85}},   // 12.2 apart
        {1920, 10, {0, 1, 1, 2, 2, 3, 3, 4}},         // half a tick apart: a half goes up
        {96, 13, {0, 13, 26, 39, 52, 65, 78, 91}},    // the file's own resolution: as it is
    };
    for (const HitsCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Ppqn << " per quarter, hits " << c.Gap << " apart");
        auto loaded = LoadBytes(EvenHits(c.Ppqn, c.Gap, static_cast<int>(c.Ticks.size())));
        EXPECT_EQ(NoteOnTicks(EventsOf(Convert(loaded->ws), Variation1, Ac7DrumPart)), c.Ticks);
    }
}

TEST(Ac7Timing, ThePartsOfAnElementEndTogetherAndANoteOffAtTheEndIsReleasedThere) {
    // At 1920 per quarter a gap of 39 ticks is 1.95 AC7 ticks: cut per gap, the drums' 196 gaps
    // lost 186 ticks against the bass's two.
    constexpr std::uint32_t Gap = 39;
    constexpr std::uint32_t Bar = 4 * 1920;
    constexpr int Hits = Bar / Gap + 1;
    constexpr std::uint32_t Last = (Hits - 1) * Gap;
    StyleBuilder style(1920);
    style.TimeSignature(0, 4, 2).Marker(0, "Main A").NoteOn(0, Bass, BassKey, 90);
    for (int k = 0; k < Hits; ++k)
        style.NoteOn(k == 0 ? 0 : Gap, Drums, Kick, 100);
    style.NoteOff(0, Bass, BassKey).NoteOn(0, Bass, BassKey + 7, 90).NoteOff(Bar - Last, Bass, BassKey + 7);
    auto loaded = LoadBytes(style.EndOfTrack().Group("Main A", DrumsAndBass()).Build());
    const Ac7Conversion conversion = Convert(loaded->ws);
    const auto drums = NoteOnTicks(EventsOf(conversion, Variation1, Ac7DrumPart));
    const auto bass = EventsOf(conversion, Variation1, Ac7BassPart);
    ASSERT_EQ(drums.size(), std::size_t{Hits});
    EXPECT_EQ(drums.back(), 382u); // 7644 x 96 / 1920 = 382.2
    ASSERT_EQ(bass.size(), 4u);
    EXPECT_EQ(bass[1].Tick, 382u); // the first bass note ends where the last hit sounds
    EXPECT_EQ(bass[2].Tick, 382u);
    EXPECT_EQ(bass[3].Tick, AcBar); // the second one at the element's end
    EXPECT_EQ(bass[3].Value, 0);
    EXPECT_EQ(AllWarnings(conversion).find("left out"), std::string::npos) << AllWarnings(conversion);
}

TEST(Ac7Timing, AHitInTheElementsLastHalfTickGoesOnItsLastTick) {
    // 1915 of 1920 per quarter before the bar's end is 383.75 ticks: the element's end, were it rounded.
    StyleBuilder style(1920);
    style.TimeSignature(0, 4, 2)
        .Marker(0, "Main A")
        .NoteOn(0, Drums, Kick, 100)
        .NoteOn(4 * 1920 - 5, Drums, Kick, 100);
    auto loaded = LoadBytes(style.EndOfTrack(5).Group("Main A", DrumsAndBass()).Build());
    const Ac7Conversion conversion = Convert(loaded->ws);
    EXPECT_EQ(NoteOnTicks(EventsOf(conversion, Variation1, Ac7DrumPart)),
              (std::vector<std::uint32_t>{0, 383}));
}

// Main A and Fill In AA of one bar each; the track holds the fill's first hit of each part just
// ahead of the fill's marker, as a style recorded with its downbeat a moment early does.
Bytes DownbeatAheadOfItsMarker() {
    constexpr std::uint32_t Bar = 4 * 480;
    StyleBuilder style(480);
    style.TimeSignature(0, 4, 2)
        .Marker(0, "Main A")
        .NoteOn(0, Drums, Kick, 100)
        .NoteOn(0, Bass, BassKey, 90)
        .NoteOff(480, Bass, BassKey)
        .NoteOn(Bar - 480, Drums, Crash, 110)
        .NoteOn(0, Bass, BassKey + 5, 90)
        .Marker(0, "Fill In AA")
        .NoteOff(240, Bass, BassKey + 5)
        .NoteOn(240, Drums, Kick, 100)
        .NoteOn(0, Bass, BassKey, 90)
        .NoteOff(480, Bass, BassKey);
    return style.EndOfTrack(Bar - 960).Group("Main A,Fill In AA", DrumsAndBass()).Build();
}

struct DownbeatCase {
    int Part;
    std::uint8_t Key;
    std::vector<std::uint32_t> VariationTicks; // of note-ons
    std::vector<std::uint32_t> FillTicks;
};

TEST(Ac7Timing, ADownbeatHitAheadOfItsMarkerPlaysAtTheStartOfItsOwnElement) {
    auto loaded = LoadBytes(DownbeatAheadOfItsMarker());
    const DownbeatCase cases[] = {
        {Ac7DrumPart, Crash, {0}, {0, 96}},
        {Ac7BassPart, BassKey + 5, {0}, {0, 96}},
    };
    for (Ac7Generation generation : {Ac7Generation::Twelve, Ac7Generation::Six}) {
        const Ac7Conversion conversion = Convert(loaded->ws, generation);
        EXPECT_EQ(AllWarnings(conversion).find("left out"), std::string::npos) << AllWarnings(conversion);
        for (const DownbeatCase& c : cases) {
            SCOPED_TRACE(Ac7PartName(c.Part));
            EXPECT_EQ(NoteOnTicks(EventsOf(conversion, Variation1, c.Part)), c.VariationTicks);
            const auto fill = EventsOf(conversion, Fill1, c.Part);
            EXPECT_EQ(NoteOnTicks(fill), c.FillTicks);
            ASSERT_FALSE(fill.empty());
            EXPECT_EQ(fill.front().Code, c.Key);
        }
        // The bass note ends where the fill has it, half a beat in.
        const auto bass = EventsOf(conversion, Fill1, Ac7BassPart);
        ASSERT_EQ(bass.size(), 4u);
        EXPECT_EQ(bass[1].Tick, 48u);
        EXPECT_EQ(bass[1].Value, 0);
    }
    // The CKF conversion places such a hit as it always has: in the section the track holds it in.
    ConvertStyle(loaded->ws, loaded->ui);
    std::vector<std::uint8_t> keys;
    ForEachPatternEvent(loaded->ws.PatternStreams[2][DrumsPart]->Bytes(), [&keys](const PatternEvent& event) {
        if (event.Key <= MaxMidiData && event.Value > 0)
            keys.push_back(event.Key);
    });
    EXPECT_EQ(keys, (std::vector<std::uint8_t>{Kick, Crash}));
}

TEST(Ac7Timing, DrumNotesEndAsTheGenerationsOwnDrumTracksEndThem) {
    // At 1920 per quarter: a hit whose note-off is a quarter of a tick later (no length once rounded),
    // a long one, and two hits of one key a tick apart.
    StyleBuilder style(1920);
    style.TimeSignature(0, 4, 2)
        .Marker(0, "Main A")
        .NoteOn(0, Drums, Kick, 100)
        .NoteOff(5, Drums, Kick)
        .NoteOn(955, Drums, Crash, 100)
        .NoteOff(960, Drums, Crash)
        .NoteOn(0, Drums, Kick, 100)
        .NoteOn(20, Drums, Kick, 100);
    auto loaded = LoadBytes(style.EndOfTrack(4 * 1920 - 1940).Group("Main A", DrumsAndBass()).Build());
    struct Case {
        Ac7Generation Generation;
        std::vector<Ac7TimedEvent> Expected;
    };
    const Case cases[] = {
        {Ac7Generation::Twelve, {{0, Kick, 100}, {48, Crash, 100}, {96, Kick, 100}, {97, Kick, 100}}},
        {Ac7Generation::Six,
         {{0, Kick, 100},
          {1, Kick, 0},
          {48, Crash, 100},
          {49, Crash, 0},
          {96, Kick, 100},
          {97, Kick, 0},
          {97, Kick, 100},
          {98, Kick, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Generation == Ac7Generation::Twelve ? "12" : "6");
        const auto events = EventsOf(Convert(loaded->ws, c.Generation), Variation1, Ac7DrumPart);
        ASSERT_EQ(events.size(), c.Expected.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(events[i].Tick, c.Expected[i].Tick);
            EXPECT_EQ(events[i].Code, c.Expected[i].Code);
            EXPECT_EQ(events[i].Value, c.Expected[i].Value);
        }
    }
}

constexpr std::uint32_t Microseconds(double bpm) {
    return static_cast<std::uint32_t>(60000000 / bpm + 0.5);
}

TEST(Ac7Timing, TheTempoIsTheStylesStartingTempoToTheNearestBpm) {
    struct Case {
        const char* Name;
        std::vector<std::uint32_t> Tempi; // the first at the start, the second in the ending
        std::uint8_t Expected;
        bool Warned;
    };
    const Case cases[] = {
        {"an ending that slows down", {Microseconds(128), Microseconds(58)}, 128, false},
        {"a tempo between two whole ones", {Microseconds(157.6)}, 158, false},
        {"no tempo at all", {}, 120, false},
        {"a tempo above AC7's", {Microseconds(300)}, 255, true},
        {"a tempo below AC7's", {Microseconds(12)}, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StyleBuilder style(480);
        style.TimeSignature(0, 4, 2);
        if (!c.Tempi.empty())
            style.Tempo(0, c.Tempi[0]);
        style.Marker(0, "Main A").NoteOn(0, Drums, Kick, 100).Marker(1920, "Ending A");
        if (c.Tempi.size() > 1)
            style.Tempo(0, c.Tempi[1]);
        style.NoteOn(0, Drums, Kick, 100).EndOfTrack(1920);
        auto loaded = LoadBytes(style.Group("Main A,Ending A", DrumsAndBass()).Build());
        const Ac7Conversion conversion = Convert(loaded->ws);
        EXPECT_EQ(conversion.Plan.Tempo, c.Expected);
        EXPECT_EQ(AllWarnings(conversion).find("tempo") != std::string::npos, c.Warned)
            << AllWarnings(conversion);
    }
}

// Main A with its drums and, when melodic is above 0, its bass at these volumes.
Bytes AtVolumes(std::uint8_t melodic, std::uint8_t drums) {
    StyleBuilder style(480);
    style.TimeSignature(0, 4, 2).Controller(0, Drums, Cc::Volume, drums);
    if (melodic > 0)
        style.Controller(0, Bass, Cc::Volume, melodic);
    style.Marker(0, "Main A").NoteOn(0, Drums, Kick, 100);
    if (melodic > 0)
        style.NoteOn(0, Bass, BassKey, 90).NoteOff(480, Bass, BassKey);
    return style.EndOfTrack(melodic > 0 ? 1440 : 1920).Group("Main A", DrumsAndBass()).Build();
}

TEST(Ac7Timing, PartVolumesRiseTogetherToTheKeyboardsLevel) {
    struct Case {
        const char* Name;
        Ac7Generation Generation;
        bool Keep;
        std::uint8_t Melodic, Drums;                 // in the style; no bass for 0
        std::uint8_t ExpectedMelodic, ExpectedDrums; // in the file
    };
    const Case cases[] = {
        {"a style's usual level", Ac7Generation::Twelve, false, 57, 66, 95, 110},
        {"kept as the style has them", Ac7Generation::Twelve, true, 57, 66, 57, 66},
        {"the loudest part at 127 at most", Ac7Generation::Twelve, false, 40, 100, 51, 127},
        {"louder than the keyboards", Ac7Generation::Twelve, false, 100, 127, 91, 115},
        {"drums alone", Ac7Generation::Twelve, false, 0, 66, 0, 110},
        {"the older keyboards' level", Ac7Generation::Six, false, 57, 66, 104, 121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto loaded = LoadBytes(AtVolumes(c.Melodic, c.Drums));
        const Ac7Conversion conversion = Convert(loaded->ws, c.Generation, c.Keep);
        for (const Ac7ElementPlan& element :
             {conversion.Plan.Elements[Variation1], conversion.Plan.Elements[2]}) {
            EXPECT_EQ(element.Mixer[Ac7DrumPart][Ac7Mixer::Volume], c.ExpectedDrums);
            if (c.Melodic > 0) {
                EXPECT_EQ(element.Mixer[Ac7BassPart][Ac7Mixer::Volume], c.ExpectedMelodic);
            }
            // A part with nothing to play keeps its default record.
            EXPECT_EQ(element.Mixer[Ac7PercussionPart], DefaultAc7Mixer(Ac7PercussionPart));
        }
    }
}

// The DRUMS pattern of Main A in the CKF conversion, timed as asked.
std::vector<std::uint8_t> CkfDrums(const Bytes& style, std::optional<CkfTiming> timing) {
    auto loaded = LoadBytes(style);
    if (timing)
        loaded->ws.Timing = *timing;
    ConvertPart(loaded->ws, loaded->ui, 1, Drums, 2, DrumsPart);
    EXPECT_TRUE(loaded->ui.Messages.empty());
    return loaded->ws.PatternStreams[2][DrumsPart]->Bytes();
}

TEST(CkfTiming, ExactTimingIsAskedForAndTheUsualConversionStaysTheDefault) {
    // Hits 12.2 ticks apart at 480 per quarter: cut per gap they come at 0, 12, 24, 36, 48.
    const Bytes style = EvenHits(480, 61, 5);
    struct Case {
        const char* Name;
        std::optional<CkfTiming> Timing;
        std::vector<std::uint8_t> Pattern;
    };
    const Case cases[] = {
        {"the default", std::nullopt, {0,  Kick, 100, 12,   Kick, 100,  12, Kick, 100, 12, Kick, 100,
                                       12, Kick, 100, 0x50, 0xFF, 0x01, 0,  0xFC, 0,   0,  0xFF, 0}},
        {"per gap", CkfTiming::PerGap, {0,  Kick, 100, 12,   Kick, 100,  12, Kick, 100, 12, Kick, 100,
                                        12, Kick, 100, 0x50, 0xFF, 0x01, 0,  0xFC, 0,   0,  0xFF, 0}},
        {"exact", // 0, 12.2, 24.4, 36.6, 48.8 to the nearest
         CkfTiming::Exact,
         {0,  Kick, 100, 12,   Kick, 100,  12, Kick, 100, 13, Kick, 100,
          12, Kick, 100, 0x4F, 0xFF, 0x01, 0,  0xFC, 0,   0,  0xFF, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CkfDrums(style, c.Timing), c.Pattern);
    }
}

TEST(CkfTiming, ALoadKeepsTheTimingChosen) {
    Workspace ws;
    ws.Timing = CkfTiming::Exact;
    ResetForLoad(ws);
    EXPECT_EQ(ws.Timing, CkfTiming::Exact);
}

// Where a note may be: within half a tick of its place, or on the element's last tick when it sounds
// in the last half tick.
void ExpectOnItsNearestTick(const testing::PlacedNote& note, std::uint32_t length) {
    const double error = note.Placed - note.Exact;
    const bool lastHalfTick = note.Placed + 1 == length && note.Exact > length - 0.5 && note.Exact < length;
    EXPECT_TRUE((error >= -0.5 && error <= 0.5) || lastHalfTick)
        << "placed at " << note.Placed << ", sounds at " << note.Exact;
}

TEST(Ac7Timing, InEveryRealStyleEachNoteIsOnItsNearestTickAndThePartsEndTogether) {
    if (testing::RealStylePaths().empty())
        GTEST_SKIP() << "no styles at " << VORELIN_STYLES_DIR;
    std::size_t notes = 0;
    testing::ForEachRealAc7Conversion(
        [&](const Workspace& ws, Ac7Generation, const Ac7Conversion& conversion) {
            if (!conversion.Ok())
                return;
            const std::uint32_t bar = Ac7BarTicks(conversion.Plan.TimeSigNum, conversion.Plan.TimeSigDen);
            for (const testing::TrackPlacement& track : testing::PlacementsOf(ws, conversion)) {
                SCOPED_TRACE(::testing::Message() << "element " << track.Element << ", part " << track.Part);
                ASSERT_TRUE(track.Matched);
                const std::uint32_t length =
                    bar * conversion.Plan.Elements[static_cast<std::size_t>(track.Element)].Bars;
                for (const testing::PlacedNote& note : track.Notes)
                    ExpectOnItsNearestTick(note, length);
                notes += track.Notes.size();
            }
            // Every track lasts its element, so the parts, each ending where its notes are, end together.
            const Ac7FileResult file = Ac7FileOf(conversion);
            ASSERT_TRUE(file.Ok()) << file.Refusal;
            for (const Ac7ElementReport& element : ReadAc7(file.Bytes).Elements)
                for (const Ac7TrackReport& track : element.Tracks)
                    EXPECT_TRUE(track.LengthMatches || track.Empty);
        });
    EXPECT_GT(notes, 0u);
}

} // namespace
} // namespace vorelin
