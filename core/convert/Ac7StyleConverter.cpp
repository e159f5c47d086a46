#include "convert/Ac7Conversion.h"

#include "convert/Ac7Controls.h"
#include "convert/Ac7StyleParts.h"
#include "style/StyleLoader.h"
#include "workspace/Cp1252.h"
#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace vorelin {

namespace {

constexpr std::uint8_t MinTempo = 20;
constexpr std::uint8_t MaxTempo = 255;
constexpr std::uint8_t DefaultTempo = 120;
constexpr std::uint32_t MaxBars = 255;
constexpr std::uint8_t HiddenBars = 4;
constexpr char ChoiceSeparator = '=';

std::string LowerAscii(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The element of a name as Ac7ElementName gives it, in any case, or of its number from 1; -1 for none.
int ElementNamed(const std::string& text) {
    for (int e = 0; e < Ac7MaxElements; ++e)
        if (LowerAscii(text) == LowerAscii(Ac7ElementName(Ac7MaxElements, e)) ||
            text == std::to_string(e + 1))
            return e;
    return -1;
}

std::string ElementList(int count) {
    std::string list;
    for (int e = 0; e < count; ++e)
        list += (e == 0 ? "\"" : ", \"") + std::string(Ac7ElementName(count, e)) + "\"";
    return list;
}

// Where each element's notes come from unless the user chose: an intro or ending the longest of
// its names (DefaultAc7Section), every other element the first of its names the style has. The
// hidden slots 7 and 12 stay empty, as in every shared file, unless chosen; then they play as a
// second intro and a second ending, as on the one model family that fills them.
enum class Pick { FirstNamed, Longest };
struct ElementSource {
    std::vector<const char*> Names;
    Ac7ElementKind Kind;
    Pick By = Pick::FirstNamed;
    bool Hidden = false;
};
const ElementSource TwelveSources[] = {
    {{"Intro A", "Intro B", "Intro C", "Intro D"}, Ac7ElementKind::Intro, Pick::Longest},
    {{"Main A", "Main B", "Main C", "Main D"}, Ac7ElementKind::Variation},
    {{"Main B", "Main A", "Main C", "Main D"}, Ac7ElementKind::Variation},
    {{"Fill In AA"}, Ac7ElementKind::Fill},
    {{"Fill In BB"}, Ac7ElementKind::Fill},
    {{"Ending A", "Ending B", "Ending C", "Ending D"}, Ac7ElementKind::Ending, Pick::Longest},
    {{}, Ac7ElementKind::Intro, Pick::FirstNamed, true},
    {{"Main C", "Main A"}, Ac7ElementKind::Variation},
    {{"Main D", "Main B"}, Ac7ElementKind::Variation},
    {{"Fill In CC", "Fill In AA"}, Ac7ElementKind::Fill},
    {{"Fill In DD", "Fill In BB"}, Ac7ElementKind::Fill},
    {{}, Ac7ElementKind::Ending, Pick::FirstNamed, true},
};
static_assert(std::size(TwelveSources) == Ac7MaxElements);
constexpr const char* MainNames[] = {"Main A", "Main B", "Main C", "Main D"};

// Sections count from 1, and the first exact match wins. Returns -1 when there is none; the second
// bound keeps the search inside the arrays whatever SectionCount says.
int SectionNamed(const Workspace& ws, const char* name) {
    for (int s = 1; s < MaxStyleSections && s <= ws.SectionCount; ++s)
        if (ws.SectionNames[s] == name)
            return s;
    return -1;
}

bool HasNotes(const Workspace& ws, int s) {
    return std::any_of(std::begin(ws.NoteOnCounts[s]), std::end(ws.NoteOnCounts[s]),
                       [](auto count) { return count > 0; });
}

// The longest of the named sections with notes within Ac7DefaultMostBars (the earlier name of two
// as long), else the shortest with notes, else the first the style has.
int LongestNamed(const Workspace& ws, const std::vector<const char*>& names) {
    int within = -1, shortest = -1, first = -1;
    for (const char* name : names) {
        const int s = SectionNamed(ws, name);
        if (s < 0)
            continue;
        if (first < 0)
            first = s;
        if (!HasNotes(ws, s))
            continue;
        if (ws.SectionBars[s] <= Ac7DefaultMostBars &&
            (within < 0 || ws.SectionBars[s] > ws.SectionBars[within]))
            within = s;
        if (shortest < 0 || ws.SectionBars[s] < ws.SectionBars[shortest])
            shortest = s;
    }
    return within >= 0 ? within : shortest >= 0 ? shortest : first;
}

// A choice's section: the first whose name is the text in any case, read as Windows-1252 or UTF-8.
int SectionNamedInAnyCase(const Workspace& ws, const std::string& name) {
    const std::string wanted = LowerAscii(name);
    for (int s = 1; s < MaxStyleSections && s <= ws.SectionCount; ++s)
        if (LowerAscii(ws.SectionNames[s]) == wanted ||
            LowerAscii(Cp1252ToUtf8(ws.SectionNames[s])) == wanted)
            return s;
    return -1;
}

std::string SectionList(const Workspace& ws) {
    std::string list;
    for (int s = 1; s < MaxStyleSections && s <= ws.SectionCount; ++s)
        if (!ws.SectionNames[s].empty())
            list += (list.empty() ? "" : ", ") + ws.SectionNames[s];
    return list.empty() ? "none" : list;
}

// The section element e takes: the user's choice, else its default; -1 for none. A chosen section
// the style lacks is the refusal.
int SectionFor(const Workspace& ws, const Ac7ConvertOptions& options, int e, std::string& refusal) {
    const auto choice = std::find_if(options.Sections.begin(), options.Sections.end(),
                                     [e](const Ac7ElementChoice& c) { return c.Element == e; });
    if (choice == options.Sections.end())
        return DefaultAc7Section(ws, e);
    const int s = SectionNamedInAnyCase(ws, choice->Section);
    if (s < 0)
        refusal = Format("%s: the style has no section \"%s\"; its sections are %s",
                         Ac7ElementName(Ac7ElementCount(options.Generation), e), choice->Section.c_str(),
                         SectionList(ws).c_str());
    return s;
}

// The style's starting tempo, its first tempo event to the nearest BPM: the tempo in force at the
// track's end is often a slowed-down ending's.
std::uint8_t Tempo(const Workspace& ws, std::vector<std::string>& warnings) {
    const std::uint32_t bpm = ws.StartTempoBpm;
    if (bpm == 0)
        return DefaultTempo;
    if (bpm < MinTempo || bpm > MaxTempo) {
        const std::uint8_t held = bpm < MinTempo ? MinTempo : MaxTempo;
        warnings.push_back(
            Format("the style's tempo of %u BPM does not fit AC7 (20 to 255): it is saved as %u", bpm,
                   unsigned{held}));
        return held;
    }
    return static_cast<std::uint8_t>(bpm);
}

// The median volume of the parts with notes in the keyboards' own rhythms: measured over the 110
// real 12-element and the 109 real 6-element AC7 files at hand (bench/Ac7Figures.cpp prints the
// figures of any folder of AC7 files). Styles are mixed quieter, about 9 dB below the 12-element files.
struct PartLevels {
    double Melodic;
    double Drums;
};
constexpr PartLevels TwelveElementLevels{95, 110};
constexpr PartLevels SixElementLevels{113, 111};
constexpr long LeastVolume = 1; // a part the style gave a volume stays audible
constexpr long MaxVolume = 127;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// One factor for every part volume the style gave, so that their balance stays: it brings the
// median melodic and the median drum volume, on average (the geometric mean of the two factors),
// to the keyboards' levels, as far as the loudest part can go.
void RaiseVolumesToKeyboardLevel(Ac7RhythmPlan& plan) {
    std::vector<std::uint8_t*> volumes;
    std::vector<double> melodic, drums;
    for (Ac7ElementPlan& element : plan.Elements)
        for (int p = 0; p < Ac7Parts; ++p)
            if (std::any_of(element.Tracks.begin(), element.Tracks.end(),
                            [p](const Ac7TrackPlan& track) { return track.Part == p; })) {
                std::uint8_t& volume = element.Mixer[static_cast<std::size_t>(p)][Ac7Mixer::Volume];
                volumes.push_back(&volume);
                (IsAc7DrumPart(p) ? drums : melodic).push_back(volume);
            }
    const PartLevels& target =
        plan.Generation == Ac7Generation::Twelve ? TwelveElementLevels : SixElementLevels;
    double logFactor = 0;
    int kinds = 0;
    for (const auto& [values, level] : {std::pair{&melodic, target.Melodic}, std::pair{&drums, target.Drums}})
        if (!values->empty() && Median(*values) > 0) {
            logFactor += std::log(level / Median(*values));
            ++kinds;
        }
    if (kinds == 0)
        return;
    const std::uint8_t loudest = **std::max_element(
        volumes.begin(), volumes.end(), [](const std::uint8_t* a, const std::uint8_t* b) { return *a < *b; });
    const double factor = std::min(std::exp(logFactor / kinds), static_cast<double>(MaxVolume) / loudest);
    for (std::uint8_t* volume : volumes)
        *volume =
            static_cast<std::uint8_t>(std::clamp(std::lround(*volume * factor), LeastVolume, MaxVolume));
}

// The style sections with notes that no element takes.
void WarnUnplacedSections(const Workspace& ws, const std::vector<int>& used,
                          std::vector<std::string>& warnings) {
    std::string list;
    for (int s = 1; s < MaxStyleSections && s <= ws.SectionCount; ++s)
        if (std::find(used.begin(), used.end(), s) == used.end() && HasNotes(ws, s))
            list += (list.empty() ? "" : ", ") + ws.SectionNames[s];
    if (!list.empty())
        warnings.push_back("no place in AC7 for the style's " + list);
}

// What makes a style unfit for AC7 as a whole; empty when nothing does.
std::string WhyNoAc7(const Workspace& ws) {
    if (!ws.HasStreams())
        return "no style is loaded";
    if (ws.SmpteDivision)
        return "the style's time is in SMPTE frames: SMPTE time division is not supported, only ticks "
               "per quarter note";
    if (ws.Ppqn == 0)
        return "the style's ticks per quarter is 0: its notes cannot be placed in bars";
    if (!IsAc7TimeSignature(ws.TimeSigNum, ws.TimeSigDen))
        return Format("the style's time signature %u/%u is none AC7 has (2/4 to 8/4, 2/8 to 16/8)",
                      unsigned{ws.TimeSigNum}, unsigned{ws.TimeSigDen});
    if (std::none_of(std::begin(MainNames), std::end(MainNames),
                     [&ws](const char* n) { return SectionNamed(ws, n) >= 0; }))
        return "the style has no Main A, B, C or D section for the variations";
    return {};
}

} // namespace

std::string ParseAc7ElementChoices(const std::vector<std::string>& texts, Ac7Generation generation,
                                   std::vector<Ac7ElementChoice>& choices) {
    const int count = Ac7ElementCount(generation);
    std::vector<Ac7ElementChoice> parsed;
    for (const std::string& text : texts) {
        const std::size_t separator = text.find(ChoiceSeparator);
        const std::string element = Trimmed(text.substr(0, separator));
        const std::string section = separator == std::string::npos ? "" : Trimmed(text.substr(separator + 1));
        if (section.empty())
            return Format("'%s' names no section: write ELEMENT=SECTION, as \"Intro=Intro B\"", text.c_str());
        const int e = ElementNamed(element);
        if (e < 0)
            return Format("'%s' is not an AC7 element: give one of %s", element.c_str(),
                          ElementList(count).c_str());
        if (e >= count)
            return Format("the %d-element generation has no %s: give one of %s", count,
                          Ac7ElementName(Ac7MaxElements, e), ElementList(count).c_str());
        if (std::any_of(parsed.begin(), parsed.end(),
                        [e](const Ac7ElementChoice& c) { return c.Element == e; }))
            return Format("%s is chosen twice", Ac7ElementName(count, e));
        parsed.push_back({e, section});
    }
    choices = std::move(parsed);
    return {};
}

int DefaultAc7Section(const Workspace& ws, int e) {
    if (e < 0 || e >= Ac7MaxElements)
        return -1;
    const ElementSource& source = TwelveSources[e];
    if (source.By == Pick::Longest)
        return LongestNamed(ws, source.Names);
    for (const char* name : source.Names)
        if (const int s = SectionNamed(ws, name); s >= 0)
            return s;
    return -1;
}

std::vector<std::string> DefaultAc7Sections(const Workspace& ws, Ac7Generation generation) {
    std::vector<std::string> names;
    for (int e = 0; e < Ac7ElementCount(generation); ++e) {
        const int s = DefaultAc7Section(ws, e);
        names.push_back(s < 0 ? std::string() : ws.SectionNames[s]);
    }
    return names;
}

std::vector<std::string> Ac7SectionsWithNotes(const Workspace& ws) {
    std::vector<std::string> names;
    for (int s = 1; s < MaxStyleSections && s <= ws.SectionCount; ++s)
        if (!ws.SectionNames[s].empty() && HasNotes(ws, s))
            names.push_back(ws.SectionNames[s]);
    return names;
}

Ac7Conversion ConvertStyleToAc7(const Workspace& ws, const Ac7ConvertOptions& options) {
    Ac7Conversion result;
    Ac7RhythmPlan& plan = result.Plan;
    plan.Generation = options.Generation;
    result.Refusal = WhyNoAc7(ws);
    if (!result.Ok())
        return result;
    plan.Name = StyleNameOf(ws.StyleFileName);
    plan.Tempo = Tempo(ws, result.Warnings);
    plan.TimeSigNum = ws.TimeSigNum;
    plan.TimeSigDen = ws.TimeSigDen;
    const int count = Ac7ElementCount(options.Generation);
    const auto tones = StyleTones(ws);
    std::vector<int> used;
    for (int e = 0; e < count; ++e) {
        const ElementSource& source = TwelveSources[e];
        const int s = SectionFor(ws, options, e, result.Refusal);
        if (!result.Ok())
            return result;
        Ac7ElementPlan element;
        element.Bars = source.Hidden ? HiddenBars : 1;
        for (int p = 0; p < Ac7Parts; ++p)
            element.Mixer[static_cast<std::size_t>(p)] = DefaultAc7Mixer(p);
        const char* elementName = Ac7ElementName(count, e);
        if (s < 0 && !source.Hidden)
            result.Warnings.push_back(
                Format("%s: the style has no section for it; it is saved as a rest of one bar", elementName));
        if (s >= 0) {
            if (ws.SectionBars[s] > MaxBars) {
                result.Refusal = Format("%s: the style's %s has %u bars; AC7 elements hold at most 255",
                                        elementName, ws.SectionNames[s].c_str(), unsigned{ws.SectionBars[s]});
                return result;
            }
            element.Bars = static_cast<std::uint8_t>(std::max<std::uint16_t>(ws.SectionBars[s], 1));
            if (source.Kind == Ac7ElementKind::Fill && element.Bars > 1)
                result.Warnings.push_back(Format("%s: a fill of %u bars; keyboards expect fills of one bar",
                                                 elementName, unsigned{element.Bars}));
            const bool firstUse = std::find(used.begin(), used.end(), s) == used.end();
            used.push_back(s);
            FillElementFromStyle(ws, s, e, source.Kind, tones, options, firstUse, element, result);
        }
        plan.Elements.push_back(std::move(element));
    }
    WarnUnplacedSections(ws, used, result.Warnings);
    WarnUncarriedControls(ws, result);
    FitControlsToFileLimit(result);
    if (!options.KeepVolumes)
        RaiseVolumesToKeyboardLevel(plan);
    return result;
}

std::vector<std::string> Ac7ElementLines(const Workspace& ws, const Ac7Conversion& conversion, bool fromCkf) {
    std::vector<std::string> lines;
    const int count = Ac7ElementCount(conversion.Plan.Generation);
    for (int e = 0; e < count && static_cast<std::size_t>(e) < conversion.Plan.Elements.size(); ++e) {
        const unsigned bars = conversion.Plan.Elements[static_cast<std::size_t>(e)].Bars;
        std::string line = Format("%s (%u %s):", Ac7ElementName(count, e), bars, bars == 1 ? "bar" : "bars");
        bool any = false;
        for (const Ac7TrackSource& source : conversion.Sources) {
            if (source.Element != e)
                continue;
            const std::string from =
                fromCkf ? Format("%s %s", CkfSectionNames[source.Section], CkfPartNames[source.Channel])
                        : Format("%s(%d)", ws.SectionNames[source.Section].c_str(), source.Channel);
            line += std::string(any ? ", " : " ") + Ac7PartName(source.Part) + " " + from;
            any = true;
        }
        lines.push_back(line + (any ? "" : " -"));
    }
    return lines;
}

// A refused conversion may hold a partial plan, so its reason is handed on and nothing is built.
Ac7FileResult Ac7FileOf(const Ac7Conversion& conversion) {
    if (!conversion.Ok()) {
        Ac7FileResult refused;
        refused.Refusal = conversion.Refusal;
        return refused;
    }
    return BuildAc7File(BuildAc7Image(conversion.Plan), Ac7Lengths::Exact);
}

// Only the last extension is replaced: "Styles/Slow.Waltz.sty" gives "Slow.Waltz.ac7".
std::string PresetAc7FileName(const std::string& path) {
    return StyleNameOf(path) + ".ac7";
}

} // namespace vorelin
