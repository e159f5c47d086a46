#include "convert/Ac7Tones.h"

#include "style/ByteReader.h"
#include "style/TrackEvent.h"
#include "workspace/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>

namespace vorelin {

namespace {

constexpr std::uint8_t DrumKitBank = 120;
constexpr std::uint8_t StyleKitBanks[] = {126, 127};
constexpr std::uint8_t TwelveMelodicBank = 0;
constexpr std::uint8_t SixMelodicBank = 64;
constexpr int MaxNumber = 127;
constexpr std::size_t FieldsOfARule = 5; // STYLE-BANK STYLE-PROGRAM = BANK PROGRAM
constexpr std::size_t LongestShownLine = 60;
constexpr const char* Ellipsis = "\x85"; // the one-character ellipsis, U+2026, in Windows-1252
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
    int value = -2;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > MaxNumber)
        return -2;
    return value;
}

// The words of a line, up to one more than a rule has: a long line of many words is wrong
// without all of them.
std::vector<std::string> RuleFields(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    std::string word;
    while (fields.size() <= FieldsOfARule && words >> word)
        fields.push_back(std::move(word));
    return fields;
}

// The rule a line's fields say, if they are one.
std::optional<Ac7ToneRule> RuleOf(const std::vector<std::string>& fields, int number) {
    if (fields.size() != FieldsOfARule || fields[2] != "=")
        return std::nullopt;
    Ac7ToneRule rule;
    rule.Line = number;
    rule.StyleBank = Field(fields[0], true);
    rule.StyleProgram = Field(fields[1], true);
    const int bank = Field(fields[3], false);
    const int program = Field(fields[4], false);
    if (rule.StyleBank < -1 || rule.StyleProgram < -1 || bank < 0 || program < 0)
        return std::nullopt;
    rule.Bank = static_cast<std::uint8_t>(bank);
    rule.Program = static_cast<std::uint8_t>(program);
    return rule;
}

// A wrong line as its problem quotes it: without the blanks around it, and cut short where it is
// long, so a huge line does not fill the screen.
std::string ShownLine(const std::string& line) {
    constexpr const char* Blanks = " \t\r\v\f";
    const std::size_t first = line.find_first_not_of(Blanks);
    const std::size_t last = line.find_last_not_of(Blanks);
    std::string shown = line.substr(first, last - first + 1); // a wrong line has a field
    if (shown.size() > LongestShownLine)
        shown = shown.substr(0, LongestShownLine) + Ellipsis;
    return shown;
}

bool Matches(const Ac7ToneRule& rule, const StyleTone& tone) {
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
        if (kind == Status::ProgramChange && !tones[c].HasProgram && event.Data[0] > MaxNumber) {
            if (tones[c].NoProgram < 0) // a damaged track's data byte: no program at all
                tones[c].NoProgram = event.Data[0];
        } else if (kind == Status::ProgramChange && !tones[c].HasProgram) {
            tones[c].HasProgram = true;
            tones[c].Program = event.Data[0];
        } else if (kind == Status::Controller && event.Data[0] == Cc::Bank && !bankSeen[c] &&
                   !tones[c].HasProgram) {
            bankSeen[c] = true;
            tones[c].BankMsb = event.Data[1];
        }
    }
    return tones;
}

std::vector<std::string> ParseAc7ToneMap(std::string_view text, Ac7ToneMap& map) {
    std::vector<std::string> problems;
    std::size_t wrongLines = 0;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        const std::vector<std::string> fields = RuleFields(line);
        if (fields.empty())
            continue;
        if (const std::optional<Ac7ToneRule> rule = RuleOf(fields, number)) {
            map.Rules.push_back(*rule);
        } else if (++wrongLines <= MostToneMapProblems) {
            problems.push_back(Format("line %d: \"%s\" is not STYLE-BANK STYLE-PROGRAM = BANK PROGRAM "
                                      "(numbers 0 to 127, '*' for any style number)",
                                      number, ShownLine(line).c_str()));
        }
    }
    if (wrongLines > MostToneMapProblems) {
        const std::size_t more = wrongLines - MostToneMapProblems;
        problems.push_back(Format("and %zu more wrong %s", more, more == 1 ? "line" : "lines"));
    }
    return problems;
}

Ac7Tone KeyboardTone(const StyleTone& tone, int part, Ac7Generation generation, const Ac7ToneMap* map) {
    if (map != nullptr)
        for (const Ac7ToneRule& rule : map->Rules)
            if (Matches(rule, tone))
                return {rule.Bank, rule.Program, true, false};
    const bool twelve = generation == Ac7Generation::Twelve;
    if (IsAc7DrumPart(part) || IsStyleKit(tone.BankMsb)) {
        const bool known = twelve ? Contains(TwelveKits, tone.Program) : Contains(SixKits, tone.Program);
        return {DrumKitBank, known ? tone.Program : std::uint8_t{0}, false, !known};
    }
    return {twelve ? TwelveMelodicBank : SixMelodicBank, tone.Program, false, !tone.HasProgram};
}

} // namespace vorelin
