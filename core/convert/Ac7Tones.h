#pragma once
// The keyboard tone of a style part: the style's bank and program are General MIDI-like numbers,
// the keyboard's own tone list is indexed by its bank and program. A small map file lets the user
// say what the built-in choice does not know.
#include "ac7/Ac7Format.h"
#include "convert/Ac7ToneFamilies.h"
#include "workspace/Workspace.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorelin {

// The tone a style channel sets before its first note: bank select MSB and program change.
struct StyleTone {
    bool HasProgram = false;
    std::uint8_t Program = 0;
    std::uint8_t BankMsb = 0;
    int NoProgram = -1; // a program change's data byte above 127, left out; -1 for none
};

// The tones of the loaded style's channels. Setup: the first bank select and program change of
// each channel in the track; a program change whose data byte is above 127 names no program: it
// counts as none, and the first such byte is kept for the warning. Sections: the tone of each
// channel in each section, the last program change (with the bank select in force) the section
// gives the channel before its first note there, else the setup's.
struct StyleToneTable {
    std::array<StyleTone, MidiChannels> Setup{};
    StyleTone Sections[MaxStyleSections][MidiChannels]{};
    bool SetBySection[MaxStyleSections][MidiChannels]{};
};
StyleToneTable StyleTones(const Workspace& ws);

// One line of a tone map: a style bank and program (-1: any) and the keyboard's bank and program.
struct Ac7ToneRule {
    int StyleBank = -1;
    int StyleProgram = -1;
    std::uint8_t Bank = 0;
    std::uint8_t Program = 0;
    int Line = 0;
};

struct Ac7ToneMap {
    std::vector<Ac7ToneRule> Rules; // the first that matches wins
};

// The wrong lines of a tone map that its problems name one by one; the rest are counted.
constexpr std::size_t MostToneMapProblems = 10;

// Reads a tone map's text: per line "STYLE-BANK STYLE-PROGRAM = BANK PROGRAM" (blanks around the
// '=' or none), '*' for any style number, '#' to the end of a line a comment; a UTF-8 byte-order
// mark ahead of the first line is passed over. Returns one problem per wrong line ("line 3:
// ..."), which quotes the line (Windows-1252, its first 60 characters where it is longer), for the
// first MostToneMapProblems of them, and then one more, "and N more wrong lines", where there are
// more. A text that is no text (a NUL byte, or control characters in more than one byte of
// MostControlBytesIn) is refused whole, in one problem, with no rule taken.
constexpr std::size_t MostControlBytesIn = 10;
std::vector<std::string> ParseAc7ToneMap(std::string_view text, Ac7ToneMap& map);

// What a conversion that copies an AC7 file warns of: the tone map, when one is given, is not
// applied to it.
std::vector<std::string> Ac7CopyWarnings(const Ac7ToneMap* map);

struct Ac7Tone {
    std::uint8_t Bank = 0;
    std::uint8_t Program = 0;
    bool FromMap = false;
    bool Guessed = false;  // no rule knew it: the standard kit or a piano stands in
    bool StandsIn = false; // the style's bank is a style keyboard's own: the part table chose it
    ToneReason Reason = ToneReason::Destination; // what chose a tone that stands in
};

// The keyboard tone for a style tone on an AC7 part: the map's first matching rule; otherwise a
// drum kit (bank 120) for the drum parts and for the style's kit banks, with the kit's program
// where the generation's real files use it, and a General MIDI tone for the melodic parts (bank 0
// on the 12-element generation, bank 64 on the 6-element one). A rule whose style bank is '*'
// matches only where it keeps a kit a kit and a melodic tone melodic.
Ac7Tone KeyboardTone(const StyleTone& tone, int part, Ac7Generation generation, const Ac7ToneMap* map);

// Whether a style tone on an AC7 part is a drum kit: on a drum part, or in a style kit bank.
bool IsKitTone(const StyleTone& tone, int part);

// The General MIDI program that stands in for the tone of a melodic style channel whose bank is a
// style keyboard's own, or that sets no program, by what its part table entry says it is; none
// where the style's own program is General MIDI's or a kit.
std::optional<PartTone> StandInTone(const StyleTone& tone, const ttrack& entry, int part);

// KeyboardTone for the style channel of entry: where no rule of the map matches and StandInTone
// gives a program, that program in the generation's General MIDI bank.
Ac7Tone StylePartTone(const StyleTone& tone, const ttrack& entry, int part, Ac7Generation generation,
                      const Ac7ToneMap* map);

} // namespace vorelin
