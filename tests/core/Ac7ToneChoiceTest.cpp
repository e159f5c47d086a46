// The keyboard tone of each AC7 part made from a style: the style's program where its bank is
// General MIDI's, the part table's word for a style keyboard's own voice, the tone a section sets
// at its start; the tone map's traps; and the tone the built-in synthesizer plays for a channel.
#include "ac7/Ac7Reader.h"
#include "convert/Ac7Conversion.h"
#include "demo/StyleBuilder.h"
#include "platform/TimedMessage.h"
#include "playback/Audition.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace vorelin {
namespace {

using namespace demo;
using testing::LoadBytes;
namespace fs = std::filesystem;

// Builds small styles in memory, converts them to AC7 files, reads the bytes back and compares a
// part's bank and program with the tone expected. OneChannel and KitAndPiano make styles, Convert
// takes them through ConvertStyleToAc7, Ac7FileOf and ReadAc7, and ToneOf picks one part's mixer
// record out of the report. A tone map reaches the conversion as a pointer, null for no map. Other
// tests leave that path: they check the map's parser alone, the tone handed to the built-in
// synthesizer, and real styles from a folder, judged by the conversion's plan.
constexpr std::uint8_t BankSelect = 0;
constexpr std::size_t Variation1 = 1;

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// A one-bar Main A with drums on channel 9 and one melodic channel 11 of the given part-table
// entry, its bank and program set ahead of the first marker.
struct Melodic {
    const char* Name;
    std::uint8_t Dest = 11;
    // In the cases below the first byte is 1 for a fixed root and 2 for a guitar, and the second
    // is 0 for bypass and 0x81 for a bass. The default of 0 and 2 names no instrument, so the tone
    // must then come from the bank, the name or the destination.
    std::array<std::uint8_t, 6> Rules{0, 2, 0, 0, 127, 1};
    std::uint8_t Bank = 0;
    std::uint8_t Program = 0;
};

// The first argument of the builder's calls is a distance from the event before, not a position:
// the note ends after 480 ticks and the track 1440 later, which makes 1920, one 4/4 bar of
// 480-tick quarters. A changed note length needs the end of track changed with it to keep the bar
// whole.
Bytes OneChannel(const Melodic& m) {
    StyleBuilder style(480);
    style.TimeSignature(0, 4, 2).Controller(0, 11, BankSelect, m.Bank).Program(0, 11, m.Program);
    style.Marker(0, "Main A").NoteOn(0, 9, 36, 100).NoteOn(0, 11, 60, 90).NoteOff(480, 11, 60);
    return style.EndOfTrack(1440)
        .Group("Main A", {Ctab(9, "Drums", 9), Ctab(11, m.Name, m.Dest, 0, 0, m.Rules)})
        .Build();
}

struct Converted {
    Ac7Report Report;
    std::string Warnings;
};

// The tone is read from the finished file's bytes, so an error in writing the file shows up as
// well as one in choosing the tone. A refusal is reported with EXPECT because gtest's ASSERT
// macros return without a value and cannot stand in a function that returns one; the steps after
// it still run.
Converted Convert(const Bytes& style, const Ac7ToneMap* map = nullptr) {
    auto loaded = LoadBytes(style);
    const Ac7Conversion conversion = ConvertStyleToAc7(loaded->ws, {Ac7Generation::Twelve, map});
    EXPECT_TRUE(conversion.Ok()) << conversion.Refusal;
    const Ac7FileResult file = Ac7FileOf(conversion);
    EXPECT_TRUE(file.Ok()) << file.Refusal;
    return {ReadAc7(file.Bytes), Joined(conversion.Warnings)};
}

// The bank and program of part p in Variation 1.
std::pair<int, int> ToneOf(const Converted& c, int p) {
    // The report holds the mixer records in one flat row, Ac7Parts of them for an element, so part
    // 3 of element 1 is at Ac7Parts + 3. Main A becomes Variation 1, the second element after the
    // intro.
    const Ac7MixerRecord& record = c.Report.Mixer[Ac7Parts * Variation1 + static_cast<std::size_t>(p)];
    return {record[Ac7Mixer::Bank], record[Ac7Mixer::Program]};
}

TEST(Ac7ToneChoice, AStyleKeyboardsOwnVoiceGetsTheToneItsPartTableNames) {
    // Values for the first two rule bytes: Fixed and Guitar go in the first, Bypass in the second.
    // The cases also pin the order of the clues. "Bass" with rule 0x81 is put down to its name, so
    // the name comes before the rule; "Line" with 0x81 on destination 12 gets the bass rule, so
    // the rule comes before the destination; "Area" has neither and falls back to its destination,
    // 13.
    const std::uint8_t Fixed = 1, Guitar = 2, Bypass = 0;
    const struct {
        const char* Case;
        Melodic Channel;
        int Part; // the AC7 part it lands on
        int Program;
        const char* Warned; // in the warnings; nullptr: no stand-in warning at all
    } cases[] = {
        {"a bass by its name",
         {"Bass", 10, {0, 0x81, 0, 0, 127, 1}, 8, 17},
         Ac7BassPart,
         33,
         "by its part name \"Bass\""},
        {"a fretless bass",
         {"Frtls Bs", 10, {0, 3, 0, 0, 127, 1}, 8, 17},
         Ac7BassPart,
         35,
         "(General MIDI 35)"},
        {"a guitar by its name", {"CleanGtr", 11, {0, 2, 0, 0, 127, 1}, 8, 3}, 3, 27, "bank 8 program 3"},
        {"a steel guitar in words", {"StlGt", 11, {0, 2, 0, 0, 127, 1}, 8, 1}, 3, 25, "by its part name"},
        {"a guitar by its rule", {"C1", 11, {Guitar, 2, 0, 0, 127, 1}, 8, 2}, 3, 25, "guitar rule"},
        {"an effect by its rule", {"Line", 12, {Fixed, Bypass, 0, 0, 127, 1}, 8, 2}, 4, 120, "fixed root"},
        {"a bass by its rule", {"Line", 12, {0, 0x81, 0, 0, 127, 1}, 8, 2}, 4, 33, "bass rule"},
        {"by its destination", {"Area", 13, {0, 2, 0, 0, 127, 1}, 104, 88}, 5, 48, "destination channel 13"},
        {"a General MIDI organ stays", {"Bass", 10, {0, 3, 0, 0, 127, 1}, 0, 17}, Ac7BassPart, 17, nullptr},
        {"a level-2 bank is General MIDI", {"Gt", 11, {0, 2, 0, 0, 127, 1}, 121, 0}, 3, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const Converted converted = Convert(OneChannel(c.Channel));
        // The bank expected is 0 throughout, even for the style's bank 121, since that bank holds
        // General MIDI tones too: bank 121 program 0 must come out as bank 0 program 0.
        EXPECT_EQ(ToneOf(converted, c.Part), (std::pair<int, int>{0, c.Program}));
        const bool standsIn = converted.Warnings.find("stands in") != std::string::npos;
        EXPECT_EQ(standsIn, c.Warned != nullptr) << converted.Warnings;
        if (c.Warned != nullptr) {
            EXPECT_NE(converted.Warnings.find(c.Warned), std::string::npos) << converted.Warnings;
        }
    }
}

TEST(Ac7ToneChoice, TheMapNamesAnotherToneForAStyleKeyboardsVoice) {
    Ac7ToneMap map;
    ASSERT_TRUE(ParseAc7ToneMap("8 17 = 2 33\n", map).empty());
    // The same channel as the first case above, which becomes bank 0 program 33 by its name. The
    // map's program is 33 as well, so it is the bank, 2 and not 0, that shows the rule was used.
    const Converted converted = Convert(OneChannel({"Bass", 10, {0, 0x81, 0, 0, 127, 1}, 8, 17}), &map);
    EXPECT_EQ(ToneOf(converted, Ac7BassPart), (std::pair<int, int>{2, 33}));
    EXPECT_EQ(converted.Warnings.find("stands in"), std::string::npos) << converted.Warnings;
}

// The setup sets channel 11 to a kit; each case's section sets it again, or not, around its note.
TEST(Ac7ToneChoice, AProgramChangeAtASectionsStartIsThatSectionsTone) {
    const struct {
        const char* Case;
        bool BeforeTheNote;
        bool AfterTheNote;
        std::pair<int, int> Tone;
    } cases[] = {
        {"the section's piano", true, false, {0, 0}},
        {"the section's last change before its note", true, true, {0, 0}},
        {"a change after the note is not the tone", false, true, {120, 0}},
        {"no change: the setup's kit", false, false, {120, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        StyleBuilder style(480);
        // Bank 127 makes this a kit, and program 80 comes out as kit 0 of bank 120, where programs
        // 25 and 48 in the tests below keep their numbers. A result of {120, 0} therefore means
        // that the setup's tone was used.
        style.TimeSignature(0, 4, 2).Controller(0, 11, BankSelect, 127).Program(0, 11, 80);
        style.Marker(0, "Main A").NoteOn(0, 9, 36, 100);
        // Bank 0 has to be sent again, or the setup's bank 127 would still hold and the channel
        // would stay a kit. Of the two programs sent at the same tick the later one counts: 0 is
        // expected, not 48.
        if (c.BeforeTheNote)
            style.Controller(0, 11, BankSelect, 0).Program(0, 11, 48).Program(0, 11, 0);
        style.NoteOn(0, 11, 60, 90).NoteOff(480, 11, 60);
        // Sent after the note has ended, so it must not count. If it did, program 52 would show up
        // in place of the tone set before the note.
        if (c.AfterTheNote)
            style.Program(0, 11, 52);
        const Bytes bytes =
            style.EndOfTrack(1440)
                .Group("Main A", {Ctab(9, "Drums", 9), Ctab(11, "Chord", 11, 0, 0, {0, 2, 0, 0, 127, 1})})
                .Build();
        EXPECT_EQ(ToneOf(Convert(bytes), 3), c.Tone);
    }
}

TEST(Ac7ToneChoice, DrumKitsStayTheKeyboardsKits) {
    StyleBuilder style(480);
    style.TimeSignature(0, 4, 2).Controller(0, 9, BankSelect, 127).Program(0, 9, 25);
    style.Marker(0, "Main A").NoteOn(0, 9, 36, 100).NoteOff(480, 9, 36);
    const Converted converted =
        Convert(style.EndOfTrack(1440).Group("Main A", {Ctab(9, "Drums", 9)}).Build());
    EXPECT_EQ(ToneOf(converted, Ac7DrumPart), (std::pair<int, int>{120, 25}));
}

TEST(Ac7ToneChoice, AChannelThatKeepsItsNotesOnAMelodicPartIsNamed) {
    // Rule bytes 1 and 0, a fixed root with bypass, leave the notes as they are when the chord
    // changes. The warning has to give both the channel and the part name, so that the user can
    // find the part.
    const Converted converted = Convert(OneChannel({"Gt FX", 11, {1, 0, 0, 0, 127, 1}, 8, 2}));
    EXPECT_NE(converted.Warnings.find("channel 11 (Gt FX) keeps its notes whatever the chord"),
              std::string::npos)
        << converted.Warnings;
}

// A kit on the Drum part (bank 127 program 48) and a piano on Chord 1 (bank 0 program 0).
Bytes KitAndPiano() {
    StyleBuilder style(480);
    // Channel 11 gets a program but no bank select, so it counts as bank 0. The map rule "0 0 =
    // 120 0" below depends on that to match it.
    style.TimeSignature(0, 4, 2).Controller(0, 9, BankSelect, 127).Program(0, 9, 48).Program(0, 11, 0);
    style.Marker(0, "Main A").NoteOn(0, 9, 36, 100).NoteOn(0, 11, 60, 90).NoteOff(480, 11, 60);
    return style.EndOfTrack(1440)
        .Group("Main A", {Ctab(9, "Drums", 9), Ctab(11, "Piano", 11, 0, 0, {0, 2, 0, 0, 127, 1})})
        .Build();
}

TEST(Ac7ToneChoice, ARuleTurnsAKitMelodicOrBackOnlyWhereItNamesTheBank) {
    // Rules match the style's own bank and program, 127 48 for the kit, and not the AC7 bank 120
    // it is turned into. With * for the bank, a rule whose result is of the other kind is passed
    // over: "* * = 5 4" changes the piano to {5, 4} and leaves the kit at {120, 48}. A rule that
    // gives the bank as a number may cross from kit to melodic tone or back.
    const struct {
        const char* Map;
        std::pair<int, int> Drum;
        std::pair<int, int> Chord;
    } cases[] = {
        {"* 48 = 0 48\n", {120, 48}, {0, 0}},   // strings on the Drum part: no
        {"* 0 = 120 0\n", {120, 48}, {0, 0}},   // a kit for the piano: no
        {"* * = 5 4\n", {120, 48}, {5, 4}},     // every melodic tone
        {"* * = 120 1\n", {120, 1}, {0, 0}},    // every kit
        {"127 48 = 0 48\n", {0, 48}, {0, 0}},   // named: the kit's bank
        {"0 0 = 120 0\n", {120, 48}, {120, 0}}, // named: the piano's bank
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Map);
        Ac7ToneMap map;
        ASSERT_TRUE(ParseAc7ToneMap(c.Map, map).empty());
        const Converted converted = Convert(KitAndPiano(), &map);
        EXPECT_EQ(ToneOf(converted, Ac7DrumPart), c.Drum);
        EXPECT_EQ(ToneOf(converted, 3), c.Chord);
    }
}

TEST(Ac7ToneChoice, ToneMapTextTraps) {
    const struct {
        const char* Case;
        // A std::string, because the NUL case needs its length given: 12 bytes of rule text and 3
        // after them make 15, where a plain C string would end at the NUL. The byte-order mark is
        // a literal of its own, since the 8 that follows would otherwise be read as one more digit
        // of the \xBF escape.
        std::string Text;
        std::size_t Rules;
        const char* Problem; // the one problem, or nullptr for none
    } cases[] = {
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "8 17 = 0 33\n",
         1, nullptr},
        {"no blanks around =", "8 17=0 33\n", 1, nullptr},
        {"a blank after =", "8 17= 0 33\n", 1, nullptr},
        {"a blank before =", "8 17 =0 33\r\n", 1, nullptr},
        {"two =", "8 17 = 0 = 33\n", 0, "line 1:"},
        {"a NUL byte", std::string("8 17 = 0 33\n\0\x01\x02", 15), 0, "not a text file: it holds a NUL byte"},
        {"mostly control bytes", "8 17 = 0 33\n\x01\x02\x03\x04\x05\x06\x07\x08\x0E\x0F\x10\x11\x12\x13", 0,
         "not a text file: 14 of its 26 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        Ac7ToneMap map;
        const std::vector<std::string> problems = ParseAc7ToneMap(c.Text, map);
        // Text refused as binary must leave no rules behind, although its first line is a good
        // rule. In the control-byte case 14 of 26 bytes count: the newline, itself a control
        // character, is not among them.
        EXPECT_EQ(map.Rules.size(), c.Rules);
        if (c.Problem == nullptr) {
            EXPECT_TRUE(problems.empty()) << Joined(problems);
        } else {
            ASSERT_EQ(problems.size(), 1u) << Joined(problems);
            // rfind with position 0 tests whether the problem starts with the text expected. The
            // size check above must come first, as it stops the test before an empty list is
            // indexed.
            EXPECT_EQ(problems[0].rfind(c.Problem, 0), 0u) << problems[0];
        }
    }
}

TEST(Ac7ToneChoice, AnAc7CopyIsWarnedThatTheMapIsNotApplied) {
    // The map has no rules, yet one warning is expected: what counts is that a map was given, not
    // what it holds.
    Ac7ToneMap map;
    EXPECT_TRUE(Ac7CopyWarnings(nullptr).empty());
    ASSERT_EQ(Ac7CopyWarnings(&map).size(), 1u);
    EXPECT_NE(Ac7CopyWarnings(&map)[0].find("not applied"), std::string::npos);
}

// The stream's program change stays the style's; the built-in synthesizer is told the stand-in.
TEST(Ac7ToneChoice, TheBuiltInSynthesizerPlaysTheStandIn) {
    const struct {
        const char* Case;
        Melodic Channel;
        ToneOverride Tone;
    } cases[] = {
        {"a style keyboard's bass", {"Bass", 10, {0, 0x81, 0, 0, 127, 1}, 8, 17}, {10, 33}},
        {"a General MIDI organ", {"Organ", 11, {0, 2, 0, 0, 127, 1}, 0, 17}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        auto loaded = LoadBytes(OneChannel(c.Channel));
        const PlayableStream play = StyleChannelPlay(loaded->ws, 1, 11);
        // The override names the destination channel, 10 for the bass, while the stream's program
        // change below is still on the style's channel 11 (0xCB is 0xC0 + 11). A part already on
        // General MIDI's bank gives an empty override.
        EXPECT_EQ(play.SynthTone, c.Tone);
        TimedEvent first;
        ASSERT_TRUE(ReadTimedEventAt(play.Stream, 0, first));
        EXPECT_EQ(first.Status, 0xCB);
        EXPECT_EQ(first.Data1, c.Channel.Program);
    }
}

TEST(Ac7ToneChoice, TonedMessagesSetTheToneFirstAndKeepIt) {
    // Two program changes and a note: 0xCA and 0x9A are on channel 10, the one with the override,
    // and 0xC3 is on channel 3.
    const std::vector<TimedMessage> messages = {{0, 0xCA, 17, 0}, {5, 0xC3, 17, 0}, {5, 0x9A, 40, 90}};
    TimedMessageList list(messages);
    TonedMessages toned(list, {10, 33});
    std::vector<TimedMessage> played;
    for (TimedMessage m; toned.Next(m);)
        played.push_back(m);
    // Three messages go in and four come out. Program 33 is set on channel 10 before anything
    // else, the stream's own change to 17 on that channel is turned into 33 so that it cannot undo
    // the override, and channel 3 keeps its 17.
    const std::vector<TimedMessage> expected = {
        {0, 0xCA, 33, 0}, {0, 0xCA, 33, 0}, {5, 0xC3, 17, 0}, {5, 0x9A, 40, 90}};
    EXPECT_EQ(played, expected);
}

// Every real style: a melodic part on a style keyboard's own bank whose name says bass or guitar
// gets a tone of that family, and one on General MIDI's bank keeps the style's program.
TEST(Ac7ToneChoice, RealStylesPartsSoundAsTheirNamesSay) {
    if (!fs::exists(fs::path(VORELIN_STYLES_DIR) / "MANIFEST.tsv"))
        GTEST_SKIP() << "no style collection at " << VORELIN_STYLES_DIR;
    int checked = 0;
    for (const auto& path : fs::directory_iterator(VORELIN_STYLES_DIR)) {
        if (path.path().extension() != ".sty")
            continue;
        SCOPED_TRACE(path.path().filename().string());
        std::ifstream in(path.path(), std::ios::binary);
        auto loaded = LoadBytes(Bytes(std::istreambuf_iterator<char>(in), {}));
        const Workspace& ws = loaded->ws;
        const Ac7Conversion conversion = ConvertStyleToAc7(ws, {Ac7Generation::Twelve, nullptr});
        // A style the converter refuses is passed over, as refusals are not judged here; the count
        // at the end guards against a run in which nothing was checked.
        if (!conversion.Ok())
            continue;
        const StyleToneTable tones = StyleTones(ws);
        std::set<std::pair<int, int>> mixed; // each part's first track gives its mixer record
        for (const Ac7TrackSource& source : conversion.Sources) {
            if (IsAc7DrumPart(source.Part) || !mixed.insert({source.Element, source.Part}).second)
                continue;
            const StyleTone& tone = tones.Sections[source.Section][source.Channel];
            if (tone.BankMsb >= 126)
                continue; // a style kit on a melodic part
            std::string name = ws.StyleParts[source.Section][source.Channel].PartName;
            // The cast to unsigned char is needed because std::tolower is undefined for negative
            // values, which a char above 127 can be.
            for (char& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            const auto& record = conversion.Plan.Elements[static_cast<std::size_t>(source.Element)]
                                     .Mixer[static_cast<std::size_t>(source.Part)];
            SCOPED_TRACE(name);
            ++checked;
            const ToneFamily family = FamilyOf(record[Ac7Mixer::Program]);
            // The order of these branches matters. A part on General MIDI's banks is held to its
            // exact program whatever its name says, and "fx" is tried before "gt" because a name
            // such as "Gt FX" holds both and should be a sound effect, not a guitar. Parts whose
            // name matches none of these are counted but not judged.
            if (tone.HasProgram && (tone.BankMsb == 0 || tone.BankMsb == 121)) {
                EXPECT_EQ(record[Ac7Mixer::Program], tone.Program);
            } else if (name.find("bass") != std::string::npos || name.rfind("bs", 0) == 0) {
                EXPECT_EQ(family, ToneFamily::Bass);
            } else if (name.find("fx") != std::string::npos) {
                EXPECT_EQ(family, ToneFamily::SoundEffects); // a guitar's noises
            } else if (name.find("gt") != std::string::npos || name.find("guit") != std::string::npos) {
                EXPECT_EQ(family, ToneFamily::Guitar);
            }
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace vorelin
