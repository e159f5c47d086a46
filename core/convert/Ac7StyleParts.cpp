#include "convert/Ac7StyleParts.h"

#include "convert/Ac7Controls.h"
#include "convert/PartConverter.h"
#include "style/SectionControls.h"
#include "workspace/MidiBytes.h"
#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"

#include <algorithm>
#include <bit>
#include <iterator>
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

// Chord types as the part table numbers them, bit n for type n; a minor-only track sounds on
// min to dim7, a major-only one on the rest and when no chord is held.
constexpr std::uint64_t NoChord = std::uint64_t{1} << 34;
constexpr std::uint64_t EveryChord = (NoChord << 1) - 1;
constexpr std::uint64_t MinorChords = 0x7FF00;
constexpr std::uint64_t MajorChords = EveryChord & ~MinorChords;
constexpr std::uint16_t EveryRoot = 0xFFF;
constexpr int MostChordsNamed = 8; // a warning counts longer lists

// The chords and roots a channel plays on. A table whose mute bytes are all 0 would mute it for
// good; only tables that leave the bytes unset hold that, so it reads as playing on every one.
std::uint64_t ChordsOf(const ttrack& entry) {
    return entry.PlaysOnChords == 0 ? EveryChord : entry.PlaysOnChords & EveryChord;
}

std::uint16_t RootsOf(const ttrack& entry) {
    return entry.PlaysOnRoots == 0 ? EveryRoot : static_cast<std::uint16_t>(entry.PlaysOnRoots & EveryRoot);
}

std::uint64_t SoundsOn(std::uint8_t flags) {
    if (flags == MajorOnlyFlag)
        return MajorChords;
    return flags == MinorOnlyFlag ? MinorChords : EveryChord;
}

// A melodic track is flagged only when its channel plays on one kind of chord alone.
std::uint8_t FlagsFor(const ttrack& entry, int part) {
    const std::uint64_t chords = ChordsOf(entry);
    if (IsAc7DrumPart(part))
        return 0;
    if ((chords & MinorChords) == 0)
        return MajorOnlyFlag;
    return (chords & MajorChords) == 0 ? MinorOnlyFlag : std::uint8_t{0};
}

// Two channels of one destination that never sound together stand in for each other.
bool Alternatives(const ttrack& a, const ttrack& b) {
    return (ChordsOf(a) & ChordsOf(b)) == 0 || (RootsOf(a) & RootsOf(b)) == 0;
}

// How many chord and root pairs a channel plays on.
int Coverage(const ttrack& entry) {
    return std::popcount(ChordsOf(entry)) * std::popcount(RootsOf(entry));
}

// The chords (or roots) a channel plays on, named for a warning.
std::string ChordsPlayed(const ttrack& entry) {
    const std::uint64_t chords = ChordsOf(entry) & ~NoChord;
    const std::uint16_t roots = RootsOf(entry);
    std::string names;
    const auto add = [&names](const char* name) { names += (names.empty() ? "" : ", ") + std::string(name); };
    if (roots != EveryRoot) {
        for (int r = 0; r < Octave; ++r)
            if ((roots >> r & 1) != 0)
                add(NoteNames[r]);
        return "the roots " + names;
    }
    if (chords == MinorChords)
        return "minor chords";
    if (chords == (MajorChords & ~NoChord))
        return "major chords";
    const int count = std::popcount(chords);
    if (count > MostChordsNamed)
        return Format("%d of the %zu chord types", count, std::size(ChordNames));
    for (int t = 0; t < static_cast<int>(std::size(ChordNames)); ++t)
        if ((chords >> t & 1) != 0)
            add(ChordNames[t]);
    return names.empty() ? "no chord held" : names;
}

// The chord types whose notes hold a seventh: Maj7, min7, 7 and their kin.
bool HasSeventh(std::uint8_t chordType) {
    constexpr std::uint8_t Sevenths[] = {2,  3,  5,  10, 11, 13, 14, 15, 16, 18, 19,
                                         20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    return std::find(std::begin(Sevenths), std::end(Sevenths), chordType) != std::end(Sevenths);
}

// The shift that moves a part written on root r to C by the smaller way.
int ShiftToC(std::uint8_t root) {
    // Root 7 gives +5 rather than -7, and root 2 gives -2. Root 6 is equally far both ways and
    // goes down, so the result stays between -6 and +5.
    const int r = root % Octave;
    return r <= HalfOctave ? -r : Octave - r;
}

// Brings a key that leaves 0 to 127 back by whole octaves, so it keeps its note name: key 2
// shifted by -5 is -3 and becomes 9, key 125 shifted by 5 is 130 and becomes 118. Clamping would
// change the note instead.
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

// Channel c's notes and controls in the element of section s, each timed from the section's start
// and rounded once, so that no event is more than half a tick from its place (but one in the
// element's last half tick, which goes on its last tick) and the parts end together. A note-on that
// the track holds ahead of a section's marker, on the section's first tick, sounds in that section:
// the element takes those at its own start from the section before, and leaves those at the next
// section's start to that one; controls go by their time alone.
Ac7TrackPlan ConvertChannel(const Workspace& ws, int s, int c, int part, std::uint32_t length,
                            Ac7Generation generation, Ac7TrackSource& source) {
    Ac7TrackPlan track;
    track.Part = part;
    const int shift = IsAc7DrumPart(part) ? 0 : ShiftToC(ws.StyleParts[s][c].ChordRoot);
    const std::uint32_t start = ws.SectionStarts[s];
    const bool last = s >= ws.SectionCount || s + 1 >= MaxStyleSections;
    const std::uint32_t next = last ? std::numeric_limits<std::uint32_t>::max() : ws.SectionStarts[s + 1];
    Ac7TrackNotes notes(track, source, length, Ac7DrumNoteEndOf(generation));
    const auto tickOf = [&](std::uint32_t time, bool onset) {
        const std::uint64_t fromStart = time >= start ? time - start : 0;
        const std::uint64_t tick = CkfTicksAt(fromStart, ws.Ppqn);
        const bool beforeEnd = fromStart * CkfTicksPerQuarter < std::uint64_t{length} * ws.Ppqn;
        return onset && tick == length && length > 0 && beforeEnd ? tick - 1 : tick;
    };
    const auto add = [&](const TimedEvent& event) {
        const bool off = (event.Status & Status::KindMask) == Status::NoteOff || event.Data2 == 0;
        notes.Add(tickOf(event.Time, !off), Shifted(event.Data1, shift), off ? std::uint8_t{0} : event.Data2);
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
    const SectionControls controls = ReadSectionControls(ws, s, c);
    if (controls.BendRangeAtStart != NoBendRange)
        notes.AddControl(Ac7BendRangeEvent(0, controls.BendRangeAtStart));
    for (const ControlEvent& event : controls.Events) {
        const std::uint64_t tick = tickOf(event.Time, true);
        if (tick >= length)
            continue;
        ++source.Controls;
        const Ac7ControlChoice choice = Ac7ControlFor(event, generation, tick == 0);
        if (choice.Carried)
            notes.AddControl({static_cast<std::uint32_t>(tick), choice.Code, choice.Value});
        else if (!choice.Kept)
            ++source.Uncarried[choice.Kind];
    }
    notes.Finish();
    return track;
}

// Several parts or elements can lead to the same tone message; comparing the complete text keeps
// one copy of it.
void WarnOnce(std::vector<std::string>& warnings, std::string text) {
    if (std::find(warnings.begin(), warnings.end(), text) == warnings.end())
        warnings.push_back(std::move(text));
}

// The warning for a tone that the part table chose: the style's own one is a style keyboard's
// voice, or none.
std::string StandInWarning(const ttrack& entry, int c, int part, const StyleTone& tone,
                           const Ac7Tone& keyboard) {
    const std::string style = tone.HasProgram
                                  ? Format("the style's bank %u program %u (channel %d) is a style "
                                           "keyboard's own voice",
                                           unsigned{tone.BankMsb}, unsigned{tone.Program}, c)
                                  : Format("the style sets no program on channel %d", c);
    return Format("%s: %s; %s (General MIDI %u) stands in, %s (a tone map can name another)",
                  Ac7PartName(part), style.c_str(), InstrumentNames[keyboard.Program],
                  unsigned{keyboard.Program}, ReasonText(entry, keyboard.Reason).c_str());
}

Ac7MixerRecord MixerOf(const Workspace& ws, int s, int c, int part, const StyleTone& tone,
                       const Ac7ConvertOptions& options, std::vector<std::string>& warnings) {
    const PartSetting& setting = ws.ChannelSettings[s][c];
    const ttrack& entry = ws.StyleParts[s][c];
    if (tone.NoProgram >= 0)
        WarnOnce(warnings, Format("%s: the style's program change %d on channel %d names no program (they go "
                                  "from 0 to 127) and is left out",
                                  Ac7PartName(part), tone.NoProgram, c));
    const Ac7Tone keyboard = StylePartTone(tone, entry, part, options.Generation, options.ToneMap);
    if (keyboard.StandsIn)
        WarnOnce(warnings, StandInWarning(entry, c, part, tone, keyboard));
    else if (keyboard.Guessed)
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

struct ChosenTrack {
    int Channel = -1;
    std::uint8_t Flags = 0;
};

// A part's tracks, the first the one its mixer record comes from.
struct Chosen {
    std::vector<ChosenTrack> Tracks;
};

// A channel left out because a kept alternative sounds on the same chords in AC7.
struct LeftOut {
    int Channel;
    int Kept;
};

// The destination's channel that plays on the most chords (of those, the one with the most notes)
// takes the part, and each further one
// is kept where AC7 can keep it apart from its alternatives: an alternative to every track of
// the part joins the part (a major-only and a minor-only track), a channel that sounds with one
// of them goes to left to find a part of its own.
Chosen ChooseChannels(const Workspace& ws, int s, int part, std::vector<int>& left,
                      std::vector<LeftOut>& lost) {
    const auto dest = static_cast<std::uint8_t>(part + FirstDestination);
    const auto& entries = ws.StyleParts[s];
    std::vector<int> channels;
    for (int c = 0; c < MidiChannels; ++c)
        if (entries[c].DestChannel == dest && ws.NoteOnCounts[s][c] > 0)
            channels.push_back(c);
    const auto& notes = ws.NoteOnCounts[s];
    std::stable_sort(channels.begin(), channels.end(), [&](int a, int b) {
        const int coverageA = Coverage(entries[a]);
        const int coverageB = Coverage(entries[b]);
        return coverageA != coverageB ? coverageA > coverageB : notes[a] > notes[b];
    });
    Chosen chosen;
    std::vector<ChosenTrack> kept;
    for (const int c : channels) {
        const ChosenTrack track{c, FlagsFor(entries[c], part)};
        const auto clash = std::find_if(kept.begin(), kept.end(), [&](const ChosenTrack& k) {
            return Alternatives(entries[c], entries[k.Channel]) &&
                   (SoundsOn(track.Flags) & SoundsOn(k.Flags)) != 0;
        });
        if (clash != kept.end()) {
            lost.push_back({c, clash->Channel});
            continue;
        }
        kept.push_back(track);
        if (std::all_of(chosen.Tracks.begin(), chosen.Tracks.end(),
                        [&](const ChosenTrack& t) { return Alternatives(entries[c], entries[t.Channel]); }))
            chosen.Tracks.push_back(track);
        else
            left.push_back(c);
    }
    return chosen;
}

// Every part's tracks in section s. A further channel that sounds with its destination's part
// takes a chord part left free, the one with the most notes first; with none left it joins its
// destination's part, whose tone it then plays with.
std::array<Chosen, Ac7Parts> ChooseParts(const Workspace& ws, int s, std::vector<LeftOut>& lost) {
    std::array<Chosen, Ac7Parts> parts;
    std::vector<int> left;
    for (int p = 0; p < Ac7Parts; ++p)
        parts[static_cast<std::size_t>(p)] = ChooseChannels(ws, s, p, left, lost);
    std::stable_sort(left.begin(), left.end(),
                     [&ws, s](int a, int b) { return ws.NoteOnCounts[s][a] > ws.NoteOnCounts[s][b]; });
    for (const int c : left) {
        const int from = ws.StyleParts[s][c].DestChannel - FirstDestination;
        const auto free = std::find_if(parts.begin() + Ac7FirstChordPart, parts.end(),
                                       [](const Chosen& part) { return part.Tracks.empty(); });
        const int p =
            IsAc7DrumPart(from) || free == parts.end() ? from : static_cast<int>(free - parts.begin());
        parts[static_cast<std::size_t>(p)].Tracks.push_back({c, FlagsFor(ws.StyleParts[s][c], p)});
    }
    return parts;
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

void Ac7TrackNotes::AddControl(const Ac7TimedEvent& control) {
    if (control.Tick < m_length)
        m_controls.push_back(control);
}

void Ac7TrackNotes::Finish() {
    EndDrumsUpTo(m_length);
    for (int key = 0; !IsAc7DrumPart(m_track.Part) && key < Keys; ++key)
        for (; m_sounding[key] > 0; --m_sounding[key])
            m_track.Events.push_back({m_length, static_cast<std::uint8_t>(key), 0});
    MergeControls();
}

// Of the controls of one code on one tick the last stands, and one that repeats the value of the
// one before it goes: a ramp denser than the ticks becomes one event a tick, and a held value costs
// nothing. They go ahead of the notes of their tick, so that a note starts with its bend and level.
void Ac7TrackNotes::MergeControls() {
    if (m_controls.empty())
        return;
    constexpr std::size_t Codes = 256;
    constexpr int None = -1;
    std::vector<bool> superseded(m_controls.size(), false);
    std::array<std::int64_t, Codes> laterTick;
    laterTick.fill(None);
    for (std::size_t i = m_controls.size(); i-- > 0;) {
        const Ac7TimedEvent& control = m_controls[i];
        superseded[i] = laterTick[control.Code] == control.Tick;
        laterTick[control.Code] = control.Tick;
    }
    std::array<int, Codes> value;
    value.fill(None);
    std::vector<Ac7TimedEvent> kept;
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const Ac7TimedEvent& control = m_controls[i];
        if (superseded[i] || value[control.Code] == control.Value)
            continue;
        value[control.Code] = control.Value;
        kept.push_back(control);
    }
    m_source.ControlsWritten += kept.size();
    std::vector<Ac7TimedEvent> merged;
    merged.reserve(kept.size() + m_track.Events.size());
    std::merge(kept.begin(), kept.end(), m_track.Events.begin(), m_track.Events.end(),
               std::back_inserter(merged),
               [](const Ac7TimedEvent& a, const Ac7TimedEvent& b) { return a.Tick < b.Tick; });
    m_track.Events = std::move(merged);
}

// Worked example for a chord part in a variation: chord type 19, transposition table 2, high key
// 7, low limit 36 and retrigger rule 0 give table 6, second byte 0x70 + 0x08 + 0x01 = 0x79, and
// third byte 36. The same settings on the bass part give 1, 0x71 and 0xA4.
std::array<std::uint8_t, 3> Ac7Starter(const ttrack& entry, int part, Ac7ElementKind kind) {
    const std::uint8_t* settings = entry.ExtraBytes.data();
    const bool bass = part == Ac7BassPart;
    const bool seventh = HasSeventh(entry.ChordType);
    std::uint8_t table = 0;
    // This test has to come first: in intros and endings, and with the bypass table, even the bass
    // part gets no chord change.
    if (IsIntroOrEnding(kind) || settings[TranspositionTable] == BypassTable)
        table = NoChange;
    else if (bass)
        table = seventh ? BassSeventh : BassBasic;
    else if (settings[TranspositionTable] == MelodyTable)
        table = Phrase;
    else
        table = seventh ? ChordSeventh : ChordBasic;
    // The remainder is 0 to 11, so it fits the upper four bits and leaves the lower ones free for
    // the flags.
    std::uint8_t second = static_cast<std::uint8_t>((settings[HighKey] % Octave) << BreakShift);
    if (table == ChordSeventh)
        second |= SeventhInversion;
    if (settings[RetriggerRule] == StopRule)
        second |= RetriggerOff;
    // Capping at 127 keeps the top bit clear, so that it is set only by the bass part's force-root
    // flag.
    const std::uint8_t lowest = std::min<std::uint8_t>(settings[LowLimit], MaxKey);
    return {table, second, static_cast<std::uint8_t>(lowest | (bass ? ForceRoot : 0))};
}

namespace {

struct ElementContext {
    const Workspace& Ws;
    int Section;
    int Element;
    Ac7ElementKind Kind;
    const StyleToneTable& Tones;
    const Ac7ConvertOptions& Options;
    bool FirstUse;
    std::uint32_t Length;
};

std::string PartWhere(const ElementContext& at, int p) {
    return Format("%s / %s", Ac7ElementName(Ac7ElementCount(at.Options.Generation), at.Element),
                  Ac7PartName(p));
}

void PlaceTrack(const ElementContext& at, int c, int p, std::uint8_t flags, Ac7ElementPlan& element,
                Ac7Conversion& result) {
    const Workspace& ws = at.Ws;
    const std::string where = PartWhere(at, p);
    Ac7TrackSource source{at.Element, p, at.Section, c, flags, 0, 0};
    Ac7TrackPlan track = ConvertChannel(ws, at.Section, c, p, at.Length, at.Options.Generation, source);
    track.Flags = flags;
    if (!IsAc7DrumPart(p)) {
        track.Starter = Ac7Starter(ws.StyleParts[at.Section][c], p, at.Kind);
        const std::uint8_t high = ws.StyleParts[at.Section][c].ExtraBytes[HighLimit];
        if (at.Options.Generation == Ac7Generation::Twelve && high > 0 && high < MaxKey)
            track.Events.insert(track.Events.begin(), {0, HighestNoteCode, high});
    }
    const std::uint64_t added = SoundsOn(flags) & ~ChordsOf(ws.StyleParts[at.Section][c]) & ~NoChord;
    if (added != 0 && at.FirstUse)
        result.Warnings.push_back(Format("%s: the style plays channel %d on %s only; here it plays on %s",
                                         where.c_str(), c, ChordsPlayed(ws.StyleParts[at.Section][c]).c_str(),
                                         flags == 0 ? "every chord" : "every chord of that kind"));
    if (source.Dropped > 0)
        result.Warnings.push_back(Format("%s: %zu notes at or after the element's end are left out",
                                         where.c_str(), source.Dropped));
    result.Sources.push_back(source);
    element.Tracks.push_back(std::move(track));
}

// The part's tracks and its mixer record. A part with a major-only or a minor-only track and no
// track for the other kind is silent on those chords, as the style's channel is.
void PlacePart(const ElementContext& at, int p, const Chosen& chosen, Ac7ElementPlan& element,
               Ac7Conversion& result) {
    if (chosen.Tracks.empty())
        return;
    std::uint64_t sounding = 0;
    for (const ChosenTrack& track : chosen.Tracks) {
        PlaceTrack(at, track.Channel, p, track.Flags, element, result);
        sounding |= SoundsOn(track.Flags);
    }
    if ((sounding & MinorChords) == 0 && at.FirstUse)
        result.Warnings.push_back(PartWhere(at, p) +
                                  ": silent on minor chords, as the style's part table says");
    else if ((sounding & MajorChords & ~NoChord) == 0 && at.FirstUse)
        result.Warnings.push_back(PartWhere(at, p) +
                                  ": silent on major chords, as the style's part table says");
    for (const ChosenTrack& track : chosen.Tracks)
        if (at.FirstUse && !IsAc7DrumPart(p) && KeepsItsNotes(at.Ws.StyleParts[at.Section][track.Channel]))
            result.Warnings.push_back(Format(
                "%s: channel %d (%s) keeps its notes whatever the chord, as its part table fixes its root "
                "without transposition (guitar noises, effects); AC7 moves every melodic part with the "
                "chord's root, so these notes move too",
                PartWhere(at, p).c_str(), track.Channel,
                TrimmedEnd(at.Ws.StyleParts[at.Section][track.Channel].PartName).c_str()));
    const int mixerFrom = chosen.Tracks.front().Channel;
    element.Mixer[static_cast<std::size_t>(p)] =
        MixerOf(at.Ws, at.Section, mixerFrom, p, at.Tones.Sections[at.Section][mixerFrom], at.Options,
                result.Warnings);
}

} // namespace

void FillElementFromStyle(const Workspace& ws, int s, int e, Ac7ElementKind kind, const StyleToneTable& tones,
                          const Ac7ConvertOptions& options, bool firstUse, Ac7ElementPlan& element,
                          Ac7Conversion& result) {
    const ElementContext at{
        ws, s, e, kind, tones, options, firstUse, Ac7BarTicks(ws.TimeSigNum, ws.TimeSigDen) * element.Bars};
    std::vector<LeftOut> lost;
    const std::array<Chosen, Ac7Parts> parts = ChooseParts(ws, s, lost);
    std::vector<bool> placed(MidiChannels, false);
    for (int p = 0; p < Ac7Parts; ++p) {
        PlacePart(at, p, parts[static_cast<std::size_t>(p)], element, result);
        for (const ChosenTrack& track : parts[static_cast<std::size_t>(p)].Tracks)
            placed[static_cast<std::size_t>(track.Channel)] = true;
    }
    for (const LeftOut& out : lost) {
        placed[static_cast<std::size_t>(out.Channel)] = true;
        const ttrack& entry = ws.StyleParts[s][out.Channel];
        if (firstUse)
            result.Warnings.push_back(Format(
                "%s, channel %d (%s): left out; the style plays it instead of channel %d (%s) on %s, and AC7 "
                "cannot switch between them there (%d %s lost)",
                ws.SectionNames[s].c_str(), out.Channel, TrimmedEnd(entry.PartName).c_str(), out.Kept,
                TrimmedEnd(ws.StyleParts[s][out.Kept].PartName).c_str(), ChordsPlayed(entry).c_str(),
                ws.NoteOnCounts[s][out.Channel], ws.NoteOnCounts[s][out.Channel] == 1 ? "note" : "notes"));
    }
    for (int c = 0; firstUse && c < MidiChannels; ++c)
        if (!placed[static_cast<std::size_t>(c)] && ws.NoteOnCounts[s][c] > 0)
            result.Warnings.push_back(
                Format("%s, channel %d (%s): no AC7 part for its destination channel %u",
                       ws.SectionNames[s].c_str(), c, TrimmedEnd(ws.StyleParts[s][c].PartName).c_str(),
                       unsigned{ws.StyleParts[s][c].DestChannel}));
}

} // namespace vorelin
