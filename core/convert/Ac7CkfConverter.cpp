/*
 * Makes an AC7 rhythm plan from the loaded CKF tables, which it only reads. ConvertCkfToAc7
 * refuses an empty workspace or a time signature AC7 lacks, then appends one element after
 * another; their place in Plan.Elements is their number, so none may be skipped, not even a hidden
 * one. FillElementFromCkf puts the part settings and the tracks into an element, and
 * TrackOfPattern turns one pattern's relative times into positions. Each track adds one record to
 * Sources, which ties it back to its CKF section and part.
 */
#include "convert/Ac7Conversion.h"

#include "convert/Ac7StyleParts.h"
#include "style/StyleLoader.h"
#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"

#include <algorithm>

namespace vorelin {

namespace {

constexpr int HiddenElement = -1;
constexpr std::uint8_t HiddenBars = 4;
// The CKF section of each element; Main A/B and their fills stand in for Variations 3/4 and Fills 3/4.
constexpr int CkfSectionOfElement[12] = {0, 2, 3, 4, 6, 8, HiddenElement, 2, 3, 4, 6, HiddenElement};
// Each entry j must have its placed neighbour at j - 1 (Intro A for 1, Fill In AA for 5), since
// ConvertCkfToAc7 compares the two; 0 can never stand here.
constexpr int UnplacedSections[] = {1, 5, 7, 9}; // Intro B, Fill In AB, Fill In BA, Ending B
constexpr int PartOfCkfPart[CkfParts] = {Ac7DrumPart, Ac7BassPart, 3, 4, 5};
constexpr std::uint8_t MaxKey = 127;
constexpr std::uint8_t MinTempo = 20;

// j is a CKF section, not an element, and must be one that CkfSectionOfElement places: 2 and 3
// give Variation, 4 and 6 give Fill.
Ac7ElementKind KindOf(int j) {
    if (j == 0)
        return Ac7ElementKind::Intro;
    if (j == 8)
        return Ac7ElementKind::Ending;
    return j >= 4 ? Ac7ElementKind::Fill : Ac7ElementKind::Variation;
}

bool HasNotes(const MemoryStream& stream) {
    bool notes = false;
    ForEachPatternEvent(stream.Bytes(), [&notes](const PatternEvent& event) {
        notes = notes || (event.Key <= MaxKey && event.Value > 0);
    });
    return notes;
}

// A CKF pattern's notes up to its end event, at their positions; the rests only move time on.
Ac7TrackPlan TrackOfPattern(const MemoryStream& stream, int part, std::uint32_t length,
                            Ac7Generation generation, Ac7TrackSource& source) {
    Ac7TrackPlan track;
    track.Part = part;
    std::uint64_t position = 0;
    bool ended = false;
    Ac7TrackNotes notes(track, source, length, Ac7DrumNoteEndOf(generation));
    ForEachPatternEvent(stream.Bytes(), [&](const PatternEvent& event) {
        // The callback returns nothing that could stop the walk over the stream, so whatever
        // follows the end event is skipped here.
        if (ended)
            return;
        // The delta comes before the event itself, so it counts for rests and the end event too. A
        // time extension then adds the length of its own value, while the factor 0 keeps any other
        // rest code from adding more.
        position += event.Delta;
        if (IsRestCode(event.Key)) {
            position += RestTicks(0, event.Value) * (event.Key == TimeExtensionCode ? 1 : 0);
            ended = event.Key == EndOfPatternCode;
            return;
        }
        if (event.Key <= MaxKey)
            notes.Add(position, event.Key, event.Value);
    });
    notes.Finish();
    return track;
}

void FillElementFromCkf(const Workspace& ws, int j, int e, const Ac7ConvertOptions& options,
                        Ac7ElementPlan& element, Ac7Conversion& result) {
    element.Bars = ws.PatternBars[j] == 0 ? 1 : ws.PatternBars[j];
    const std::uint32_t length = Ac7BarTicks(ws.TimeSigNum, ws.TimeSigDen) * element.Bars;
    const int count = Ac7ElementCount(options.Generation);
    for (int p = 0; p < CkfParts; ++p) {
        const int part = PartOfCkfPart[p];
        const PartSetting& setting = ws.PatternSettings[j][p];
        const StyleTone tone{true, setting.Tone, setting.Bank};
        const Ac7Tone keyboard = KeyboardTone(tone, part, options.Generation, options.ToneMap);
        // Set before the test for notes, so a part without a track still carries the CKF's volume,
        // pan and sends instead of the defaults.
        element.Mixer[static_cast<std::size_t>(part)] = {keyboard.Program, keyboard.Bank,  setting.Volume,
                                                         setting.Pane,     setting.Reverb, setting.Chorus};
        if (!ws.PatternStreams[j][p] || !HasNotes(*ws.PatternStreams[j][p]))
            continue;
        Ac7TrackSource source{e, part, j, p, 0, 0, 0};
        Ac7TrackPlan track =
            TrackOfPattern(*ws.PatternStreams[j][p], part, length, options.Generation, source);
        if (!IsAc7DrumPart(part))
            track.Starter = {setting.Table, setting.Break, 0};
        if (source.Dropped > 0)
            result.Warnings.push_back(Format("%s / %s: %zu notes at or after the element's end are left out",
                                             Ac7ElementName(count, e), Ac7PartName(part), source.Dropped));
        if (KindOf(j) == Ac7ElementKind::Fill && element.Bars > 1 && p == 0)
            result.Warnings.push_back(Format("%s: a fill of %u bars; keyboards expect fills of one bar",
                                             Ac7ElementName(count, e), unsigned{element.Bars}));
        result.Sources.push_back(source);
        element.Tracks.push_back(std::move(track));
    }
}

} // namespace

Ac7Conversion ConvertCkfToAc7(const Workspace& ws, const Ac7ConvertOptions& options) {
    Ac7Conversion result;
    Ac7RhythmPlan& plan = result.Plan;
    plan.Generation = options.Generation;
    if (!ws.HasStreams()) {
        result.Refusal = "no CKF file is loaded";
        return result;
    }
    if (!IsAc7TimeSignature(ws.TimeSigNum, ws.TimeSigDen)) {
        result.Refusal =
            Format("the CKF file's time signature %u/%u is none AC7 has (2/4 to 8/4, 2/8 to 16/8)",
                   unsigned{ws.TimeSigNum}, unsigned{ws.TimeSigDen});
        return result;
    }
    plan.Name = StyleNameOf(ws.StyleFileName);
    // A CKF tempo is a byte too; only one below the format's least is raised.
    plan.Tempo = ws.TempoBpm < MinTempo
                     ? MinTempo
                     : static_cast<std::uint8_t>(std::min<std::uint32_t>(ws.TempoBpm, 255));
    if (ws.TempoBpm < MinTempo)
        result.Warnings.push_back(
            Format("the CKF file's tempo of %u BPM is below AC7's 20: it is saved as 20", ws.TempoBpm));
    plan.TimeSigNum = ws.TimeSigNum;
    plan.TimeSigDen = ws.TimeSigDen;
    const int count = Ac7ElementCount(options.Generation);
    // The 6-element generation reads only the first six entries of CkfSectionOfElement, so the
    // repeated sections and the hidden elements occur with 12 elements alone.
    for (int e = 0; e < count; ++e) {
        Ac7ElementPlan element;
        element.Bars = HiddenBars;
        for (int p = 0; p < Ac7Parts; ++p)
            element.Mixer[static_cast<std::size_t>(p)] = DefaultAc7Mixer(p);
        if (CkfSectionOfElement[e] != HiddenElement)
            FillElementFromCkf(ws, CkfSectionOfElement[e], e, options, element, result);
        plan.Elements.push_back(std::move(element));
    }
    std::string unplaced;
    // A section is reported only if some part of it has notes and differs from the placed section
    // before it: a Fill In AB equal to Fill In AA byte for byte is not named. One such part is
    // enough, and the break keeps the name from being listed twice.
    for (int j : UnplacedSections)
        for (int p = 0; p < CkfParts; ++p)
            if (ws.PatternStreams[j][p] && HasNotes(*ws.PatternStreams[j][p]) &&
                !(ws.PatternStreams[j][p]->Bytes() == ws.PatternStreams[j - 1][p]->Bytes())) {
                unplaced += (unplaced.empty() ? "" : ", ") + std::string(CkfSectionNames[j]);
                break;
            }
    if (!unplaced.empty())
        result.Warnings.push_back("no place in AC7 for the CKF file's " + unplaced);
    return result;
}

} // namespace vorelin
