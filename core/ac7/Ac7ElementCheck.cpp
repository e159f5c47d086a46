// The reader's last step: each element's track list against the segments, and each track's events.
#include "ac7/Ac7Events.h"
#include "ac7/Ac7Segments.h"
#include "workspace/TextFormat.h"

#include <algorithm>

namespace vorelin {

namespace {

using namespace Ac7Format;

constexpr int MaxChordTable = 35;
constexpr int MaxBreakPoint = 11;
constexpr unsigned BreakShift = 4;
constexpr unsigned TimeSigNumShift = 3;
constexpr std::uint8_t TimeSigPowerMask = 0x07;
constexpr std::uint32_t TicksPerWhole = 384;
constexpr unsigned ByteBits = 8;
constexpr unsigned ByteMask = 0xFF;

// The pointers lead into the element's own atom list, so they hold only while that list is
// unchanged. All six are set only when FindStructure returns an empty string.
struct Structure {
    const Ac7Atom* TimeSignature = nullptr;
    const Ac7Atom* Bars = nullptr;
    const Ac7Atom* TrackCount = nullptr;
    const Ac7Atom* Data = nullptr;
    const Ac7Atom* Mixer = nullptr;
    const Ac7Atom* Parts = nullptr;
};

// The element's structural atoms, each the first of its type; the problem when one is missing or twice.
std::string FindStructure(const std::vector<Ac7Atom>& atoms, Structure& found) {
    // Pairs each atom type with the field to fill, so that one loop can check and store them all.
    const std::pair<std::uint8_t, const Ac7Atom**> wanted[] = {{Atom::TimeSignature, &found.TimeSignature},
                                                               {Atom::Bars, &found.Bars},
                                                               {Atom::TrackCount, &found.TrackCount},
                                                               {Atom::TrackData, &found.Data},
                                                               {Atom::TrackMixer, &found.Mixer},
                                                               {Atom::TrackParts, &found.Parts}};
    for (const auto& entry : wanted) {
        const std::uint8_t type = entry.first;
        const auto count =
            std::count_if(atoms.begin(), atoms.end(), [type](const Ac7Atom& a) { return a.Type == type; });
        // Exactly one match is required, which also means that the find_if below cannot reach the
        // end of the list.
        if (count != 1)
            return Format("atom %02X %s", type, count == 0 ? "is missing" : "occurs more than once");
        *entry.second =
            &*std::find_if(atoms.begin(), atoms.end(), [type](const Ac7Atom& a) { return a.Type == type; });
    }
    if (found.TimeSignature->Payload.size() != 1 || found.Bars->Payload.size() != 1 ||
        found.TrackCount->Payload.size() != 1)
        return "its time signature, bar count or track count atom does not hold one byte";
    // Data and mixer references take two bytes for each track and part codes one, so 10 tracks
    // need 20, 20 and 10 bytes. CheckElement and Word index these payloads by track without
    // further checks.
    const std::size_t tracks = found.TrackCount->Payload[0];
    if (found.Data->Payload.size() != 2 * tracks || found.Mixer->Payload.size() != 2 * tracks ||
        found.Parts->Payload.size() != tracks)
        return Format("%zu tracks, but its atoms 20, 21 and 22 hold %zu, %zu and %zu bytes", tracks,
                      found.Data->Payload.size(), found.Mixer->Payload.size(), found.Parts->Payload.size());
    return {};
}

// A part's code with no flag, the major-only or minor-only flag, or (melodic parts) no chord sync.
bool NamesAPart(const Ac7TrackReport& track) {
    const std::uint8_t flags = track.Indicator & FlagMask;
    return track.Part >= 0 && (flags == 0 || flags == MajorOnlyFlag || flags == MinorOnlyFlag ||
                               (flags == NoChordSyncFlag && !IsAc7DrumPart(track.Part)));
}

// The 16-bit value of track t, low byte first: 05 80 reads as 8005. It relies on the payload sizes
// FindStructure has checked.
std::uint16_t Word(const Ac7Atom& atom, std::size_t t) {
    return static_cast<std::uint16_t>(atom.Payload[2 * t] | atom.Payload[2 * t + 1] << 8);
}

} // namespace

void SegmentReader::CheckElements() {
    // One counter for each stored track, shared by all elements, so the verdict can only come
    // after the last of them.
    std::vector<std::size_t> drumUses(m_image.DrumTracks.size(), 0);
    std::vector<std::size_t> otherUses(m_image.OtherTracks.size(), 0);
    // An element that was not read is skipped, so tracks that only it refers to count as unused
    // below.
    for (int e = 0; e < m_report.ElementCount; ++e)
        if (m_elementRead[static_cast<std::size_t>(e)])
            CheckElement(e, drumUses, otherUses);
    const auto once = [](std::size_t uses) { return uses == 1; };
    if (!std::all_of(drumUses.begin(), drumUses.end(), once) ||
        !std::all_of(otherUses.begin(), otherUses.end(), once))
        Note("tracks: some stored tracks are used by no element track, or by several");
}

void SegmentReader::CheckElement(int e, std::vector<std::size_t>& drumUses,
                                 std::vector<std::size_t>& otherUses) {
    const std::string where = Format("%s (element %d)", Ac7ElementName(m_report.ElementCount, e), e + 1);
    Ac7ElementReport& element = m_report.Elements[static_cast<std::size_t>(e)];
    Structure atoms;
    if (const std::string fault = FindStructure(m_image.Elements[static_cast<std::size_t>(e)].Atoms, atoms);
        !fault.empty()) {
        Problem(where + ": " + fault);
        return;
    }
    element.TimeSignatureByte = atoms.TimeSignature->Payload[0];
    element.TimeSigNum = element.TimeSignatureByte >> TimeSigNumShift;
    element.TimeSigDen = 1u << (element.TimeSignatureByte & TimeSigPowerMask);
    if (!IsAc7TimeSignature(element.TimeSigNum, element.TimeSigDen))
        Problem(Format("%s: time signature byte %02X is none the format has", where.c_str(),
                       element.TimeSignatureByte));
    element.Bars = atoms.Bars->Payload[0];
    if (element.Bars == 0)
        Problem(where + ": a length of 0 bars");
    element.LengthTicks = TicksPerWhole / element.TimeSigDen * element.TimeSigNum * element.Bars;
    const std::size_t count = atoms.TrackCount->Payload[0];
    int previousPart = -1;
    for (std::size_t t = 0; t < count; ++t) {
        Ac7TrackReport track;
        track.Indicator = atoms.Parts->Payload[t];
        track.Part = Ac7PartOfIndicator(track.Indicator);
        const std::string trackWhere = Format("%s, track %zu", where.c_str(), t + 1);
        if (!NamesAPart(track)) {
            Problem(Format("%s: part indicator %02X names no part", trackWhere.c_str(), track.Indicator));
            element.Tracks.push_back(track);
            continue;
        }
        if (track.Part < previousPart)
            Problem(trackWhere + ": the tracks are not listed in part order");
        const bool first = track.Part != previousPart;
        previousPart = track.Part;
        track.InDrum = IsAc7DrumPart(track.Part);
        const std::uint16_t data = Word(*atoms.Data, t);
        track.Index = data & IndexMask;
        const std::size_t stored = track.InDrum ? m_image.DrumTracks.size() : m_image.OtherTracks.size();
        if ((data & IndexFlag) == 0 || track.Index >= stored) {
            Problem(Format("%s: data reference %04X, but %s holds %zu tracks", trackWhere.c_str(), data,
                           track.InDrum ? DrumTag : OtherTag, stored));
            element.Tracks.push_back(track);
            continue;
        }
        ++(track.InDrum ? drumUses : otherUses)[track.Index];
        track.MixerWord = Word(*atoms.Mixer, t);
        track.MixerWordAt = PayloadAt(e, atoms.Mixer) + 2 * t;
        CheckMixerReference(trackWhere, e, first, track);
        CheckTrack(e, t, track);
        element.Tracks.push_back(track);
    }
}

// Where an atom of element e's record keeps its payload, from the file start.
std::size_t SegmentReader::PayloadAt(int e, const Ac7Atom* atom) const {
    std::size_t at = m_recordAt[static_cast<std::size_t>(e)] + RecordAtomsAt;
    for (const Ac7Atom& each : m_image.Elements[static_cast<std::size_t>(e)].Atoms) {
        if (&each == atom)
            break;
        at += AtomHeaderSize + each.Payload.size();
    }
    return at + AtomHeaderSize;
}

// The first track of a part names its mixer record; the further ones FF FF (or FE FF).
void SegmentReader::CheckMixerReference(const std::string& where, int e, bool first,
                                        const Ac7TrackReport& track) {
    const std::size_t mixerIndex = track.MixerWord & IndexMask;
    const std::size_t usual = static_cast<std::size_t>(Ac7Parts * e + track.Part);
    const bool further = track.MixerWord == FurtherTrack || track.MixerWord == FurtherTrackVariant;
    if (first && ((track.MixerWord & IndexFlag) == 0 || mixerIndex >= m_image.Mixer.size() || further))
        Problem(Format("%s: mixer reference %04X, but MIXR holds %zu records", where.c_str(), track.MixerWord,
                       m_image.Mixer.size()));
    else if (first && mixerIndex != usual)
        Note(Format("%s: mixer record %zu, the usual one is %zu", where.c_str(), mixerIndex, usual));
    else if (!first && !further)
        Problem(Format("%s: a further track of its part with mixer reference %02X %02X, not FF FF",
                       where.c_str(), track.MixerWord & ByteMask, track.MixerWord >> ByteBits));
    else if (!first && track.MixerWord == FurtherTrackVariant)
        Note(where + ": a further track of its part marked FE FF, as one model family writes, not FF FF");
}

void SegmentReader::CheckTrack(int e, std::size_t t, Ac7TrackReport& track) {
    const Ac7ElementReport& element = m_report.Elements[static_cast<std::size_t>(e)];
    const std::string where =
        Format("%s (element %d) / %s, track %zu", Ac7ElementName(m_report.ElementCount, e), e + 1,
               Ac7PartName(track.Part), t + 1);
    const std::vector<std::uint8_t>& bytes =
        track.InDrum ? m_image.DrumTracks[track.Index] : m_image.OtherTracks[track.Index];
    track.Address = (track.InDrum ? m_drumAddresses : m_otherAddresses)[track.Index];
    track.Size = bytes.size();
    std::span<const std::uint8_t> events(bytes);
    if (!track.InDrum) {
        if (bytes.size() < StarterSize) {
            Problem(where + ": too short for its starter");
            return;
        }
        std::copy_n(bytes.begin(), StarterSize, track.Starter.begin());
        events = events.subspan(StarterSize);
        if (track.Starter[0] > MaxChordTable)
            Problem(Format("%s: chord table %u; the format's tables are 0 to %d", where.c_str(),
                           unsigned{track.Starter[0]}, MaxChordTable));
        if ((track.Starter[1] >> BreakShift) > MaxBreakPoint)
            Note(Format("%s: break point %u, above B (11)", where.c_str(),
                        static_cast<unsigned>(track.Starter[1] >> BreakShift)));
    }
    const Ac7EventScan scan = ScanAc7Events(events);
    track.Decoded = true;
    track.Events = scan.Events;
    track.Notes = scan.Notes;
    track.Empty = scan.Empty;
    track.Editable = scan.Editable;
    track.LengthTicks = scan.Empty ? element.LengthTicks : scan.Ticks;
    track.LengthMatches = track.LengthTicks == element.LengthTicks;
    if (scan.Leftover != 0)
        Problem(Format("%s: %zu bytes after its last whole event", where.c_str(), scan.Leftover));
    if (!scan.EndIsLast)
        Problem(where + ": its last event is not the end event FC with value 0");
    if (scan.EndEvents > 1)
        Problem(where + ": an end event before its last event");
    if (scan.ForbiddenCodes > 0)
        Problem(Format("%s: %zu events of code A0, which makes the keyboard software fail", where.c_str(),
                       scan.ForbiddenCodes));
    if (scan.UnknownCodes > 0)
        Problem(Format("%s: %zu %s of a code the format does not have (the first %02X)", where.c_str(),
                       scan.UnknownCodes, scan.UnknownCodes == 1 ? "event" : "events",
                       scan.FirstUnknownCode));
    if (scan.LoudNotes > 0)
        Problem(Format("%s: %zu %s with a velocity above 127, which MIDI cannot send", where.c_str(),
                       scan.LoudNotes, scan.LoudNotes == 1 ? "note" : "notes"));
    if (scan.LateEditMarks > 0)
        Note(where + ": an E5 mark after its first event");
    if (!track.LengthMatches && scan.EndIsLast)
        Note(Format("%s: lasts %llu ticks, its %u %s need %u", where.c_str(),
                    static_cast<unsigned long long>(track.LengthTicks), unsigned{element.Bars},
                    element.Bars == 1 ? "bar" : "bars", element.LengthTicks));
}

} // namespace vorelin
