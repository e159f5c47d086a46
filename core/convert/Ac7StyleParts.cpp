#include "convert/Ac7StyleParts.h"

#include "convert/PartConverter.h"
#include "workspace/MidiBytes.h"
#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"

#include <algorithm>
#include <limits>

namespace vorelin {

namespace {

using namespace Ac7Format;

constexpr std::uint8_t FirstDestination = 8; // a part's destination channel is its number plus 8
constexpr int Octave = 12;
constexpr int HalfOctave = 6;
constexpr std::uint8_t MaxKey = 127;
constexpr std::uint8_t DefaultVolume = 100;
constexpr std::uint8_t CentrePan = 64;

// Part-table settings, in the order the part table keeps them.
constexpr std::size_t TranspositionTable = 1;
constexpr std::size_t HighKey = 2;
constexpr std::size_t LowLimit = 3;
constexpr std::size_t HighLimit = 4;
constexpr std::size_t RetriggerRule = 5;
constexpr std::uint8_t BypassTable = 0;
constexpr std::uint8_t MelodyTable = 1;
constexpr std::uint8_t StopRule = 0;

// Chord tables.
constexpr std::uint8_t BassBasic = 0;
constexpr std::uint8_t BassSeventh = 1;
constexpr std::uint8_t ChordBasic = 2;
constexpr std::uint8_t ChordSeventh = 6;
constexpr std::uint8_t Phrase = 8;
constexpr std::uint8_t NoChange = 14;
constexpr unsigned BreakShift = 4;
constexpr std::uint8_t SeventhInversion = 0x08;
constexpr std::uint8_t RetriggerOff = 0x01;
constexpr std::uint8_t ForceRoot = 0x80;

bool IsMinorSource(std::uint8_t chordType) {
    return chordType >= 8 && chordType <= 18;
}

// The chord types whose notes hold a seventh: Maj7, min7, 7 and their kin.
bool HasSeventh(std::uint8_t chordType) {
    constexpr std::uint8_t Sevenths[] = {2,  3,  5,  10, 11, 13, 14, 15, 16, 18, 19,
                                         20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    return std::find(std::begin(Sevenths), std::end(Sevenths), chordType) != std::end(Sevenths);
}

// The shift that moves a part written on root r to C by the smaller way.
int ShiftToC(std::uint8_t root) {
    const int r = root % Octave;
    return r <= HalfOctave ? -r : Octave - r;
}

std::uint8_t Shifted(std::uint8_t key, int shift) {
    int k = key + shift;
    while (k < 0)
        k += Octave;
    while (k > MaxKey)
        k -= Octave;
    return static_cast<std::uint8_t>(k);
}

bool IsIntroOrEnding(Ac7ElementKind kind) {
    return kind == Ac7ElementKind::Intro || kind == Ac7ElementKind::Ending;
}

bool IsNoteOn(const TimedEvent& event) {
    return (event.Status & Status::KindMask) == Status::NoteOn && event.Data2 > 0;
}

// Calls visit with each note event of channel c's own in section s (channel 9's stream also
// carries channel 8's), in track order.
template <typename Visit> void ForEachOwnNote(const Workspace& ws, int s, int c, Visit visit) {
    if (!ws.ChannelStreams[s][c])
        return;
    TimedEvent event;
    for (std::size_t at = 0; ReadTimedEventAt(*ws.ChannelStreams[s][c], at, event); at += TimedEventSize)
        if ((event.Status & Status::ChannelMask) == c && event.Data1 <= MaxKey && event.Data2 <= MaxKey)
            visit(event);
}

// Channel c's notes in the element of section s, each timed from the section's start and rounded
// once, so that no note is more than half a tick from its place (but one in the element's last half
// tick, which goes on its last tick) and the parts end together. A note-on that the track holds
// ahead of a section's marker, on the section's first tick, sounds in that section: the element
// takes those at its own start from the section before, and leaves those at the next section's
// start to that one.
Ac7TrackPlan ConvertChannel(const Workspace& ws, int s, int c, int part, std::uint32_t length,
                            Ac7Generation generation, Ac7TrackSource& source) {
    Ac7TrackPlan track;
    track.Part = part;
    const int shift = IsAc7DrumPart(part) ? 0 : ShiftToC(ws.StyleParts[s][c].ChordRoot);
    const std::uint32_t start = ws.SectionStarts[s];
    const bool last = s >= ws.SectionCount || s + 1 >= MaxStyleSections;
    const std::uint32_t next = last ? std::numeric_limits<std::uint32_t>::max() : ws.SectionStarts[s + 1];
    Ac7TrackNotes notes(track, source, length, Ac7DrumNoteEndOf(generation));
    const auto add = [&](const TimedEvent& event) {
        const bool off = (event.Status & Status::KindMask) == Status::NoteOff || event.Data2 == 0;
        const std::uint64_t fromStart = event.Time >= start ? event.Time - start : 0;
        std::uint64_t tick = CkfTicksAt(fromStart, ws.Ppqn);
        // A note that sounds less than half a tick before the end goes on the last tick, not out.
        if (!off && tick == length && length > 0 &&
            fromStart * CkfTicksPerQuarter < std::uint64_t{length} * ws.Ppqn)
            tick = length - 1;
        notes.Add(tick, Shifted(event.Data1, shift), off ? std::uint8_t{0} : event.Data2);
    };
    if (s > 0)
        ForEachOwnNote(ws, s - 1, c, [&](const TimedEvent& event) {
            if (event.Time >= start)
                add(event);
        });
    ForEachOwnNote(ws, s, c, [&](const TimedEvent& event) {
        if (!(IsNoteOn(event) && event.Time >= next))
            add(event);
    });
    notes.Finish();
    return track;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

void WarnOnce(std::vector<std::string>& warnings, std::string text) {
    if (std::find(warnings.begin(), warnings.end(), text) == warnings.end())
        warnings.push_back(std::move(text));
}

Ac7MixerRecord MixerOf(const Workspace& ws, int s, int c, int part, const StyleTone& tone,
                       const Ac7ConvertOptions& options, std::vector<std::string>& warnings) {
    const PartSetting& setting = ws.ChannelSettings[s][c];
    const Ac7Tone keyboard = KeyboardTone(tone, part, options.Generation, options.ToneMap);
    if (keyboard.Guessed)
        WarnOnce(warnings,
                 Format("%s: no keyboard tone is known for the style's bank %u program %u (channel %d); "
                        "%s stands in (a tone map can name one)",
                        Ac7PartName(part), unsigned{tone.BankMsb}, unsigned{tone.Program}, c,
                        IsAc7DrumPart(part) ? "the standard kit" : "a General MIDI tone"));
    const auto clamp = [](std::uint8_t value) { return std::min<std::uint8_t>(value, MaxKey); };
    return {keyboard.Program,
            keyboard.Bank,
            setting.Volume == 0 ? DefaultVolume : clamp(setting.Volume),
            setting.Pane == 0 ? CentrePan : clamp(setting.Pane),
            clamp(setting.Reverb),
            clamp(setting.Chorus)};
}

struct Chosen {
    int Major = -1; // the drum parts' one channel, or the melodic source written for a major chord
    int Minor = -1;
};

Chosen ChooseChannels(const Workspace& ws, int s, int part, std::vector<int>& left) {
    Chosen chosen;
    const auto dest = static_cast<std::uint8_t>(part + FirstDestination);
    for (int c = 0; c < MidiChannels; ++c) {
        const ttrack& entry = ws.StyleParts[s][c];
        if (entry.DestChannel != dest || ws.NoteOnCounts[s][c] <= 0)
            continue;
        const bool minor = !IsAc7DrumPart(part) && IsMinorSource(entry.ChordType);
        int& slot = minor ? chosen.Minor : chosen.Major;
        if (slot < 0)
            slot = c;
        else
            left.push_back(c);
    }
    return chosen;
}

} // namespace

Ac7DrumNoteEnd Ac7DrumNoteEndOf(Ac7Generation generation) {
    return generation == Ac7Generation::Twelve ? Ac7DrumNoteEnd::None : Ac7DrumNoteEnd::OneTick;
}

void Ac7TrackNotes::Add(std::uint64_t tick, std::uint8_t key, std::uint8_t velocity) {
    if (IsAc7DrumPart(m_track.Part)) {
        AddDrum(tick, key, velocity);
    } else if (velocity > 0) {
        if (tick >= m_length) {
            ++m_source.Dropped;
            return;
        }
        ++m_sounding[key];
        ++m_source.Notes;
        m_track.Events.push_back({static_cast<std::uint32_t>(tick), key, velocity});
    } else if (m_sounding[key] > 0) {
        --m_sounding[key];
        m_track.Events.push_back(
            {static_cast<std::uint32_t>(std::min<std::uint64_t>(tick, m_length)), key, 0});
    }
}

void Ac7TrackNotes::AddDrum(std::uint64_t tick, std::uint8_t key, std::uint8_t velocity) {
    if (velocity == 0)
        return;
    if (tick >= m_length) {
        ++m_source.Dropped;
        return;
    }
    EndDrumsUpTo(tick);
    ++m_source.Notes;
    const auto at = static_cast<std::uint32_t>(tick);
    m_track.Events.push_back({at, key, velocity});
    if (m_drumEnd == Ac7DrumNoteEnd::OneTick)
        m_drumEnds.push_back({std::min(at + 1, m_length), key, 0});
}

void Ac7TrackNotes::EndDrumsUpTo(std::uint64_t tick) {
    for (; m_nextDrumEnd < m_drumEnds.size() && m_drumEnds[m_nextDrumEnd].Tick <= tick; ++m_nextDrumEnd)
        m_track.Events.push_back(m_drumEnds[m_nextDrumEnd]);
}

void Ac7TrackNotes::Finish() {
    EndDrumsUpTo(m_length);
    for (int key = 0; !IsAc7DrumPart(m_track.Part) && key < Keys; ++key)
        for (; m_sounding[key] > 0; --m_sounding[key])
            m_track.Events.push_back({m_length, static_cast<std::uint8_t>(key), 0});
}

std::array<std::uint8_t, 3> Ac7Starter(const ttrack& entry, int part, Ac7ElementKind kind) {
    const std::uint8_t* settings = entry.ExtraBytes.data();
    const bool bass = part == Ac7BassPart;
    const bool seventh = HasSeventh(entry.ChordType);
    std::uint8_t table = 0;
    if (IsIntroOrEnding(kind) || settings[TranspositionTable] == BypassTable)
        table = NoChange;
    else if (bass)
        table = seventh ? BassSeventh : BassBasic;
    else if (settings[TranspositionTable] == MelodyTable)
        table = Phrase;
    else
        table = seventh ? ChordSeventh : ChordBasic;
    std::uint8_t second = static_cast<std::uint8_t>((settings[HighKey] % Octave) << BreakShift);
    if (table == ChordSeventh)
        second |= SeventhInversion;
    if (settings[RetriggerRule] == StopRule)
        second |= RetriggerOff;
    const std::uint8_t lowest = std::min<std::uint8_t>(settings[LowLimit], MaxKey);
    return {table, second, static_cast<std::uint8_t>(lowest | (bass ? ForceRoot : 0))};
}

namespace {

struct ElementContext {
    const Workspace& Ws;
    int Section;
    int Element;
    Ac7ElementKind Kind;
    const std::array<StyleTone, MidiChannels>& Tones;
    const Ac7ConvertOptions& Options;
    bool FirstUse;
    std::uint32_t Length;
};

void PlaceTrack(const ElementContext& at, int c, int p, std::uint8_t flags, Ac7ElementPlan& element,
                Ac7Conversion& result) {
    const Workspace& ws = at.Ws;
    const std::string where =
        Format("%s / %s", Ac7ElementName(Ac7ElementCount(at.Options.Generation), at.Element), Ac7PartName(p));
    Ac7TrackSource source{at.Element, p, at.Section, c, flags, 0, 0};
    Ac7TrackPlan track = ConvertChannel(ws, at.Section, c, p, at.Length, at.Options.Generation, source);
    track.Flags = flags;
    if (!IsAc7DrumPart(p)) {
        track.Starter = Ac7Starter(ws.StyleParts[at.Section][c], p, at.Kind);
        const std::uint8_t high = ws.StyleParts[at.Section][c].ExtraBytes[HighLimit];
        if (at.Options.Generation == Ac7Generation::Twelve && high > 0 && high < MaxKey)
            track.Events.insert(track.Events.begin(), {0, HighestNoteCode, high});
    }
    if (flags == MinorOnlyFlag && at.FirstUse)
        result.Warnings.push_back(
            where + ": its source is written for a minor chord; it plays only for minor chords");
    if (source.Dropped > 0)
        result.Warnings.push_back(Format("%s: %zu notes at or after the element's end are left out",
                                         where.c_str(), source.Dropped));
    result.Sources.push_back(source);
    element.Tracks.push_back(std::move(track));
}

// The part's tracks (a major-only and a minor-only one when it has both sources) and its mixer record.
void PlacePart(const ElementContext& at, int p, const Chosen& chosen, Ac7ElementPlan& element,
               Ac7Conversion& result) {
    const bool both = chosen.Major >= 0 && chosen.Minor >= 0;
    if (chosen.Major >= 0)
        PlaceTrack(at, chosen.Major, p, both ? MajorOnlyFlag : std::uint8_t{0}, element, result);
    if (chosen.Minor >= 0)
        PlaceTrack(at, chosen.Minor, p, MinorOnlyFlag, element, result);
    const int mixerFrom = chosen.Major >= 0 ? chosen.Major : chosen.Minor;
    if (mixerFrom >= 0)
        element.Mixer[static_cast<std::size_t>(p)] =
            MixerOf(at.Ws, at.Section, mixerFrom, p, at.Tones[static_cast<std::size_t>(mixerFrom)],
                    at.Options, result.Warnings);
}

} // namespace

void FillElementFromStyle(const Workspace& ws, int s, int e, Ac7ElementKind kind,
                          const std::array<StyleTone, MidiChannels>& tones, const Ac7ConvertOptions& options,
                          bool firstUse, Ac7ElementPlan& element, Ac7Conversion& result) {
    const ElementContext at{
        ws, s, e, kind, tones, options, firstUse, Ac7BarTicks(ws.TimeSigNum, ws.TimeSigDen) * element.Bars};
    std::vector<int> left;
    std::array<bool, Ac7Parts> used{};
    std::vector<bool> placed(MidiChannels, false);
    for (int p = 0; p < Ac7Parts; ++p) {
        const Chosen chosen = ChooseChannels(ws, s, p, left);
        PlacePart(at, p, chosen, element, result);
        used[static_cast<std::size_t>(p)] = chosen.Major >= 0 || chosen.Minor >= 0;
        for (const int c : {chosen.Major, chosen.Minor})
            if (c >= 0)
                placed[static_cast<std::size_t>(c)] = true;
    }
    // A further melodic channel of a destination already taken goes to a chord part left free.
    for (const int c : left) {
        const int from = ws.StyleParts[s][c].DestChannel - FirstDestination;
        const auto free = std::find(used.begin() + Ac7FirstChordPart, used.end(), false);
        if (IsAc7DrumPart(from) || free == used.end())
            continue;
        *free = true;
        placed[static_cast<std::size_t>(c)] = true;
        const bool minor = IsMinorSource(ws.StyleParts[s][c].ChordType);
        PlacePart(at, static_cast<int>(free - used.begin()), minor ? Chosen{-1, c} : Chosen{c, -1}, element,
                  result);
    }
    for (int c = 0; firstUse && c < MidiChannels; ++c)
        if (!placed[static_cast<std::size_t>(c)] && ws.NoteOnCounts[s][c] > 0)
            result.Warnings.push_back(Format(
                "%s, channel %d (%s): no AC7 part for its destination channel %u", ws.SectionNames[s].c_str(),
                c, Trimmed(ws.StyleParts[s][c].PartName).c_str(), unsigned{ws.StyleParts[s][c].DestChannel}));
}

} // namespace vorelin
