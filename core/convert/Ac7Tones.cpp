#include "convert/Ac7Tones.h"

#include "style/ByteReader.h"
#include "style/TrackEvent.h"
#include "workspace/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <cstring>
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
    // The range check also refuses a typed "-1", which would otherwise pass for the wildcard. Text
    // left over after the digits, as in "12x", is refused too, because the parse must reach the
    // end of the field.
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

// A rule's '*' bank keeps a kit a kit and a melodic tone melodic; a rule that names the style's
// bank may turn one into the other.
bool Matches(const Ac7ToneRule& rule, const StyleTone& tone, bool kit) {
    const bool bank = rule.StyleBank < 0 ? kit == (rule.Bank >= DrumKitBank) : rule.StyleBank == tone.BankMsb;
    return bank && (rule.StyleProgram < 0 || rule.StyleProgram == tone.Program);
}

const Ac7ToneRule* MatchingRule(const Ac7ToneMap* map, const StyleTone& tone, int part) {
    if (map == nullptr)
        return nullptr;
    const bool kit = IsKitTone(tone, part);
    const auto found = std::find_if(map->Rules.begin(), map->Rules.end(),
                                    [&](const Ac7ToneRule& rule) { return Matches(rule, tone, kit); });
    return found == map->Rules.end() ? nullptr : &*found;
}

constexpr const char* ByteOrderMark = "\xEF\xBB\xBF";
constexpr unsigned char FirstPrintable = 0x20;
constexpr unsigned char Delete = 0x7F;

bool IsControl(unsigned char c) {
    return (c < FirstPrintable && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') ||
           c == Delete;
}

// Why the text is no tone map at all, or empty: a NUL byte, or control characters in more than
// one byte of MostControlBytesIn (a binary file).
std::string WhyNoText(std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        return "not a text file: it holds a NUL byte";
    const auto controls = static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); }));
    if (controls * MostControlBytesIn > text.size())
        return Format("not a text file: %zu of its %zu bytes are control characters", controls, text.size());
    return {};
}

// The line with blanks around each '=', so that "8 17=0 33" has its five fields.
std::string SpacedLine(const std::string& line) {
    std::string spaced;
    for (const char c : line)
        spaced += c == '=' ? std::string(" = ") : std::string(1, c);
    return spaced;
}

} // namespace

namespace {

// The reading of the track for StyleTones: the setup's tones, the bank select in force on each
// channel, and what each section sets ahead of each channel's first note there.
class ToneReader {
public:
    explicit ToneReader(StyleToneTable& table) : m_table(table) {}

    void Marker(int sectionCount) {
        if (m_section + 1 >= MaxStyleSections || m_section >= sectionCount)
            return; // markers beyond the tables' last section are no boundaries, as for the notes
        ++m_section;
        m_noteSeen.fill(false);
    }

    void Channel(const TrackEvent& event) {
        const std::size_t c = event.Status & Status::ChannelMask;
        const std::uint8_t kind = event.Status & Status::KindMask;
        StyleTone& setup = m_table.Setup[c];
        if (kind == Status::NoteOn && event.Data[1] > 0) {
            m_noteSeen[c] = true;
        } else if (kind == Status::Controller && event.Data[0] == Cc::Bank) {
            m_bank[c] = event.Data[1];
            if (!m_bankSeen[c] && !setup.HasProgram)
                setup.BankMsb = event.Data[1];
            m_bankSeen[c] = true;
        } else if (kind == Status::ProgramChange && event.Data[0] > MaxNumber) {
            if (!setup.HasProgram && setup.NoProgram < 0) // a damaged track's data byte: no program at all
                setup.NoProgram = event.Data[0];
        } else if (kind == Status::ProgramChange) {
            if (!setup.HasProgram) {
                setup.HasProgram = true;
                setup.Program = event.Data[0];
            }
            if (m_section > 0 && !m_noteSeen[c]) {
                m_table.Sections[m_section][c] = {true, event.Data[0], m_bank[c], -1};
                m_table.SetBySection[m_section][c] = true;
            }
        }
    }

    // Every section's tone of a channel that its section does not set is the setup's.
    void Finish() {
        for (int s = 0; s < MaxStyleSections; ++s)
            for (std::size_t c = 0; c < MidiChannels; ++c)
                if (!m_table.SetBySection[s][c])
                    m_table.Sections[s][c] = m_table.Setup[c];
                else
                    m_table.Sections[s][c].NoProgram = m_table.Setup[c].NoProgram;
    }

private:
    StyleToneTable& m_table;
    int m_section = 0;
    std::array<bool, MidiChannels> m_noteSeen{};
    std::array<bool, MidiChannels> m_bankSeen{};
    std::array<std::uint8_t, MidiChannels> m_bank{};
};

} // namespace

StyleToneTable StyleTones(const Workspace& ws) {
    StyleToneTable table;
    ToneReader reader(table);
    ByteReader track(ws.Listing.Track);
    std::uint8_t running = Status::NoteOn;
    TrackEvent event;
    while (ReadTrackEvent(track, running, event)) {
        if (event.Kind == EventKind::Channel)
            reader.Channel(event);
        else if (event.Kind == EventKind::Meta && event.MetaType == MetaType::Marker)
            reader.Marker(ws.SectionCount);
    }
    reader.Finish();
    return table;
}

std::vector<std::string> ParseAc7ToneMap(std::string_view text, Ac7ToneMap& map) {
    std::vector<std::string> problems;
    if (text.substr(0, std::strlen(ByteOrderMark)) == ByteOrderMark)
        text.remove_prefix(std::strlen(ByteOrderMark));
    if (std::string why = WhyNoText(text); !why.empty()) {
        problems.push_back(std::move(why));
        return problems;
    }
    std::size_t wrongLines = 0;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        const std::vector<std::string> fields = RuleFields(SpacedLine(line));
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

std::vector<std::string> Ac7CopyWarnings(const Ac7ToneMap* map) {
    if (map == nullptr)
        return {};
    return {"the tone map is not applied: an AC7 file is copied with the tones it has"};
}

bool IsKitTone(const StyleTone& tone, int part) {
    return IsAc7DrumPart(part) || IsStyleKit(tone.BankMsb);
}

Ac7Tone KeyboardTone(const StyleTone& tone, int part, Ac7Generation generation, const Ac7ToneMap* map) {
    if (const Ac7ToneRule* rule = MatchingRule(map, tone, part))
        return {rule->Bank, rule->Program, true, false};
    const bool twelve = generation == Ac7Generation::Twelve;
    if (IsKitTone(tone, part)) {
        const bool known = twelve ? Contains(TwelveKits, tone.Program) : Contains(SixKits, tone.Program);
        return {DrumKitBank, known ? tone.Program : std::uint8_t{0}, false, !known};
    }
    return {twelve ? TwelveMelodicBank : SixMelodicBank, tone.Program, false, !tone.HasProgram};
}

} // namespace vorelin

namespace vorelin {

std::optional<PartTone> StandInTone(const StyleTone& tone, const ttrack& entry, int part) {
    if (IsKitTone(tone, part) || (tone.HasProgram && IsGeneralMidiBank(tone.BankMsb)))
        return std::nullopt;
    return PartToneOf(entry);
}

Ac7Tone StylePartTone(const StyleTone& tone, const ttrack& entry, int part, Ac7Generation generation,
                      const Ac7ToneMap* map) {
    Ac7Tone keyboard = KeyboardTone(tone, part, generation, map);
    if (keyboard.FromMap)
        return keyboard;
    if (const std::optional<PartTone> standIn = StandInTone(tone, entry, part)) {
        keyboard.Program = standIn->Program;
        keyboard.Guessed = false;
        keyboard.StandsIn = true;
        keyboard.Reason = standIn->Reason;
    }
    return keyboard;
}

} // namespace vorelin
