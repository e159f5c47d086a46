#include "convert/Ac7ToneFamilies.h"

#include "workspace/TextFormat.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace vorelin {

namespace {

constexpr std::uint8_t GeneralMidiBank = 0;
constexpr std::uint8_t GeneralMidi2MelodicBank = 121;
constexpr int ProgramsPerFamily = 8;

// Part-table settings, in the order the part table keeps them.
constexpr std::size_t RootRule = 0;
constexpr std::size_t TranspositionTable = 1;
constexpr std::uint8_t FixedRoot = 1;
constexpr std::uint8_t GuitarRoot = 2;
constexpr std::uint8_t BypassTable = 0;
constexpr std::uint8_t OlderBassTable = 3;   // the older part tables number their bass table 3
constexpr std::uint8_t NewerBassFlag = 0x80; // the newer ones add a flag to any table

// A word of a part name and the General MIDI program it stands for. A word matches the start of
// a word of the name, which is cut into words at blanks and marks, between letters and digits and
// before a capital after a small letter ("FngrBass" is "fngr bass", "Pno112/0" is "pno 112 0");
// a word with a blank matches words in a row. The first that matches wins, so the longer and
// narrower words come first ("bassoon" before "bass", "e piano" before "piano").
//
// The words are those the real styles of the shared collection name their parts with; where one
// of them names a tone whose bank is General MIDI's, that program is the one taken here
// (VntAmp 29, Kanoun 107, Argoul 111), and elsewhere the General MIDI program the word names.
struct NameWord {
    const char* Word;
    std::uint8_t Program;
};
constexpr NameWord NameWords[] = {
    // Guitar noises and effects ("Gt FX", "StGt Fx", "C1SFX"): the fret noise of General MIDI's
    // sound effects, the guitar noise the style keyboards' effect channels mostly play.
    {"fx", 120},
    {"sfx", 120},
    {"noise", 120},
    {"bassoon", 70},
    // Basses ("Bass", "Bs", "FngrBass", "Gtr Bass", "Bass/33", "ResoBass").
    {"fretless", 35},
    {"frtls", 35},
    {"slap", 36},
    {"reso", 38},
    {"syn bass", 38},
    {"ac bass", 32},
    {"acou bass", 32},
    {"upright", 32},
    {"wood bass", 32},
    {"pick", 34},
    {"bass", 33},
    {"bs", 33},
    {"fngr", 33},
    // Pianos and keyboards ("Piano", "Pno", "Pf rt", "GrandPno", "E.Piano", "EP", "Clav").
    {"e piano", 4},
    {"ep", 4},
    {"rhodes", 4},
    {"honky", 3},
    {"harpsi", 6},
    {"clav", 7},
    {"grand", 0},
    {"piano", 0},
    {"pno", 0},
    {"pf", 0},
    // Organs ("Organ", "rock org", "Root org").
    {"rock org", 18},
    {"perc org", 17},
    {"church", 19},
    {"org", 16},
    {"accord", 21},
    {"acc", 21},
    {"tango", 23},
    // Guitars ("Gt", "Gtr", "Guitar1", "NylonGtr", "NynGt", "StlGt", "Steel", "12St", "Jazz Gt",
    // "CleanGtr", "ClnDst", "Tele", "mutegtr", "MtGt", "ovdr-gtr", "overdr", "VntAmp").
    {"nylon", 24},
    {"nyn", 24},
    {"classic", 24},
    {"steel", 25},
    {"stl", 25},
    {"12 st", 25},
    {"folk", 25},
    {"jazz g", 26},
    {"clean", 27},
    {"cln", 27},
    {"tele", 27},
    {"strat", 27},
    {"mute", 28},
    {"mt", 28},
    {"ovdr", 29},
    {"overdr", 29},
    {"amp", 29},
    {"feedback", 29},
    {"dist", 30},
    {"gt", 25},
    {"guitar", 25},
    {"gui", 25},
    // Strings, pads and voices ("Str", "Strings", "strg", "SynStr2", "Pizz", "Harp", "Pad",
    // "Warm Pad", "Vox", "Choir").
    {"syn str", 50},
    {"pizz", 45},
    {"trem", 44},
    {"violin", 40},
    {"vln", 40},
    {"cello", 42},
    {"harp", 46},
    {"str", 48},
    {"warm pad", 89},
    {"pad", 89},
    {"choir", 52},
    {"vox", 52},
    {"voice", 52},
    {"aah", 52},
    // Brass and reeds ("Brass/61", "BrasSect", "Tpt 1", "Tbn", "Tromb/57", "FrHn", "P1_Horn",
    // "Flgl", "Sax/65").
    {"syn brass", 62},
    {"tpt", 56},
    {"trump", 56},
    {"flgl", 56},
    {"flug", 56},
    {"tbn", 57},
    {"tromb", 57},
    {"fr hn", 60},
    {"horn", 60},
    {"brass", 61},
    {"bras", 61},
    {"brs", 61},
    {"ten sax", 66},
    {"tenor", 66},
    {"bari", 67},
    {"sax", 65},
    {"oboe", 68},
    {"clar", 71},
    {"flute", 73},
    {"pan fl", 75},
    {"whistle", 78},
    // Synthesizers, mallets and plucked strings of other lands ("Square", "Kanoun", "Argoul").
    {"square", 80},
    {"saw", 81},
    {"lead", 80},
    {"vib", 11},
    {"marimba", 12},
    {"xylo", 13},
    {"bell", 14},
    {"sitar", 104},
    {"banjo", 105},
    {"koto", 107},
    {"kanoun", 107},
    {"kanun", 107},
    {"argoul", 111},
    {"shanai", 111},
    {"zurna", 111},
};

// The tone of a part that nothing else names, by its destination channel (10 bass, 11 chord 1,
// 12 chord 2, 13 pad, 14 phrase 1, 15 phrase 2, counted from 0): for the bass, the chords and the
// pad the General MIDI program those destinations most often have in the real styles, for the
// phrases the one the real AC7 rhythms' Chord 4 and Chord 5 most often have.
constexpr std::uint8_t FirstMelodicDestination = 10;
constexpr std::uint8_t DestinationPrograms[] = {33, 0, 27, 48, 49, 61};
constexpr std::uint8_t GuitarRuleProgram = 25;
constexpr std::uint8_t BassRuleProgram = 33;
constexpr std::uint8_t EffectRuleProgram = 120;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

// The words of a name in small letters, each behind a blank: " fngr bass".
std::string NameWordsOf(const std::string& name) {
    std::string words;
    char previous = ' ';
    for (const char c : name) {
        const bool letter = IsLower(c) || IsUpper(c);
        if (!letter && !IsDigit(c)) {
            previous = ' ';
            continue;
        }
        const bool split =
            previous == ' ' || IsDigit(previous) != IsDigit(c) || (IsLower(previous) && IsUpper(c));
        if (split)
            words += ' ';
        words += IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
        previous = c;
    }
    return words;
}

const NameWord* WordOf(const std::string& name) {
    const std::string words = NameWordsOf(name);
    const auto found = std::find_if(std::begin(NameWords), std::end(NameWords), [&](const NameWord& w) {
        return words.find(std::string(" ") + w.Word) != std::string::npos;
    });
    return found == std::end(NameWords) ? nullptr : found;
}

bool IsBassRule(const ttrack& entry) {
    const std::uint8_t table = entry.ExtraBytes[TranspositionTable];
    return table == OlderBassTable || (table & NewerBassFlag) != 0;
}

} // namespace

bool IsGeneralMidiBank(std::uint8_t bank) {
    return bank == GeneralMidiBank || bank == GeneralMidi2MelodicBank;
}

ToneFamily FamilyOf(std::uint8_t program) {
    return static_cast<ToneFamily>((program & 0x7F) / ProgramsPerFamily);
}

bool KeepsItsNotes(const ttrack& entry) {
    return entry.ExtraBytes[RootRule] == FixedRoot && entry.ExtraBytes[TranspositionTable] == BypassTable;
}

PartTone PartToneOf(const ttrack& entry) {
    if (const NameWord* word = WordOf(entry.PartName))
        return {word->Program, ToneReason::PartName};
    if (entry.ExtraBytes[RootRule] == GuitarRoot)
        return {GuitarRuleProgram, ToneReason::GuitarRule};
    if (KeepsItsNotes(entry))
        return {EffectRuleProgram, ToneReason::EffectRule};
    if (IsBassRule(entry))
        return {BassRuleProgram, ToneReason::BassRule};
    const int d = entry.DestChannel - FirstMelodicDestination;
    const bool known = d >= 0 && d < static_cast<int>(std::size(DestinationPrograms));
    return {known ? DestinationPrograms[d] : DestinationPrograms[0], ToneReason::Destination};
}

std::string ReasonText(const ttrack& entry, ToneReason reason) {
    switch (reason) {
    case ToneReason::PartName:
        return Format("by its part name \"%s\"", TrimmedEnd(entry.PartName).c_str());
    case ToneReason::GuitarRule:
        return "by its part table's guitar rule";
    case ToneReason::EffectRule:
        return "by its part table's fixed root without transposition (an effect)";
    case ToneReason::BassRule:
        return "by its part table's bass rule";
    case ToneReason::Destination:
        break;
    }
    return Format("as the usual tone of its destination channel %u", unsigned{entry.DestChannel});
}

} // namespace vorelin
