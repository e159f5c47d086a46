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
            if (event.Kind == EventKind::Channel && (event.Status & Status::ChannelMask) == m_channel)
                if (ControlEvent control{time}; Decode(event, control))
                    take(control);
        }
    }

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
};

// Whether what the section's events mean depends on what the track set before it.
bool NeedsEarlierState(const std::vector<ControlEvent>& events) {
    return std::any_of(events.begin(), events.end(), [](const ControlEvent& e) {
        return e.Kind == ControlKind::PitchBend || e.Kind == ControlKind::BendRange ||
               e.Kind == ControlKind::ParameterData;
    });
}

// The section's events, read on with the scan's selection; range is the bend range set so far.
SectionControls ReadWindow(ChannelScan& scan, const ListingCheckpoint& from, std::uint32_t start,
                           std::uint32_t next, int range) {
    SectionControls section;
    bool ownRange = false;
    bool bentFirst = false;
    scan.Run(from, NoEnd, next, [&](const ControlEvent& event) {
        if (event.Time >= start) {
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
    const std::uint32_t start = ws.SectionStarts[s];
    const bool last = s >= ws.SectionCount || s + 1 >= MaxStyleSections;
    const std::uint32_t next = last ? NoEnd : ws.SectionStarts[s + 1];
    // The last checkpoint before the section's first tick: every event ahead of it comes earlier.
    const ListingCheckpoint trackStart{0, 0, 0, Status::NoteOn, 0, 0};
    const auto& checkpoints = ws.Listing.Checkpoints;
    const auto after = std::partition_point(checkpoints.begin(), checkpoints.end(),
                                            [start](const ListingCheckpoint& cp) { return cp.Time < start; });
    const ListingCheckpoint from = after == checkpoints.begin() ? trackStart : *(after - 1);
    ChannelScan scan(track, c);
    SectionControls section = ReadWindow(scan, from, start, next, NoBendRange);
    if (from.Offset == 0 || !NeedsEarlierState(section.Events))
        return section;
    // Bends and parameters read as what the track selected and set before the checkpoint.
    ChannelScan earlier(track, c);
    int range = NoBendRange;
    earlier.Run(trackStart, from.Offset, NoEnd, [&range](const ControlEvent& event) {
        if (event.Kind == ControlKind::BendRange)
            range = event.Value;
    });
    return ReadWindow(earlier, from, start, next, range);
}

} // namespace vorelin
