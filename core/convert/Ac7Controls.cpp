/*
 * Decides which control events an AC7 file can hold and keeps the file within its size limit.
 * Ac7ControlFor judges one event at a time; what it cannot carry ends up as counts in the track
 * sources, from which WarnUncarriedControls makes its warnings. FitControlsToFileLimit measures
 * the whole plan and takes written controls out again, so both need a conversion whose elements
 * are complete. CarriedControllers serves both the writing and the removal, so a controller added
 * there is covered in each.
 */
#include "convert/Ac7Controls.h"

#include "workspace/MidiBytes.h"
#include "workspace/TextFormat.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vorelin {

namespace {

constexpr std::uint8_t PitchBendCode = 0x8E;
constexpr std::uint8_t BendRangeCode = 0xB9;
constexpr int BendCentre = 8192;
constexpr int BendStep = 64; // the 14-bit bend over 64: a signed byte, 0 the centre
constexpr int LowestBend = -128;
constexpr int HighestBend = 127;
constexpr int MostPlacesNamed = 6; // a warning counts the rest

// The controllers with an AC7 event: those of the event list that the real files use. The
// filter and envelope events occur in the 12-element files only.
struct CarriedController {
    std::uint8_t Controller;
    std::uint8_t Code;
    bool TwelveOnly;
};
constexpr CarriedController CarriedControllers[] = {
    {Cc::Modulation, 0xB0, false}, {Cc::Expression, 0xB5, false}, {Cc::Cutoff, 0xBA, true},
    {Cc::Resonance, 0xBB, true},   {Cc::Attack, 0xBC, true},      {Cc::Release, 0xBD, true},
};

// The part settings the mixer record holds once per element and part.
constexpr std::uint8_t MixerControllers[] = {Cc::Bank, Cc::BankLsb, Cc::Volume,
                                             Cc::Pan,  Cc::Reverb,  Cc::Chorus};

bool IsMixerController(std::uint16_t kind) {
    return std::find(std::begin(MixerControllers), std::end(MixerControllers), kind) !=
           std::end(MixerControllers);
}

// Rounds to the nearest step of 64, halves away from the centre; division truncates towards 0, so
// the two signs need their own formulas. 8224 is 32 above the centre and gives 1, 8160 gives -1,
// stored as 0xFF. The top bend 16383 would give 128 and is held at 127, while 0 gives exactly
// -128.
std::uint8_t BendValue(std::uint16_t bend) {
    const int offset = bend - BendCentre;
    const int half = BendStep / 2;
    const int step = offset >= 0 ? (offset + half) / BendStep : -((half - offset) / BendStep);
    return static_cast<std::uint8_t>(std::clamp(step, LowestBend, HighestBend) & 0xFF);
}

const char* KindName(std::uint16_t kind) {
    struct Named {
        std::uint16_t Kind;
        const char* Name;
    };
    // Modulation and expression are absent because Ac7ControlFor carries them in both generations;
    // the filter and envelope controllers are named because a 6-element file leaves them out.
    static constexpr Named Names[] = {
        {Cc::Bank, "bank select"},
        {Cc::BankLsb, "bank select LSB"},
        {Cc::Volume, "volume"},
        {Cc::Pan, "pan"},
        {Cc::Sustain, "sustain"},
        {Cc::Resonance, "resonance"},
        {Cc::Release, "release time"},
        {Cc::Attack, "attack time"},
        {Cc::Cutoff, "filter cutoff"},
        {Cc::Reverb, "reverb send"},
        {Cc::Chorus, "chorus send"},
        {Cc::Effect4Depth, "effect 4 depth"},
        {Cc::ResetAllControllers, "reset of controllers"},
        {Cc::AllNotesOff, "all notes off"},
        {Uncarried::ChannelPressure, "channel pressure"},
        {Uncarried::KeyPressure, "key pressure"},
        {Uncarried::ParameterData, "parameter data (registered or not, other than the bend range)"},
    };
    const auto found =
        std::find_if(std::begin(Names), std::end(Names), [kind](const Named& n) { return n.Kind == kind; });
    return found == std::end(Names) ? nullptr : found->Name;
}

std::string KindText(std::uint16_t kind) {
    const char* name = KindName(kind);
    // A kind above the controller numbers must have an entry in KindName: its name goes straight
    // into a std::string, which cannot be made from a null pointer.
    if (kind > MaxMidiData)
        return name;
    return name == nullptr ? Format("controller %u", unsigned{kind})
                           : Format("%s (controller %u)", name, unsigned{kind});
}

// Why a kind has no place, for its warning.
std::string WhyNoPlace(std::uint16_t kind, Ac7Generation generation) {
    if (IsMixerController(kind))
        return "changes within a section have no AC7 event (the part's mixer record holds one value per "
               "element)";
    // Finding the controller in the table is enough: an entry without TwelveOnly is carried in
    // both generations and so never needs a reason from here.
    const bool twelveOnly = std::any_of(std::begin(CarriedControllers), std::end(CarriedControllers),
                                        [kind](const CarriedController& c) { return c.Controller == kind; });
    if (twelveOnly && generation == Ac7Generation::Six)
        return "the 6-element files have no event for it";
    return "AC7 has no event for it";
}

struct Place {
    int Section;
    int Part;
    std::size_t Count;
};

} // namespace

Ac7ControlChoice Ac7ControlFor(const ControlEvent& event, Ac7Generation generation, bool atStart) {
    Ac7ControlChoice choice;
    switch (event.Kind) {
    case ControlKind::PitchBend:
        return {true, false, PitchBendCode, BendValue(event.Value), 0};
    case ControlKind::BendRange:
        return {true, false, BendRangeCode, Ac7BendRangeEvent(0, event.Value).Value, 0};
    case ControlKind::ChannelPressure:
        choice.Kind = Uncarried::ChannelPressure;
        return choice;
    case ControlKind::KeyPressure:
        choice.Kind = Uncarried::KeyPressure;
        return choice;
    case ControlKind::ParameterData:
        choice.Kind = Uncarried::ParameterData;
        return choice;
    case ControlKind::Controller:
        break;
    }
    // A filter or envelope controller in a 6-element file matches no entry here and drops through;
    // as it is no mixer controller either, it is uncarried even on the first tick.
    for (const CarriedController& carried : CarriedControllers)
        if (carried.Controller == event.Number &&
            (!carried.TwelveOnly || generation == Ac7Generation::Twelve))
            return {true, false, carried.Code,
                    static_cast<std::uint8_t>(std::min<std::uint16_t>(event.Value, MaxMidiData)), 0};
    // Kind is filled in even for a kept event, so Kept has to be looked at first: a volume on the
    // first tick is kept, and the same volume later in the element is uncarried.
    choice.Kept = atStart && IsMixerController(event.Number);
    choice.Kind = event.Number;
    return choice;
}

Ac7TimedEvent Ac7BendRangeEvent(std::uint32_t tick, int semitones) {
    return {tick, BendRangeCode, static_cast<std::uint8_t>(std::clamp<int>(semitones, 0, MaxMidiData))};
}

// Must accept each code Ac7ControlFor can return, or RemoveControls would leave such events in a
// file that is too large.
bool IsAc7ControlCode(std::uint8_t code) {
    return code == PitchBendCode || code == BendRangeCode ||
           std::any_of(std::begin(CarriedControllers), std::end(CarriedControllers),
                       [code](const CarriedController& c) { return c.Code == code; });
}

void WarnUncarriedControls(const Workspace& ws, Ac7Conversion& result) {
    std::map<std::uint16_t, std::vector<Place>> places;
    // Two elements fed by one section repeat its counts; the pair of section and channel lets only
    // the first of them through.
    std::vector<std::pair<int, int>> counted; // section and channel
    for (const Ac7TrackSource& source : result.Sources) {
        const std::pair<int, int> from{source.Section, source.Channel};
        if (source.Uncarried.empty() || std::find(counted.begin(), counted.end(), from) != counted.end())
            continue;
        counted.push_back(from);
        for (const auto& [kind, count] : source.Uncarried) {
            auto& list = places[kind];
            // If two channels of a section play into one part, their counts are added: 3 and 2
            // events show as one place with 5.
            const auto same = std::find_if(list.begin(), list.end(), [&](const Place& p) {
                return p.Section == source.Section && p.Part == source.Part;
            });
            if (same == list.end())
                list.push_back({source.Section, source.Part, count});
            else
                same->Count += count;
        }
    }
    for (const auto& [kind, list] : places) {
        std::size_t total = 0;
        std::string named;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The total covers places that are not named too: with 8 places, six are listed and
            // followed by "and 2 more".
            total += list[i].Count;
            if (i < MostPlacesNamed)
                named +=
                    Format("%s%s / %s (%zu)", i == 0 ? "" : ", ", ws.SectionNames[list[i].Section].c_str(),
                           Ac7PartName(list[i].Part), list[i].Count);
        }
        if (list.size() > MostPlacesNamed)
            named += Format(" and %zu more", list.size() - MostPlacesNamed);
        result.Warnings.push_back(Format("%s: %s; %zu left out: %s", KindText(kind).c_str(),
                                         WhyNoPlace(kind, result.Plan.Generation).c_str(), total,
                                         named.c_str()));
    }
}

namespace {

// Builds and serialises the whole file just to measure it, so a call is costly. A plan that cannot
// be serialised gives 0, which FitControlsToFileLimit takes as within the limit.
std::size_t FileSize(const Ac7RhythmPlan& plan) {
    std::string why;
    const auto bytes = SerializeAc7(BuildAc7Image(plan), why);
    return bytes ? bytes->size() : 0;
}

// Removes the element's controls; returns how many went.
std::size_t RemoveControls(Ac7ElementPlan& element) {
    std::size_t removed = 0;
    for (Ac7TrackPlan& track : element.Tracks) {
        const auto end = std::remove_if(track.Events.begin(), track.Events.end(),
                                        [](const Ac7TimedEvent& e) { return IsAc7ControlCode(e.Code); });
        removed += static_cast<std::size_t>(track.Events.end() - end);
        track.Events.erase(end, track.Events.end());
    }
    return removed;
}

} // namespace

void FitControlsToFileLimit(Ac7Conversion& result) {
    Ac7RhythmPlan& plan = result.Plan;
    const std::size_t before = FileSize(plan);
    if (before <= MaxAc7FileSize)
        return;
    std::size_t size = before;
    std::size_t removed = 0;
    std::string elements;
    const int count = static_cast<int>(plan.Elements.size());
    // Works back from the last element and stops at the first size that fits, so the early
    // elements keep their controls longest.
    for (int e = count - 1; e >= 0 && size > MaxAc7FileSize; --e) {
        const std::size_t gone = RemoveControls(plan.Elements[static_cast<std::size_t>(e)]);
        if (gone == 0)
            continue;
        removed += gone;
        elements += (elements.empty() ? "" : ", ") + std::string(Ac7ElementName(count, e));
        // RemoveControls went through every track of the element, so all of its sources go to 0;
        // Controls keeps the count found in the style.
        for (Ac7TrackSource& source : result.Sources)
            if (source.Element == e)
                source.ControlsWritten = 0;
        size = FileSize(plan);
    }
    if (removed > 0)
        result.Warnings.push_back(
            Format("the AC7 file would be %zu bytes, more than the %zu keyboards load: the "
                   "%zu control events of %s are left out (the notes stay); it is %zu bytes now",
                   before, MaxAc7FileSize, removed, elements.c_str(), size));
}

} // namespace vorelin
