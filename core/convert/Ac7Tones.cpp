/*
 * Finds which keyboard tone a style channel should play. StyleTones scans the loaded track once
 * and returns a bank and program for each channel; KeyboardTone later turns such a pair into the
 * keyboard's numbers for a given part. Rules read by ParseAc7ToneMap come before the built-in
 * choice, and a result without solid ground is marked as guessed so that the caller can warn.
 */
#include "convert/Ac7Tones.h"

#include "style/ByteReader.h"
#include "style/TrackEvent.h"
#include "workspace/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <sstream>

namespace vorelin {

namespace {

constexpr std::uint8_t DrumKitBank = 120;
constexpr std::uint8_t StyleKitBanks[] = {126, 127};
constexpr std::uint8_t TwelveMelodicBank = 0;
constexpr std::uint8_t SixMelodicBank = 64;
constexpr int MaxNumber = 127;
// The kit programs the real files of each generation use at bank 120.
constexpr std::uint8_t TwelveKits[] = {0, 1, 2, 3, 4, 17, 24, 25, 26, 30, 32, 33, 34, 35, 40, 48, 49, 50};
constexpr std::uint8_t SixKits[] = {0, 1, 2, 3, 8, 9, 16, 17, 24, 25, 29, 30, 31, 32, 40, 48, 49, 50};

bool IsStyleKit(std::uint8_t bank) {
    return std::find(std::begin(StyleKitBanks), std::end(StyleKitBanks), bank) != std::end(StyleKitBanks);
}

template <std::size_t N> bool Contains(const std::uint8_t (&list)[N], std::uint8_t value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// A number 0..127, or '*' (-1) where any is allowed; -2 for anything else.
int Field(const std::string& text, bool anyAllowed) {
    if (anyAllowed && text == "*")
        return -1;
    // The range check also refuses a typed "-1", which would otherwise pass for the wildcard. Text
    // left over after the digits, as in "12x", is refused too, because the parse must reach the
    // end of the field.
    int value = -2;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > MaxNumber)
        return -2;
    return value;
}

bool Matches(const Ac7ToneRule& rule, const StyleTone& tone) {
    // A negative rule field matches any number, so a rule with two wildcards catches every tone,
    // including that of a channel with no program change, whose program stays 0.
    return (rule.StyleBank < 0 || rule.StyleBank == tone.BankMsb) &&
           (rule.StyleProgram < 0 || rule.StyleProgram == tone.Program);
}

} // namespace

std::array<StyleTone, MidiChannels> StyleTones(const Workspace& ws) {
    std::array<StyleTone, MidiChannels> tones{};
    std::array<bool, MidiChannels> bankSeen{};
    ByteReader track(ws.Listing.Track);
    std::uint8_t running = Status::NoteOn;
    TrackEvent event;
    while (ReadTrackEvent(track, running, event)) {
        if (event.Kind != EventKind::Channel)
            continue;
        const std::size_t c = event.Status & Status::ChannelMask;
        const std::uint8_t kind = event.Status & Status::KindMask;
        // The first program change settles the channel: later programs and banks are ignored. Bank
        // 8, program 17, bank 126, program 0 gives bank 8 and program 17.
        if (kind == Status::ProgramChange && !tones[c].HasProgram) {
            tones[c].HasProgram = true;
            tones[c].Program = event.Data[0];
        } else if (kind == Status::Controller && event.Data[0] == Cc::Bank && !bankSeen[c] &&
                   !tones[c].HasProgram) {
            // A separate flag is needed because a stored bank of 0 may be either a real bank
            // select or the initial value.
            bankSeen[c] = true;
            tones[c].BankMsb = event.Data[1];
        }
    }
    return tones;
}

// Good lines are added to the rules already in the map, even when other lines have problems; the
// map is not cleared first.
std::vector<std::string> ParseAc7ToneMap(std::string_view text, Ac7ToneMap& map) {
    std::vector<std::string> problems;
    std::istringstream lines{std::string(text)};
    std::string line;
    // Blank and comment lines are counted too, so reported numbers match the text.
    for (int number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> fields{std::istream_iterator<std::string>(words),
                                        std::istream_iterator<std::string>()};
        if (fields.empty())
            continue;
        Ac7ToneRule rule;
        rule.Line = number;
        // Fields are split at white space, so the equals sign must stand alone: "0 17=0 16" has
        // only three fields. "* 33 = 0 34" becomes style bank -1, style program 33, bank 0,
        // program 34.
        bool good = fields.size() == 5 && fields[2] == "=";
        if (good) {
            rule.StyleBank = Field(fields[0], true);
            rule.StyleProgram = Field(fields[1], true);
            const int bank = Field(fields[3], false);
            const int program = Field(fields[4], false);
            good = rule.StyleBank > -2 && rule.StyleProgram > -2 && bank >= 0 && program >= 0;
            // A failed field is -2 and turns into 254 here, but the rule is then discarded.
            rule.Bank = static_cast<std::uint8_t>(bank);
            rule.Program = static_cast<std::uint8_t>(program);
        }
        if (good)
            map.Rules.push_back(rule);
        else
            problems.push_back(Format("line %d: \"%s\" is not STYLE-BANK STYLE-PROGRAM = BANK PROGRAM "
                                      "(numbers 0 to 127, '*' for any style number)",
                                      number, line.c_str()));
    }
    return problems;
}

Ac7Tone KeyboardTone(const StyleTone& tone, int part, Ac7Generation generation, const Ac7ToneMap* map) {
    // Rules are tried before the part is looked at, so they apply to drum parts as well. A null
    // map simply means no rules.
    if (map != nullptr)
        for (const Ac7ToneRule& rule : map->Rules)
            if (Matches(rule, tone))
                return {rule.Bank, rule.Program, true, false};
    const bool twelve = generation == Ac7Generation::Twelve;
    if (IsAc7DrumPart(part) || IsStyleKit(tone.BankMsb)) {
        // Program 8 is in the six-element list only; on the twelve-element generation it becomes
        // kit 0 and is marked as guessed.
        const bool known = twelve ? Contains(TwelveKits, tone.Program) : Contains(SixKits, tone.Program);
        return {DrumKitBank, known ? tone.Program : std::uint8_t{0}, false, !known};
    }
    // The program passes through unchanged. It counts as guessed only if the channel never set
    // one.
    return {twelve ? TwelveMelodicBank : SixMelodicBank, tone.Program, false, !tone.HasProgram};
}

} // namespace vorelin
