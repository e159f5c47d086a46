#include "style/SectionControls.h"

#include "style/ByteReader.h"
#include "style/TrackEvent.h"
#include "workspace/MidiBytes.h"

#include <algorithm>
#include <limits>

namespace vorelin {

namespace {

constexpr std::uint8_t NullParameter = 0x7F;
constexpr std::uint8_t BendRangeParameter = 0; // registered parameter 0/0
constexpr unsigned DataBits = 7;
constexpr std::uint32_t NoEnd = std::numeric_limits<std::uint32_t>::max();

// The parameter that data entries of a channel go to, as its last selections made it.
struct ParameterSelection {
    bool Registered = false;
    std::uint8_t Msb = NullParameter;
    std::uint8_t Lsb = NullParameter;

    bool IsBendRange() const { return Registered && Msb == BendRangeParameter && Lsb == BendRangeParameter; }
    // Takes a selection; false for any other controller.
    bool Select(std::uint8_t controller, std::uint8_t value) {
        switch (controller) {
        case Cc::RpnMsb:
        case Cc::NrpnMsb:
            Registered = controller == Cc::RpnMsb;
            Msb = value;
            return true;
        case Cc::RpnLsb:
        case Cc::NrpnLsb:
            Registered = controller == Cc::RpnLsb;
            Lsb = value;
            return true;
        default:
            return false;
        }
    }
};

bool IsDataEntry(std::uint8_t controller) {
    return controller == Cc::DataEntry || controller == Cc::DataEntryLsb || controller == Cc::DataIncrement ||
           controller == Cc::DataDecrement;
}

// One channel's control events read from the kept track, the parameter selection carried along.
class ChannelScan {
public:
    ChannelScan(const std::vector<std::uint8_t>& track, int c) : m_track(track), m_channel(c) {}

    // Reads from a checkpoint up to the byte end, the first event at or after until or the end of the
    // track, and calls take with each of the channel's control events.
    template <typename Take>
    void Run(const ListingCheckpoint& from, std::size_t end, std::uint32_t until, Take take) {
        ByteReader reader(m_track);
        reader.Seek(from.Offset);
        std::uint8_t running = from.RunningStatus;
        std::uint32_t time = from.Time;
        TrackEvent event;
        while (reader.Position() < end && ReadTrackEvent(reader, running, event)) {
            time += event.Delta;
            if (time >= until || event.Kind == EventKind::Unrecognised ||
                (event.Kind == EventKind::Meta && event.MetaType == MetaType::EndOfTrack))
                return;
            if (event.Kind == EventKind::Meta && event.MetaType == MetaType::Marker && time == m_markerTick)
                ++m_markers;
            if (event.Kind == EventKind::Channel && (event.Status & Status::ChannelMask) == m_channel)
                if (ControlEvent control{time}; Decode(event, control))
                    take(control);
        }
    }

    // Counts the markers on tick that Run reads from here on.
    void CountMarkersOn(std::uint32_t tick) {
        m_markerTick = tick;
        m_markers = 0;
    }
    std::size_t Markers() const { return m_markers; }

private:
    bool Decode(const TrackEvent& event, ControlEvent& control) {
        const std::uint8_t first = event.Data[0];
        const std::uint8_t second = event.Data[1];
        switch (event.Status & Status::KindMask) {
        case Status::Controller:
            if (m_selection.Select(first, second))
                return false;
            control.Number = first;
            control.Value = second;
            if (first == Cc::DataEntry && m_selection.IsBendRange())
                control.Kind = ControlKind::BendRange;
            else if (first == Cc::DataEntryLsb && m_selection.IsBendRange())
                return false; // the range's cents: AC7 gives the range in whole semitones
            else if (IsDataEntry(first))
                control.Kind = ControlKind::ParameterData;
            return true;
        case Status::PitchWheel:
            control.Kind = ControlKind::PitchBend;
            control.Value =
                static_cast<std::uint16_t>((second & MaxMidiData) << DataBits | (first & MaxMidiData));
            return true;
        case Status::ChannelPressure:
            control.Kind = ControlKind::ChannelPressure;
            control.Value = first;
            return true;
        case Status::Aftertouch:
            control.Kind = ControlKind::KeyPressure;
            control.Number = first;
            control.Value = second;
            return true;
        default:
            return false;
        }
    }

    const std::vector<std::uint8_t>& m_track;
    int m_channel;
    ParameterSelection m_selection;
    std::uint32_t m_markerTick = NoEnd;
    std::size_t m_markers = 0;
};

// A section's events: from its first tick, after the markers of the sections of no length ahead of
// it on that tick (what the track holds ahead of them is theirs and the ones before), up to next.
struct Window {
    std::uint32_t Start;
    std::uint32_t Next;
    std::size_t MarkersAhead;
};

// Whether what the section's events mean depends on what the track set before it.
bool NeedsEarlierState(const std::vector<ControlEvent>& events) {
    return std::any_of(events.begin(), events.end(), [](const ControlEvent& e) {
        return e.Kind == ControlKind::PitchBend || e.Kind == ControlKind::BendRange ||
               e.Kind == ControlKind::ParameterData;
    });
}

// The section's events, read on with the scan's selection; range is the bend range set so far.
SectionControls ReadWindow(ChannelScan& scan, const ListingCheckpoint& from, const Window& window,
                           int range) {
    SectionControls section;
    bool ownRange = false;
    bool bentFirst = false;
    scan.CountMarkersOn(window.Start);
    scan.Run(from, NoEnd, window.Next, [&](const ControlEvent& event) {
        if (event.Time > window.Start ||
            (event.Time == window.Start && scan.Markers() >= window.MarkersAhead)) {
            bentFirst = bentFirst || (!ownRange && event.Kind == ControlKind::PitchBend);
            ownRange = ownRange || event.Kind == ControlKind::BendRange;
            section.Events.push_back(event);
        } else if (event.Kind == ControlKind::BendRange) {
            range = event.Value;
        }
    });
    section.BendRangeAtStart = bentFirst ? range : NoBendRange;
    return section;
}

} // namespace

SectionControls ReadSectionControls(const Workspace& ws, int s, int c) {
    const std::vector<std::uint8_t>& track = ws.Listing.Track;
    if (!IsStyleSection(s) || !IsChannel(c) || track.empty())
        return {};
    // The section's events, and those of the section before on its first tick, as the load counted them.
    const bool ownEvents = ws.ControlCounts[s][c] > 0;
    if (!ownEvents && (s == 0 || ws.ControlCounts[s - 1][c] == 0))
        return {};
    const std::uint32_t start = ws.SectionStarts[s];
    const bool last = s >= ws.SectionCount || s + 1 >= MaxStyleSections;
    Window window{start, last ? NoEnd : ws.SectionStarts[s + 1], 0};
    if (!ownEvents && start < NoEnd)
        window.Next = std::min(window.Next, start + 1);
    for (int k = s - 1; k >= 1 && ws.SectionStarts[k] == start; --k)
        ++window.MarkersAhead;
    // The last checkpoint before the section's first tick: every event ahead of it comes earlier.
    const ListingCheckpoint trackStart{0, 0, 0, Status::NoteOn, 0, 0};
    const auto& checkpoints = ws.Listing.Checkpoints;
    const auto after = std::partition_point(checkpoints.begin(), checkpoints.end(),
                                            [start](const ListingCheckpoint& cp) { return cp.Time < start; });
    const ListingCheckpoint from = after == checkpoints.begin() ? trackStart : *(after - 1);
    ChannelScan scan(track, c);
    SectionControls section = ReadWindow(scan, from, window, NoBendRange);
    if (from.Offset == 0 || !NeedsEarlierState(section.Events))
        return section;
    // Bends and parameters read as what the track selected and set before the checkpoint.
    ChannelScan earlier(track, c);
    int range = NoBendRange;
    earlier.Run(trackStart, from.Offset, NoEnd, [&range](const ControlEvent& event) {
        if (event.Kind == ControlKind::BendRange)
            range = event.Value;
    });
    return ReadWindow(earlier, from, window, range);
}

} // namespace vorelin
