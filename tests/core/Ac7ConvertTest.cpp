// Styles and CKF files into AC7 rhythms: a fixture that shows each mapping rule, and every real
// style of the shared collection into both generations.
#include "ac7/Ac7Events.h"
#include "ac7/Ac7Reader.h"
#include "ckf/CkfLoader.h"
#include "ckf/CkfWriter.h"
#include "convert/Ac7Conversion.h"
#include "convert/SectionAssignment.h"
#include "demo/DemoStyle.h"
#include "demo/StyleBuilder.h"
#include "style/StyleLoader.h"
#include "tests/support/RealStyles.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace vorelin {
namespace {

using namespace demo;
using testing::LoadBytes;

// Main A and Fill In AA of one bar: percussion on channel 8, drums on 9, a bass on 10 written on
// D, a chord part on 11 with a channel for major and one for minor chords, and a channel 12 routed nowhere
// AC7 has.
Bytes Fixture(bool noteAfterTheEnd = true) {
    StyleBuilder style(480);
    style.TimeSignature(0, 4, 2).Program(0, 10, 33).Controller(0, 9, 0, 127).Program(0, 9, 25);
    for (const char* name : {"Main A", "Fill In AA"}) {
        style.Marker(0, name)
            .NoteOn(0, 8, 70, 90)
            .NoteOn(0, 9, 36, 100)
            .NoteOn(0, 10, 38, 100)
            .NoteOn(0, 11, 64, 80)
            .NoteOn(0, 12, 67, 80)
            .NoteOn(0, 5, 72, 80)
            .NoteOff(480, 10, 38)
            .NoteOff(0, 11, 64)
            .NoteOff(0, 12, 67)
            .NoteOff(0, 5, 72)
            .NoteOn(1440 - 1, 9, 38, 100); // the last tick of the bar
        if (noteAfterTheEnd) // past the element's end, in a section of one bar, not on the next one's start
            style.NoteOn(481, 9, 40, 100).NoteOff(1, 9, 40);
        else
            style.NoteOff(1, 9, 38);
    }
    return style.EndOfTrack()
        .Group("Main A,Fill In AA",
               {Ctab(8, "Perc", 8), Ctab(9, "Drums", 9), Ctab(10, "Bass", 10, 2, 0, {0, 3, 7, 28, 127, 1}),
                PlayingOn(Ctab(11, "Chord", 11, 0, 2, {0, 2, 7, 0, 100, 0}), 0x7FFF800FF),
                PlayingOn(Ctab(12, "MinorChord", 11, 0, 8), 0x7FF00), Ctab(5, "Phrase", 3)})
        .Build();
}

struct Track {
    std::vector<Ac7Event> Events;
    Ac7TrackReport Report;
};

// The tracks of element e and part p in the written file.
std::vector<Track> TracksOf(const std::vector<std::uint8_t>& file, int e, int p) {
    Ac7Image image;
    const Ac7Report report = ReadAc7(file, image);
    std::vector<Track> tracks;
    for (const Ac7TrackReport& t : report.Elements[static_cast<std::size_t>(e)].Tracks) {
        if (t.Part != p)
            continue;
        const auto& bytes = t.InDrum ? image.DrumTracks[t.Index] : image.OtherTracks[t.Index];
        Track track{{}, t};
        ForEachAc7Event(std::span(bytes).subspan(t.InDrum ? 0 : 3),
                        [&](const Ac7Event& ev) { track.Events.push_back(ev); });
        tracks.push_back(track);
    }
    return tracks;
}

std::vector<std::uint8_t> NoteKeys(const Track& track) {
    std::vector<std::uint8_t> keys;
    for (const Ac7Event& ev : track.Events)
        if (IsAc7Note(ev.Code) && ev.Value > 0)
            keys.push_back(ev.Code);
    return keys;
}

TEST(Ac7Convert, EachStyleChannelGoesToItsOwnPartByTheMappingRules) {
    auto loaded = LoadBytes(Fixture());
    for (Ac7Generation generation : {Ac7Generation::Twelve, Ac7Generation::Six}) {
        SCOPED_TRACE(generation == Ac7Generation::Twelve ? "12" : "6");
        const Ac7Conversion conversion = ConvertStyleToAc7(loaded->ws, {generation, nullptr});
        ASSERT_TRUE(conversion.Ok()) << conversion.Refusal;
        const Ac7FileResult file = Ac7FileOf(conversion);
        ASSERT_TRUE(file.Ok()) << file.Refusal;
        const Ac7Report report = ReadAc7(file.Bytes);
        ASSERT_TRUE(report.Valid());
        EXPECT_EQ(report.ElementCount, Ac7ElementCount(generation));
        for (int e : {1, 2, 3}) { // Variations 1 and 2 from Main A (no Main B), Fill 1 from Fill In AA
            SCOPED_TRACE(e);
            EXPECT_EQ(report.Elements[static_cast<std::size_t>(e)].Bars, 1);
            // Percussion holds channel 8 alone, although channel 9's stream carries its notes too.
            EXPECT_EQ(NoteKeys(TracksOf(file.Bytes, e, Ac7PercussionPart).at(0)),
                      std::vector<std::uint8_t>{70});
            // Drums are not transposed; the note on the next bar has no place.
            EXPECT_EQ(NoteKeys(TracksOf(file.Bytes, e, Ac7DrumPart).at(0)),
                      (std::vector<std::uint8_t>{36, 38}));
            // The bass written on D is moved to C; its starter comes from the part table.
            const Track bass = TracksOf(file.Bytes, e, Ac7BassPart).at(0);
            EXPECT_EQ(NoteKeys(bass), std::vector<std::uint8_t>{36});
            EXPECT_EQ(bass.Report.Starter[0], e == 3 || e == 1 || e == 2 ? 0 : 14); // bass basic
            EXPECT_EQ(bass.Report.Starter[1], 0x70);                                // break G, retrigger on
            EXPECT_EQ(bass.Report.Starter[2], 0x80 | 28);                           // F-root, lowest note
            // A major and a minor source make a major-only and a minor-only track of one part.
            const auto chords = TracksOf(file.Bytes, e, 3);
            ASSERT_EQ(chords.size(), 2u);
            EXPECT_EQ(chords[0].Report.Indicator, 0x82);
            EXPECT_EQ(chords[1].Report.Indicator, 0xA2);
            EXPECT_EQ(chords[0].Report.Starter[0], 6);    // a Maj7 source: the 7th table
            EXPECT_EQ(chords[0].Report.Starter[1], 0x79); // break G, inversion 7th, retrigger off
            for (const auto& track : {bass, chords[0]})
                EXPECT_TRUE(track.Report.LengthMatches);
        }
        // The tones: the bass's program, the drum kit of bank 127 at bank 120.
        const Ac7MixerRecord& bassMixer = report.Mixer[8 + Ac7BassPart];
        EXPECT_EQ(bassMixer[Ac7Mixer::Program], 33);
        EXPECT_EQ(bassMixer[Ac7Mixer::Bank], generation == Ac7Generation::Twelve ? 0 : 64);
        EXPECT_EQ(report.Mixer[8 + Ac7DrumPart][Ac7Mixer::Bank], 120);
        EXPECT_EQ(report.Mixer[8 + Ac7DrumPart][Ac7Mixer::Program], 25);
        std::string warnings;
        for (const auto& w : conversion.Warnings)
            warnings += w + "\n";
        EXPECT_NE(warnings.find("channel 5 (Phrase): no AC7 part"), std::string::npos) << warnings;
        EXPECT_NE(warnings.find("Intro: the style has no section"), std::string::npos) << warnings;
        EXPECT_NE(warnings.find("notes at or after the element's end"), std::string::npos) << warnings;
    }
}

TEST(Ac7Convert, ATimeSignatureTheFormatCannotHoldIsRefused) {
    StyleBuilder style(480);
    style.TimeSignature(0, 9, 2).Marker(0, "Main A").NoteOn(0, 9, 36, 100).EndOfTrack(9 * 480);
    auto loaded = LoadBytes(style.Group("Main A", {Ctab(9, "Drums", 9)}).Build());
    const Ac7Conversion conversion = ConvertStyleToAc7(loaded->ws, {});
    EXPECT_FALSE(conversion.Ok());
    EXPECT_NE(conversion.Refusal.find("9/4"), std::string::npos) << conversion.Refusal;
}

TEST(Ac7Convert, ToneMapRulesWinInOrderAndWrongLinesAreNamed) {
    Ac7ToneMap map;
    EXPECT_TRUE(
        ParseAc7ToneMap("# bass\n0 33 = 2 33\n* 33 = 5 39  # later, never used\n127 * = 120 40\n", map)
            .empty());
    EXPECT_EQ(KeyboardTone({true, 33, 0}, Ac7BassPart, Ac7Generation::Twelve, &map).Bank, 2);
    EXPECT_EQ(KeyboardTone({true, 33, 8}, Ac7BassPart, Ac7Generation::Twelve, &map).Bank, 5);
    EXPECT_EQ(KeyboardTone({true, 7, 127}, Ac7DrumPart, Ac7Generation::Six, &map).Program, 40);
    EXPECT_TRUE(KeyboardTone({true, 7, 127}, Ac7DrumPart, Ac7Generation::Six, nullptr).Guessed);
    Ac7ToneMap wrong;
    const auto problems = ParseAc7ToneMap("0 33 = 2\n\n0 33 = 2 128\nx 1 = 0 0\n", wrong);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].rfind("line 1:", 0), 0u);
    EXPECT_EQ(problems[1].rfind("line 3:", 0), 0u);
    EXPECT_EQ(problems[2].rfind("line 4:", 0), 0u);
}

// Counts the note-ons with a velocity of channel c's own that sound in style section s: those of its
// stream up to the next section's start, and those the stream before holds on s's first tick.
std::size_t OwnNoteOns(const Workspace& ws, int s, int c) {
    const std::uint32_t start = ws.SectionStarts[s];
    const std::uint32_t next = s < ws.SectionCount ? ws.SectionStarts[s + 1] : 0xFFFFFFFFu;
    std::size_t count = 0;
    for (int from = s > 0 ? s - 1 : s; from <= s; ++from) {
        TimedEvent event;
        for (std::size_t at = 0; ReadTimedEventAt(*ws.ChannelStreams[from][c], at, event); at += 8)
            if ((event.Status & 0xF0) == 0x90 && (event.Status & 0x0F) == c && event.Data2 > 0 &&
                event.Data1 < 128 && event.Data2 < 128 && event.Time >= start &&
                (from < s || event.Time < next))
                ++count;
    }
    return count;
}

void ExpectPartsHoldTheirChannels(const Workspace& ws, const Ac7Conversion& conversion,
                                  const Ac7Report& report) {
    std::map<std::pair<int, int>, std::size_t> next;
    for (const Ac7TrackSource& source : conversion.Sources) {
        std::size_t& index = next[{source.Element, source.Part}];
        std::vector<const Ac7TrackReport*> tracks;
        for (const auto& t : report.Elements[static_cast<std::size_t>(source.Element)].Tracks)
            if (t.Part == source.Part)
                tracks.push_back(&t);
        ASSERT_LT(index, tracks.size());
        EXPECT_EQ(tracks[index++]->Notes, source.Notes);
        // Every note-on of the channel is in the track, but those the element's end leaves out.
        if (!ws.SectionNames[source.Section].empty() && ws.ChannelStreams[source.Section][source.Channel]) {
            EXPECT_EQ(source.Notes + source.Dropped, OwnNoteOns(ws, source.Section, source.Channel));
        }
    }
}

// Each file written is valid, and every part holds exactly the notes of its source channel.
void ExpectBothGenerationsHoldTheirChannels(const Workspace& ws) {
    for (Ac7Generation generation : {Ac7Generation::Twelve, Ac7Generation::Six}) {
        SCOPED_TRACE(generation == Ac7Generation::Twelve ? "12" : "6");
        const Ac7Conversion conversion = ConvertStyleToAc7(ws, {generation, nullptr});
        const Ac7FileResult file = Ac7FileOf(conversion);
        ASSERT_TRUE(file.Ok()) << file.Refusal;
        const Ac7Report report = ReadAc7(file.Bytes);
        ASSERT_TRUE(report.Valid());
        ExpectPartsHoldTheirChannels(ws, conversion, report);
    }
}

TEST(Ac7Convert, TheDemoStyleConvertsToBothGenerationsWithEveryNoteInItsPart) {
    auto loaded = LoadBytes(DemoStyle());
    ExpectBothGenerationsHoldTheirChannels(loaded->ws);
}

TEST(Ac7Convert, EveryRealStyleConvertsToBothGenerationsOrIsRefusedWithAReason) {
    if (testing::RealStylePaths().empty())
        GTEST_SKIP() << "no styles at " << VORELIN_STYLES_DIR;
    std::size_t written = 0;
    testing::ForEachRealAc7Conversion(
        [&](const Workspace& ws, Ac7Generation, const Ac7Conversion& conversion) {
            const Ac7FileResult file = Ac7FileOf(conversion);
            if (!file.Ok()) {
                EXPECT_FALSE(file.Refusal.empty());
                return;
            }
            ++written;
            EXPECT_LE(file.Bytes.size(), MaxAc7FileSize);
            const Ac7Report report = ReadAc7(file.Bytes);
            ASSERT_TRUE(report.Valid());
            ExpectPartsHoldTheirChannels(ws, conversion, report);
        });
    EXPECT_GT(written, 0u);
    std::cout << "AC7 files written: " << written << "\n";
}

TEST(Ac7Convert, ACkfFileKeepsItsPatternsOnTheirParts) {
    auto loaded = LoadBytes(Fixture(false));
    ConvertStyle(loaded->ws, loaded->ui);
    const auto ckf = BuildCkfImage(loaded->ws, loaded->ui);
    ASSERT_TRUE(ckf);
    auto ws = std::make_unique<Workspace>();
    ASSERT_TRUE(LoadCkf(*ws, *ckf).empty());
    const Ac7Conversion conversion = ConvertCkfToAc7(*ws, {Ac7Generation::Twelve, nullptr});
    ASSERT_TRUE(conversion.Ok()) << conversion.Refusal;
    const Ac7FileResult file = Ac7FileOf(conversion);
    ASSERT_TRUE(file.Ok()) << file.Refusal;
    ExpectPartsHoldTheirChannels(*ws, conversion, ReadAc7(file.Bytes));
    // Main A's DRUMS (channels 8 and 9 together in a CKF part) on Drum; BASS as converted (on D).
    EXPECT_EQ(NoteKeys(TracksOf(file.Bytes, 1, Ac7DrumPart).at(0)), (std::vector<std::uint8_t>{70, 36, 38}));
    EXPECT_EQ(NoteKeys(TracksOf(file.Bytes, 1, Ac7BassPart).at(0)), std::vector<std::uint8_t>{38});
    EXPECT_TRUE(TracksOf(file.Bytes, 1, Ac7PercussionPart).at(0).Report.Empty);
}

// A bass on channel 10 of Main A whose program changes come as the given events.
Bytes BassWithPrograms(std::initializer_list<std::initializer_list<std::uint8_t>> programs) {
    StyleBuilder style(480);
    style.TimeSignature(0, 4, 2);
    for (const auto& program : programs)
        style.Event(0, program);
    style.Marker(0, "Main A").NoteOn(0, 10, 38, 100).NoteOff(480, 10, 38);
    return style.EndOfTrack(1440).Group("Main A", {Ctab(10, "Bass", 10)}).Build();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

TEST(Ac7Convert, AProgramChangeAbove127IsNoProgramAndIsNamed) {
    const std::string named = "Bass: the style's program change 200 on channel 10 names no program";
    const struct {
        const char* Name;
        Bytes Style;
        std::uint8_t Program; // the keyboard tone's program on the 12-element generation
        bool Warned;
    } cases[] = {
        // With no program at all, the part named Bass gets a bass.
        {"only a damaged one", BassWithPrograms({{0xCA, 0xC8}}), 33, true},
        {"a good one after it", BassWithPrograms({{0xCA, 0xC8}, {0xCA, 33}}), 33, true},
        {"a good one before it", BassWithPrograms({{0xCA, 33}, {0xCA, 0xC8}}), 33, false},
        {"the highest program", BassWithPrograms({{0xCA, 127}}), 127, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto loaded = LoadBytes(c.Style);
        const Ac7Conversion conversion = ConvertStyleToAc7(loaded->ws, {Ac7Generation::Twelve, nullptr});
        ASSERT_TRUE(conversion.Ok()) << conversion.Refusal;
        const Ac7FileResult file = Ac7FileOf(conversion);
        ASSERT_TRUE(file.Ok()) << file.Refusal;
        const Ac7Report report = ReadAc7(file.Bytes);
        ASSERT_TRUE(report.Valid()) << Joined(report.Problems);
        for (std::size_t e : {std::size_t{1}, std::size_t{2}}) // Variations 1 and 2, both from Main A
            EXPECT_EQ(report.Mixer[Ac7Parts * e + Ac7BassPart][Ac7Mixer::Program], c.Program);
        const std::string warnings = Joined(conversion.Warnings);
        EXPECT_EQ(warnings.find(named) != std::string::npos, c.Warned) << warnings;
        EXPECT_EQ(warnings.find(named), warnings.rfind(named)) << "said once: " << warnings;
    }
}

TEST(Ac7Convert, AStyleWithoutTicksPerQuarterIsRefusedForItsDivision) {
    const struct {
        std::uint16_t Division;
        const char* Reason;
    } cases[] = {
        {0, "the style's ticks per quarter is 0"},
        {0xE728, "SMPTE time division is not supported"}, // 25 frames a second, 40 ticks a frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Division);
        StyleBuilder style(c.Division);
        style.TimeSignature(0, 4, 2).Marker(0, "Main A").NoteOn(0, 9, 36, 100).EndOfTrack(1920);
        auto loaded = LoadBytes(style.Group("Main A", {Ctab(9, "Drums", 9)}).Build());
        const Ac7Conversion conversion = ConvertStyleToAc7(loaded->ws, {});
        EXPECT_FALSE(conversion.Ok());
        EXPECT_NE(conversion.Refusal.find(c.Reason), std::string::npos) << conversion.Refusal;
    }
    EXPECT_EQ(ConvertStyleToAc7(Workspace(), {}).Refusal, "no style is loaded");
}

std::string Repeated(const std::string& text, std::size_t count) {
    std::string repeated;
    repeated.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

TEST(Ac7Convert, ToneMapProblemsQuoteALineShortAndStopAfterTen) {
    const std::string ellipsis = "\x85";
    const struct {
        const char* Name;
        std::string Map;
        std::size_t Problems;
        std::string First; // how the first problem quotes its line
        std::string Last;  // how the last problem begins
    } cases[] = {
        {"a line of 10 MB", "1 2 = 3 " + std::string(10'000'000, '7') + "\n", 1,
         "\"1 2 = 3 " + std::string(52, '7') + ellipsis + "\"", "line 1:"},
        {"a line of two million words", Repeated("1 ", 2'000'000), 1,
         "\"" + Repeated("1 ", 30) + ellipsis + "\"", "line 1:"},
        {"a line of 60 characters", std::string(60, 'x') + "\n", 1, "\"" + std::string(60, 'x') + "\"",
         "line 1:"},
        {"blanks around a line and CR LF", "  x 1 = 0 0 \t\r\n", 1, "\"x 1 = 0 0\"", "line 1:"},
        {"ten wrong lines", Repeated("x\n", 10), 10, "\"x\"", "line 10:"},
        {"eleven", Repeated("x\n", 11), 11, "\"x\"", "and 1 more wrong line"},
        {"a million among good ones", "* * = 1 2\n" + Repeated("0 0 = 0\n", 1'000'000) + "1 * = 3 4\n", 11,
         "line 2: \"0 0 = 0\"", "and 999990 more wrong lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ac7ToneMap map;
        const auto problems = ParseAc7ToneMap(c.Map, map);
        ASSERT_EQ(problems.size(), c.Problems);
        EXPECT_NE(problems.front().find(c.First), std::string::npos) << problems.front();
        EXPECT_EQ(problems.back().rfind(c.Last, 0), 0u) << problems.back();
        for (const auto& problem : problems)
            EXPECT_LT(problem.size(), 200u);
    }
    Ac7ToneMap map; // the good lines among the wrong ones still count
    ParseAc7ToneMap("* * = 1 2\n" + Repeated("x\n", 20) + "1 * = 3 4\n", map);
    ASSERT_EQ(map.Rules.size(), 2u);
    EXPECT_EQ(map.Rules[1].Line, 22);
}

} // namespace
} // namespace vorelin
