#pragma once
// The keyboard tone of a style part: the style's bank and program are General MIDI-like numbers,
// the keyboard's own tone list is indexed by its bank and program. A small map file lets the user
// say what the built-in choice does not know.
#include "ac7/Ac7Format.h"
#include "workspace/Workspace.h"

#include <array>
#include <cstdint>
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

// The first bank select and program change of each channel in the loaded style's track. A
// program change whose data byte is above 127 names no program: it counts as none, and the first
// such byte is kept for the warning.
std::array<StyleTone, MidiChannels> StyleTones(const Workspace& ws);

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

// Reads a tone map's text: per line "STYLE-BANK STYLE-PROGRAM = BANK PROGRAM", '*' for any style
// number, '#' to the end of a line a comment. Returns one problem per wrong line ("line 3: ..."),
// which quotes the line (Windows-1252, its first 60 characters where it is longer), for the first
// MostToneMapProblems of them, and then one more, "and N more wrong lines", where there are more.
std::vector<std::string> ParseAc7ToneMap(std::string_view text, Ac7ToneMap& map);

struct Ac7Tone {
    std::uint8_t Bank = 0;
    std::uint8_t Program = 0;
    bool FromMap = false;
    bool Guessed = false; // no rule knew it: the standard kit or a piano stands in
};

// The keyboard tone for a style tone on an AC7 part: the map's first matching rule; otherwise a
// drum kit (bank 120) for the drum parts and for the style's kit banks, with the kit's program
// where the generation's real files use it, and a General MIDI tone for the melodic parts (bank 0
// on the 12-element generation, bank 64 on the 6-element one).
Ac7Tone KeyboardTone(const StyleTone& tone, int part, Ac7Generation generation, const Ac7ToneMap* map);

} // namespace vorelin
