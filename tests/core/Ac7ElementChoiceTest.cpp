// Which style section feeds which AC7 element: the default intro and ending over styles of every
// shape of intros, the user's choice, the texts that choose nothing, and the name bytes a style's
// name becomes.
#include "ac7/Ac7Build.h"
#include "ac7/Ac7Reader.h"
#include "convert/Ac7Conversion.h"
#include "demo/StyleBuilder.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorelin {
namespace {

using demo::StyleBuilder;
using testing::LoadBytes;

// Builds small styles in memory, loads them into a Workspace and asks which section an AC7 element
// gets. The defaults are read from DefaultAc7Section and again from the converted plan. A user's
// choices go as text through ParseAc7ElementChoices into the options that ConvertStyleToAc7 reads,
// and come back as the plan's bar counts and the section indexes of the sources. The sections
// mostly differ in length, so a bar count tells which one was used. The last tests follow a
// style's file name into the 12 name bytes.
constexpr std::uint32_t Bar = 1920; // 4/4 at 480 per quarter
constexpr std::uint32_t Beat = 480;
// Indexes count from 0, but the numbers a user writes count from 1: "4=break" below chooses index
// 3, which is Fill 1. The second intro and ending lie after the first six elements, so the
// 6-element generation has no place for them.
constexpr int IntroElement = 0;
constexpr int EndingElement = 5;
constexpr int SecondIntroElement = 6;
constexpr int SecondEndingElement = 11;

// Bars must be at least 1 when Notes is true, because StyleOf takes a beat off the unsigned length
// for the note.
struct Section {
    const char* Name;
    std::uint32_t Bars;
    bool Notes = true;
};

// Main A of 2 bars, then the given sections, each a drum note on its first beat when it has notes,
// and a part table that sends the drums to the rhythm part in every section.
demo::Bytes StyleOf(const std::vector<Section>& sections) {
    StyleBuilder style(480);
    style.TimeSignature(0, 4, 2);
    // Ticks from the last event written to the next marker. A 2-bar section is 3840 ticks long;
    // with a note, its note-off has already used 480 of them and 3360 are left. Without a note all
    // 3840 are left.
    std::uint32_t wait = 0;
    std::vector<Section> all{{"Main A", 2}};
    all.insert(all.end(), sections.begin(), sections.end());
    std::string names;
    for (const Section& section : all) {
        names += (names.empty() ? "" : ",") + std::string(section.Name);
        style.Marker(wait, section.Name);
        wait = section.Bars * Bar;
        if (section.Notes) {
            style.NoteOn(0, 9, 36, 100).NoteOff(Beat, 9, 36);
            wait -= Beat;
        }
    }
    // The rest of the last section goes before the end of track. Without it that section would end
    // with its last event, one beat after its marker or at once.
    return style.EndOfTrack(wait).Group(names, {demo::Ctab(9, "Drums", 9)}).Build();
}

// Turns the -1 of an element without a section into the "none" of the cases, so that it is not
// used as an index.
std::string SectionName(const Workspace& ws, int s) {
    return s < 0 ? "none" : ws.SectionNames[s];
}

TEST(Ac7ElementChoice, TheIntroAndEndingAreTheLongestWithNotesOfAtMostTwelveBars) {
    // The order of the sections matters. Where two are equally long, Ending B stands before Ending
    // A in the style and Ending A is still expected: a tie goes by letter, not by place. The same
    // holds when none has notes, where the 2-bar Intro A wins over an earlier Intro B of 3 bars.
    struct Case {
        const char* What;
        std::vector<Section> Sections;
        const char* Intro;
        const char* Ending;
    } cases[] = {
        {"a one-bar Intro A gives way to the longest",
         {{"Intro A", 1}, {"Intro B", 4}, {"Intro C", 8}, {"Ending A", 1}, {"Ending B", 3}},
         "Intro C",
         "Ending B"},
        {"one over twelve bars is passed over; twelve is not over",
         {{"Intro A", 1}, {"Intro B", 4}, {"Intro C", 13}, {"Ending A", 12}, {"Ending B", 13}},
         "Intro B",
         "Ending A"},
        {"of two as long, the first",
         {{"Intro A", 4}, {"Intro B", 4}, {"Ending B", 2}, {"Ending A", 2}},
         "Intro A",
         "Ending A"},
        {"a longer one without notes is passed over",
         {{"Intro A", 2}, {"Intro B", 6, false}, {"Ending A", 3}, {"Ending C", 9, false}},
         "Intro A",
         "Ending A"},
        {"all over twelve bars: the shortest",
         {{"Intro A", 16}, {"Intro B", 14}, {"Ending A", 20}, {"Ending B", 30}},
         "Intro B",
         "Ending A"},
        {"none with notes: the first named, as long as it is",
         {{"Intro B", 3, false}, {"Intro A", 2, false}, {"Ending A", 1, false}},
         "Intro A",
         "Ending A"},
        {"only the later letters", {{"Intro C", 3}, {"Ending D", 2}}, "Intro C", "Ending D"},
        {"none at all", {}, "none", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const auto loaded = LoadBytes(StyleOf(c.Sections));
        const Workspace& ws = loaded->ws;
        EXPECT_EQ(SectionName(ws, DefaultAc7Section(ws, IntroElement)), c.Intro);
        EXPECT_EQ(SectionName(ws, DefaultAc7Section(ws, EndingElement)), c.Ending);
        // The hidden slots stay empty unless chosen, whatever the style has.
        EXPECT_EQ(DefaultAc7Section(ws, SecondIntroElement), -1);
        EXPECT_EQ(DefaultAc7Section(ws, SecondEndingElement), -1);

        const Ac7Conversion conversion = ConvertStyleToAc7(ws, {});
        ASSERT_TRUE(conversion.Ok()) << conversion.Refusal;
        const int intro = DefaultAc7Section(ws, IntroElement);
        // The conversion must follow the same default. An intro over twelve bars is not shortened:
        // the 14-bar Intro B gives an element of 14 bars. Without an intro the element still has
        // one bar.
        EXPECT_EQ(conversion.Plan.Elements[IntroElement].Bars, intro < 0 ? 1u : ws.SectionBars[intro]);
    }
}

TEST(Ac7ElementChoice, AChosenSectionFeedsItsElementWhateverItsName) {
    const auto loaded = LoadBytes(StyleOf({{"Intro A", 1},
                                           {"Intro B", 4},
                                           {"Main B", 3},
                                           {"Ending A", 5},
                                           {"Ending B", 7},
                                           {"Fill In AA", 1},
                                           {"Break", 2}}));
    const Workspace& ws = loaded->ws;
    // Element is the index that the last text of the case names. Letter case does not count, and
    // blanks around either side of the '=' are dropped. The final case puts a choice for Fill 1
    // first, to show that a second choice still reaches its own element.
    struct Case {
        std::vector<std::string> Texts;
        int Element;
        unsigned Bars;
        const char* Section;
    } cases[] = {
        {{"Intro=Intro A"}, IntroElement, 1, "Intro A"},
        {{"intro 2=INTRO b"}, SecondIntroElement, 4, "Intro B"},
        {{"Ending 2=Ending B"}, SecondEndingElement, 7, "Ending B"},
        {{" Ending = Ending A "}, EndingElement, 5, "Ending A"},
        {{"Variation 1=Main B"}, 1, 3, "Main B"},
        {{"4=break"}, 3, 2, "Break"},
        {{"Fill 1=Fill In AA", "Variation 4=Intro B"}, 8, 4, "Intro B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Texts.front());
        Ac7ConvertOptions options;
        // An empty answer means that all texts were accepted. The generation goes in because it
        // decides which elements exist: "Ending 2" passes here with the default one and is refused
        // below for six elements.
        ASSERT_EQ(ParseAc7ElementChoices(c.Texts, options.Generation, options.Sections), "");
        const Ac7Conversion conversion = ConvertStyleToAc7(ws, options);
        ASSERT_TRUE(conversion.Ok()) << conversion.Refusal;
        EXPECT_EQ(conversion.Plan.Elements[static_cast<std::size_t>(c.Element)].Bars, c.Bars);
        // Without a source for the element the loop would check nothing and pass. The name is
        // needed beside the bar count because some lengths repeat: Break and Main A both have 2
        // bars.
        bool fromIt = false;
        for (const Ac7TrackSource& source : conversion.Sources)
            if (source.Element == c.Element) {
                EXPECT_EQ(ws.SectionNames[source.Section], c.Section);
                fromIt = true;
            }
        EXPECT_TRUE(fromIt) << "no track of the element came from the style";
    }
}

TEST(Ac7ElementChoice, ATextThatChoosesNothingSaysWhatCanBeChosen) {
    const std::string twelve =
        "give one of \"Intro\", \"Variation 1\", \"Variation 2\", \"Fill 1\", \"Fill 2\", "
        "\"Ending\", \"Intro 2\", \"Variation 3\", \"Variation 4\", \"Fill 3\", \"Fill 4\", "
        "\"Ending 2\"";
    const std::string six =
        "give one of \"Intro\", \"Variation 1\", \"Variation 2\", \"Fill 1\", \"Fill 2\", "
        "\"Ending\"";
    // The faulty text is the last of its list. An element that only the larger generation has gets
    // its own wording, unlike '13', which neither has. "1=Intro B" clashes with "Intro=Intro A"
    // because number 1 and the name mean the same element.
    struct Case {
        std::vector<std::string> Texts;
        Ac7Generation Generation;
        std::string Reason;
    } cases[] = {
        {{"Intrro=Intro A"}, Ac7Generation::Twelve, "'Intrro' is not an AC7 element: " + twelve},
        {{"13=Main A"}, Ac7Generation::Twelve, "'13' is not an AC7 element: " + twelve},
        {{"Variation 3=Main C"}, Ac7Generation::Six, "the 6-element generation has no Variation 3: " + six},
        {{"Ending 2=Ending B"}, Ac7Generation::Six, "the 6-element generation has no Ending 2: " + six},
        {{"Intro"},
         Ac7Generation::Twelve,
         "'Intro' names no section: write ELEMENT=SECTION, as \"Intro=Intro B\""},
        {{"Intro= "},
         Ac7Generation::Twelve,
         "'Intro= ' names no section: write ELEMENT=SECTION, as \"Intro=Intro B\""},
        {{"Intro=Intro A", "1=Intro B"}, Ac7Generation::Twelve, "Intro is chosen twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Texts.back());
        // One choice is there beforehand, so that a partly stored list would show. In the last
        // case "Intro=Intro A" is good by itself and must still not be kept.
        std::vector<Ac7ElementChoice> choices{{2, "Main B"}};
        EXPECT_EQ(ParseAc7ElementChoices(c.Texts, c.Generation, choices), c.Reason);
        ASSERT_EQ(choices.size(), 1u) << "a refused list changes nothing";
        EXPECT_EQ(choices.front().Section, "Main B");
    }
}

TEST(Ac7ElementChoice, ASectionTheStyleLacksRefusesTheConversionWithItsSections) {
    const auto loaded = LoadBytes(StyleOf({{"Intro A", 1}, {"Ending A", 2}}));
    Ac7ConvertOptions options;
    // Set without the parser, which is given no style and so cannot know its sections. The style
    // does have an Ending A, but a wrong choice is refused and does not fall back to the default.
    options.Sections = {{EndingElement, "Ending C"}};
    const Ac7Conversion conversion = ConvertStyleToAc7(loaded->ws, options);
    EXPECT_EQ(conversion.Refusal,
              "Ending: the style has no section \"Ending C\"; its sections are Main A, Intro A, Ending A");
    EXPECT_FALSE(Ac7FileOf(conversion).Ok());
}

TEST(Ac7ElementChoice, TheFileNamesTheStyleInPlainLetters) {
    const auto loaded = LoadBytes(StyleOf({}));
    // The folder and the extension are left out of the name, the accented letter loses its accent
    // and the CJK character becomes '_'. The reader gives back "Cafe _" without the blanks that
    // fill the field.
    loaded->ws.StyleFileName = "songs/Caf\xC3\xA9 \xE6\x97\xA5.sty";
    const Ac7FileResult file = Ac7FileOf(ConvertStyleToAc7(loaded->ws, {}));
    ASSERT_TRUE(file.Ok()) << file.Refusal;
    EXPECT_EQ(ReadAc7(file.Bytes).Name, "Cafe _");
}

TEST(Ac7ElementChoice, ANameKeepsOnePlainCharacterForEachOfItsCharacters) {
    // Bytes is 12 characters long in each case, filled up with blanks. One character may become
    // two, and the cut comes after that: "Gro" and five sharp s make 13 letters, so the last pair
    // loses its second s.
    struct Case {
        const char* Name;
        const char* Bytes;
    } cases[] = {
        {"Pop", "Pop         "},
        {"Caf\xC3\xA9 M\xC3\xBCller", "Cafe Muller "},
        {"Gr\xC3\xBC\xC3\x9F Gott", "Gruss Gott  "},
        {"\xC3\x86ther \xC3\x98re", "AEther Ore  "},
        {"Se\xC3\xB1or Gar\xC3\xA7on", "Senor Garcon"},
        {"\xC5\x92uvre \xC5\xBD\xC3\xBEo", "OEuvre Ztho "},
        {"\xC3\x9E\xC3\xBF\xC3\xB0", "THyd        "},
        {"\xE6\x97\xA5\xE6\x9C\xAC Pop", "__ Pop      "},    // CJK: one '_' per character, not per byte
        {"\xF0\x9F\x98\x80x", "_x          "},               // a character of four bytes
        {"a\xE2\x82\xAC, \xC3\x97\xC3\xB7", "a_, __      "}, // no letters: the euro, times, divide
        {"\xE9t\xE9 \x80", "ete _       "},                  // not UTF-8: read as Windows-1252
        {"\xC0\xAF", "A_          "},                        // an overlong sequence is no UTF-8
        {"Tab\there", "Tab_here    "},
        {"ABCDEFGHIJKLMN", "ABCDEFGHIJKL"},
        {"Gro\xC3\x9F\xC3\x9F\xC3\x9F\xC3\x9F\xC3\x9F", "Grosssssssss"}, // cut at 12 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The bytes have no terminator, so the string is made from their range; the comparison
        // then covers the filling blanks too.
        const std::vector<std::uint8_t> bytes = Ac7NameBytes(c.Name);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.Bytes);
    }
}

} // namespace
} // namespace vorelin
