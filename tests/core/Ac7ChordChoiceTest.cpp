// Which style channels take an AC7 part and with which chord flags, by the chords the part table
// says each channel plays on: small styles built in code for each rule, and every real style.
#include "ac7/Ac7Format.h"
#include "convert/Ac7Conversion.h"
#include "demo/StyleBuilder.h"
#include "style/StyleLoader.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace vorelin {
namespace {

using namespace demo;
using testing::LoadBytes;
using testing::RecordingUi;
namespace fs = std::filesystem;

// Chord types as the part table numbers them (bit n for type n): min to dim7 are minor; bit 34 is
// no chord held.
constexpr std::uint64_t EveryChord = 0x3FFFFFFFF;
// Bits 8 to 18, eleven types. Together with MajorChords it covers the 34 types without overlap,
// which the major-only and minor-only flags depend on.
constexpr std::uint64_t MinorChords = 0x7FF00;
constexpr std::uint64_t MajorChords = EveryChord & ~MinorChords;
// Outside EveryChord, so a mask has to add it by name. It needs a 64-bit one: shifting a plain int
// by 34 is undefined.
constexpr std::uint64_t NoChord = std::uint64_t{1} << 34;
// Bits 8 to 16; with DimAndDim7 (bits 17 and 18) it makes up exactly MinorChords, so a case can
// split the minor side between two channels.
constexpr std::uint64_t MinToMinMaj9 = 0x1FF00;
constexpr std::uint64_t DimAndDim7 = 0x60000;
// 18 bits are set, 12 of them major and 6 minor, so either flag would silence the channel on
// chords it plays on.
constexpr std::uint64_t SeventhsAndTensions = 0x2FFC7C50; // as the real styles' "root" channels
constexpr std::uint16_t EveryRoot = 0xFFF;
// Bit n is the root n semitones above C: bits 0, 1, 2 and 11 here, and bits 3 to 10 in
// DSharpToASharp. The two share no root and together give EveryRoot.
constexpr std::uint16_t CToDAndB = 0x807;
constexpr std::uint16_t DSharpToASharp = 0x7F8;
// Numbers of the chord a channel was recorded over, counted as the mask bits are: Min is bit 8,
// the first of MinorChords, and Dim is bit 17.
constexpr std::uint8_t Maj = 0;
constexpr std::uint8_t Maj7 = 2;
constexpr std::uint8_t Min = 8;
constexpr std::uint8_t Dim = 17;
constexpr int Variation1 = 1; // element 2, from Main A
constexpr std::uint8_t MajorOnly = Ac7Format::MajorOnlyFlag;
constexpr std::uint8_t MinorOnly = Ac7Format::MinorOnlyFlag;

// A source channel and its part table entry. Channels with the same Dest compete for one part;
// Chords and Roots say when each sounds, while ChordType is only the chord it was recorded over.
struct StyleChannel {
    std::uint8_t Channel;
    std::uint8_t Dest;
    std::uint8_t ChordType;
    std::uint64_t Chords;
    std::uint16_t Roots = EveryRoot;
};

using PlacedTrack = std::tuple<int, int, std::uint8_t>; // part, style channel, flags

// Tracks must match completely, in any order. Warnings are fragments that must occur somewhere in
// the conversion's warnings, so an extra warning does not fail a case.
struct ChoiceCase {
    const char* Name;
    std::vector<StyleChannel> Channels;
    std::vector<PlacedTrack> Tracks; // of Variation 1
    std::vector<const char*> Warnings;
};

// Main A of one bar: every channel plays one note, its part table from the case.
Bytes CaseStyle(const ChoiceCase& c) {
    StyleBuilder style(480);
    style.TimeSignature(0, 4, 2).Marker(0, "Main A");
    std::vector<CasmChunk> tables;
    for (const StyleChannel& ch : c.Channels) {
        style.NoteOn(0, ch.Channel, 60, 100);
        tables.push_back(
            PlayingOn(Ctab(ch.Channel, "Ch" + std::to_string(ch.Channel), ch.Dest, 0, ch.ChordType),
                      ch.Chords, ch.Roots));
    }
    // Times are deltas, so only the first note-off carries the 480 ticks and the rest follow at 0,
    // ending all notes together. This relies on a case naming each channel once.
    for (const StyleChannel& ch : c.Channels)
        style.NoteOff(ch.Channel == c.Channels.front().Channel ? 480 : 0, ch.Channel, 60);
    // 480 + 1440 = 1920 ticks, which completes the 4/4 bar at 480 per quarter.
    return style.EndOfTrack(1440).Group("Main A", tables).Build();
}

// AC7 can only tell major from minor, so at most two alternatives fit one part. In the case of
// three, channels 4 and 5 would both need the minor-only flag and would sound together on every
// minor chord; channel 4, with nine types against two, is the one expected to stay. Roots have no
// flag at all, so of channels 3 (four roots) and 13 (eight roots) only 13 is expected.
const ChoiceCase ChoiceCases[] = {
    {"an all-chords channel takes the part from a lower channel playing on some chords",
     {{2, 11, Maj7, SeventhsAndTensions},
      {11, 11, Maj7, EveryChord},
      {10, 10, Maj7, EveryChord},
      {12, 12, Maj7, EveryChord},
      {13, 13, Maj7, EveryChord},
      {14, 14, Maj7, EveryChord},
      {15, 15, Maj7, EveryChord}},
     {{2, 10, 0}, {3, 11, 0}, {3, 2, 0}, {4, 12, 0}, {5, 13, 0}, {6, 14, 0}, {7, 15, 0}},
     {"the style plays channel 2 on 18 of the 34 chord types only"}},
    {"a pair split at major/minor becomes one part's major-only and minor-only tracks",
     {{2, 10, Maj7, MinorChords}, {10, 10, Maj7, MajorChords}},
     {{2, 10, MajorOnly}, {2, 2, MinorOnly}},
     {}},
    {"a channel recorded over a minor chord that plays on every chord is not minor-only",
     {{11, 11, Min, EveryChord}},
     {{3, 11, 0}},
     {}},
    {"of three alternatives the one AC7 cannot keep apart is left out and named",
     {{12, 12, Maj, MajorChords | NoChord}, {4, 12, Min, MinToMinMaj9}, {5, 12, Dim, DimAndDim7}},
     {{4, 12, MajorOnly}, {4, 4, MinorOnly}},
     {"Main A, channel 5 (Ch5): left out; the style plays it instead of channel 4 (Ch4) on dim, dim7",
      "(1 note lost)"}},
    {"channels for different roots: the one on more roots is kept",
     {{3, 13, Maj7, EveryChord, CToDAndB}, {13, 13, Maj7, EveryChord, DSharpToASharp}},
     {{5, 13, 0}},
     {"channel 3 (Ch3): left out; the style plays it instead of channel 13 (Ch13) on the roots C, C#, D, B"}},
    {"a part with only a minor-only track says it is silent on major chords",
     {{11, 11, Maj7, MinorChords}},
     {{3, 11, MinorOnly}},
     {"Variation 1 / Chord 1: silent on major chords"}},
};

TEST(Ac7ChordChoice, PartsAndFlagsFollowTheChordsEachChannelPlaysOn) {
    for (const ChoiceCase& c : ChoiceCases) {
        SCOPED_TRACE(c.Name);
        auto loaded = LoadBytes(CaseStyle(c));
        const Ac7Conversion conversion = ConvertStyleToAc7(loaded->ws, {});
        ASSERT_TRUE(conversion.Ok()) << conversion.Refusal;
        std::vector<PlacedTrack> tracks;
        // The sources cover all elements of the file; the cases describe Variation 1 alone.
        for (const Ac7TrackSource& source : conversion.Sources)
            if (source.Element == Variation1)
                tracks.emplace_back(source.Part, source.Channel, source.Flags);
        std::vector<PlacedTrack> expected = c.Tracks;
        // Both sides are sorted because the order of the sources is not part of the rule.
        std::sort(tracks.begin(), tracks.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(tracks, expected);
        // Joined into one text so that a fragment may match in any of the warnings.
        std::string warnings;
        for (const std::string& w : conversion.Warnings)
            warnings += w + "\n";
        for (const char* w : c.Warnings)
            EXPECT_NE(warnings.find(w), std::string::npos) << w << "\nin:\n" << warnings;
        EXPECT_TRUE(Ac7FileOf(conversion).Ok());
    }
}

// One channel has a Ctab entry and the other a Ctb2 entry, and the loader must keep the masks of
// both. The chord's mask includes bit 34, which a 32-bit field would lose; its roots are not given
// and must come back as all twelve.
TEST(Ac7ChordChoice, BothKindsOfPartTableKeepTheMuteBits) {
    StyleBuilder style(480);
    style.TimeSignature(0, 4, 2).Marker(0, "Main A").NoteOn(0, 10, 36, 100).NoteOn(0, 11, 60, 100);
    auto loaded = LoadBytes(style.EndOfTrack(1920)
                                .Group("Main A", {PlayingOn(Ctab(10, "Bass", 10), MinorChords, CToDAndB),
                                                  PlayingOn(Ctb2(11, "Chord", 11), MajorChords | NoChord)})
                                .Build());
    const ttrack& bass = loaded->ws.StyleParts[1][10];
    const ttrack& chord = loaded->ws.StyleParts[1][11];
    EXPECT_EQ(bass.PlaysOnChords, MinorChords);
    EXPECT_EQ(bass.PlaysOnRoots, CToDAndB);
    EXPECT_EQ(chord.PlaysOnChords, MajorChords | NoChord);
    EXPECT_EQ(chord.PlaysOnRoots, EveryRoot);
}

// What the part table says a channel plays on; tables that leave the bytes 0 say nothing.
std::uint64_t ChordsOf(const ttrack& entry) {
    // Without this, a mask of 0 would share no chord with any other channel, and the pair would
    // wrongly count as alternatives.
    return entry.PlaysOnChords == 0 ? EveryChord | NoChord : entry.PlaysOnChords;
}

std::uint16_t RootsOf(const ttrack& entry) {
    return entry.PlaysOnRoots == 0 ? EveryRoot : entry.PlaysOnRoots;
}

// The chords a track with these flags is heard on. With no chord held, a major-only track sounds
// and a minor-only one is silent.
std::uint64_t SoundsOn(std::uint8_t flags) {
    if (flags == MajorOnly)
        return MajorChords | NoChord;
    return flags == MinorOnly ? MinorChords : EveryChord | NoChord;
}

// A skip in SetUp keeps the test body from running, so a machine without the collection reports a
// skip and not a failure.
class RealStylesChords : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(VORELIN_STYLES_DIR))
            GTEST_SKIP() << "no style collection at " << VORELIN_STYLES_DIR;
    }
};

// Over every real style and both generations: no track is silent on a chord its channel plays on
// for its flag alone, and no two channels of a destination that never sound together (different
// chords or roots) both sound on one chord.
TEST_F(RealStylesChords, TracksSoundOnTheirChannelsChordsAndAlternativesNeverTogether) {
    // Counts conversions that succeeded, so one style can add two, one for each generation.
    int styles = 0;
    for (const auto& item : fs::directory_iterator(VORELIN_STYLES_DIR)) {
        if (item.path().extension() != ".sty")
            continue;
        SCOPED_TRACE(item.path().filename().string());
        RecordingUi ui;
        auto ws = std::make_unique<Workspace>();
        LoadStyle(*ws, ui, item.path().string());
        for (const Ac7Generation generation : {Ac7Generation::Twelve, Ac7Generation::Six}) {
            const Ac7Conversion conversion = ConvertStyleToAc7(*ws, {generation, nullptr});
            // A refused style is no failure here; only the tracks of accepted conversions are
            // checked.
            if (!conversion.Ok())
                continue;
            ++styles;
            const auto& sources = conversion.Sources;
            for (std::size_t i = 0; i < sources.size(); ++i) {
                const Ac7TrackSource& a = sources[i];
                const ttrack& x = ws->StyleParts[a.Section][a.Channel];
                // What remains are chords the channel plays on but its flag silences.
                // SeventhsAndTensions flagged minor-only would leave its 12 major types. NoChord
                // is taken out first, since a minor-only track is silent there by nature.
                EXPECT_EQ(ChordsOf(x) & ~NoChord & ~SoundsOn(a.Flags), 0u)
                    << "element " << a.Element + 1 << " part " << a.Part << " channel " << a.Channel;
                // Starting at i + 1 compares each pair once and never a track with itself.
                for (std::size_t j = i + 1; j < sources.size(); ++j) {
                    const Ac7TrackSource& b = sources[j];
                    const ttrack& y = ws->StyleParts[b.Section][b.Channel];
                    if (a.Element != b.Element || x.DestChannel != y.DestChannel)
                        continue;
                    // Sharing no chord or sharing no root is enough: either way the style never
                    // plays the two at once.
                    const bool alternatives =
                        (ChordsOf(x) & ChordsOf(y)) == 0 || (RootsOf(x) & RootsOf(y)) == 0;
                    // MajorChords and MinorChords pass when flagged major-only and minor-only. Two
                    // channels split by roots alone fail if both are unflagged, as both would then
                    // sound on every chord.
                    EXPECT_FALSE(alternatives && (SoundsOn(a.Flags) & SoundsOn(b.Flags)) != 0)
                        << "element " << a.Element + 1 << ": channels " << a.Channel << " and " << b.Channel;
                }
            }
        }
    }
    // Otherwise a folder without a convertible style would pass with nothing checked.
    if (styles == 0)
        GTEST_SKIP() << "no real style converts";
}

} // namespace
} // namespace vorelin
