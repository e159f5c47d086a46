#include "convert/Ac7Conversion.h"

#include "convert/Ac7Controls.h"
#include "convert/Ac7StyleParts.h"
#include "style/StyleLoader.h"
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

// Where each element's notes come from: the first style section of these names that exists.
struct ElementSource {
    std::vector<const char*> Names;
    Ac7ElementKind Kind;
};
const ElementSource TwelveSources[] = {
    {{"Intro A", "Intro B", "Intro C", "Intro D"}, Ac7ElementKind::Intro},
    {{"Main A", "Main B", "Main C", "Main D"}, Ac7ElementKind::Variation},
    {{"Main B", "Main A", "Main C", "Main D"}, Ac7ElementKind::Variation},
    {{"Fill In AA"}, Ac7ElementKind::Fill},
    {{"Fill In BB"}, Ac7ElementKind::Fill},
    {{"Ending A", "Ending B", "Ending C", "Ending D"}, Ac7ElementKind::Ending},
    {{}, Ac7ElementKind::Hidden},
    {{"Main C", "Main A"}, Ac7ElementKind::Variation},
    {{"Main D", "Main B"}, Ac7ElementKind::Variation},
    {{"Fill In CC", "Fill In AA"}, Ac7ElementKind::Fill},
    {{"Fill In DD", "Fill In BB"}, Ac7ElementKind::Fill},
    {{}, Ac7ElementKind::Hidden},
};
constexpr const char* MainNames[] = {"Main A", "Main B", "Main C", "Main D"};

int SectionNamed(const Workspace& ws, const char* name) {
    for (int s = 1; s < MaxStyleSections && s <= ws.SectionCount; ++s)
        if (ws.SectionNames[s] == name)
            return s;
    return -1;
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
    for (int s = 1; s < MaxStyleSections && s <= ws.SectionCount; ++s) {
        if (std::find(used.begin(), used.end(), s) != used.end())
            continue;
        bool notes = false;
        for (int c = 0; c < MidiChannels; ++c)
            notes = notes || ws.NoteOnCounts[s][c] > 0;
        if (notes)
            list += (list.empty() ? "" : ", ") + ws.SectionNames[s];
    }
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
        int s = -1;
        for (const char* name : source.Names)
            if ((s = SectionNamed(ws, name)) >= 0)
                break;
        Ac7ElementPlan element;
        element.Bars = source.Kind == Ac7ElementKind::Hidden ? HiddenBars : 1;
        for (int p = 0; p < Ac7Parts; ++p)
            element.Mixer[static_cast<std::size_t>(p)] = DefaultAc7Mixer(p);
        const char* elementName = Ac7ElementName(count, e);
        if (s < 0 && source.Kind != Ac7ElementKind::Hidden)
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

Ac7FileResult Ac7FileOf(const Ac7Conversion& conversion) {
    if (!conversion.Ok()) {
        Ac7FileResult refused;
        refused.Refusal = conversion.Refusal;
        return refused;
    }
    return BuildAc7File(BuildAc7Image(conversion.Plan), Ac7Lengths::Exact);
}

std::string PresetAc7FileName(const std::string& path) {
    return StyleNameOf(path) + ".ac7";
}

} // namespace vorelin
