#include "style/StyleTrackReader.h"

#include "style/TrackEvent.h"
#include "workspace/MidiBytes.h"
#include "workspace/TextFormat.h"
#include "workspace/Texts.h"

#include <array>
#include <string>
#include <vector>

namespace vorelin {

namespace {

constexpr int SectionsSetTogether = 3; // settings before the third marker apply to every section
constexpr int RhythmChannel1 = 8;
constexpr int RhythmChannel2 = 9;

// The note records of the current section, collected per channel and written to the channel's
// stream a block at a time: a stream written record by record costs more than reading the track.
class NoteBlocks {
public:
    explicit NoteBlocks(Workspace& ws) : m_ws(ws) {}

    // A record for channel c of section s; the records held must be flushed before s changes.
    void Add(int s, int c, const TimedEvent& event) {
        m_section = s;
        m_records[c][m_counts[c]++] = EncodeTimedEvent(event);
        if (m_counts[c] == BlockRecords)
            Write(c);
    }

    // Writes every record held into the streams of its section.
    void Flush() {
        for (int c = 0; c < MidiChannels; ++c)
            Write(c);
    }

private:
    using Record = TimedEventRecord;
    static_assert(sizeof(Record) == TimedEventSize); // the blocks are written as one run of bytes
    static constexpr std::size_t BlockRecords = 256;

    void Write(int c) {
        if (auto& stream = m_ws.ChannelStreams[m_section][c]; stream && m_counts[c] > 0)
            stream->Write(m_records[c], m_counts[c] * sizeof(Record));
        m_counts[c] = 0;
    }

    Workspace& m_ws;
    int m_section = 0;
    std::size_t m_counts[MidiChannels] = {};
    Record m_records[MidiChannels][BlockRecords];
};

// One run of the track reader; its members are the local state of the reading.
class TrackReader {
public:
    TrackReader(Workspace& ws, UiServices& ui, ByteReader& file)
        : m_ws(ws), m_ui(ui), m_file(file), m_notes(ws) {}
    void Run();
    bool Complete() const { return m_complete; }

private:
    void StartListing();
    void Checkpoint(std::size_t trackStart);
    void KeepTrack(std::size_t trackStart);
    void HandleEvent(const TrackEvent& event);
    void ChannelEvent(const TrackEvent& event);
    void Controller(std::uint8_t status, std::uint8_t controller, std::uint8_t value);
    void MetaEvent(const TrackEvent& event);
    std::string Payload(const TrackEvent& event);
    void TextEvent(std::uint8_t type, const std::string& text);
    void StoreNote(std::uint8_t status, std::uint8_t key, std::uint8_t velocity);
    void StoreSetting(std::uint8_t status, std::uint8_t PartSetting::*field, std::uint8_t value);
    void SectionBoundary(const std::string& name);
    void CloseLastSection();
    void RecomputeBarLengths();
    void ListSections();

    Workspace& m_ws;
    UiServices& m_ui;
    ByteReader& m_file;
    NoteBlocks m_notes;
    std::uint32_t m_time = 0;
    std::uint8_t m_runningStatus = Status::NoteOn;
    std::uint32_t m_sectionStart = 0;
    std::uint32_t m_barLength = 0;
    std::uint32_t m_row = 1;
    bool m_done = false;
    bool m_complete = true; // no "Error llegint fitxer" shown
};

void TrackReader::Run() {
    m_ws.SectionCount = 0;
    m_ws.SectionStarts[0] = 0;
    StartListing();

    const std::size_t trackStart = m_file.Position();
    TrackEvent event;
    while (!m_done) {
        if ((m_row - 1) % ListingCheckpointRows == 0)
            Checkpoint(trackStart);
        if (!ReadTrackEvent(m_file, m_runningStatus, event)) {
            // The file ends inside the track: keep what was read and close the last section
            // at the last whole event.
            m_ui.ShowMessage(Texts::ErrorReadingFile);
            m_complete = false;
            CloseLastSection();
            break;
        }
        m_time += event.Delta;
        HandleEvent(event);
        // The bar lengths are first computed after the first event; after that only a time
        // signature changes them (MetaEvent).
        if (m_row == 1)
            RecomputeBarLengths();
        ++m_row;
    }
    m_notes.Flush();
    m_ws.Listing.Rows = m_row;
    KeepTrack(trackStart);
    ListSections();
}

// The listing of the previous load goes; this one keeps its time base and, as it reads, the state
// at every checkpoint row.
void TrackReader::StartListing() {
    m_ws.Listing = EventListing{};
    m_ws.Listing.Ppqn = m_ws.Ppqn;
    m_ws.Listing.Rows = 1;
}

void TrackReader::Checkpoint(std::size_t trackStart) {
    m_ws.Listing.Checkpoints.push_back({m_file.Position() - trackStart, m_time, m_ws.TempoBpm,
                                        m_runningStatus, m_ws.TimeSigNum, m_ws.TimeSigDen});
}

// The listing reads its rows again from a copy of the bytes the reading consumed; the position
// ends where it was.
void TrackReader::KeepTrack(std::size_t trackStart) {
    const std::size_t end = m_file.Position();
    m_file.Seek(trackStart);
    m_file.ReadUpTo(m_ws.Listing.Track, end - trackStart);
}

void TrackReader::HandleEvent(const TrackEvent& event) {
    switch (event.Kind) {
    case EventKind::Channel:
        ChannelEvent(event);
        break;
    case EventKind::Meta:
        MetaEvent(event);
        break;
    case EventKind::Unrecognised: // not something this reader can step over
        m_ui.ShowMessage(Texts::ErrorReadingFile);
        m_complete = false;
        m_done = true;
        break;
    default: // sysex and system events change nothing
        break;
    }
}

void TrackReader::ChannelEvent(const TrackEvent& event) {
    const std::uint8_t kind = event.Status & Status::KindMask;
    if (kind == Status::Aftertouch || kind == Status::Controller || kind == Status::ChannelPressure ||
        kind == Status::PitchWheel)
        ++m_ws.ControlCounts[m_ws.SectionCount][event.Status & Status::ChannelMask];
    switch (kind) {
    case Status::NoteOff:
    case Status::NoteOn:
        StoreNote(event.Status, event.Data[0], event.Data[1]);
        break;
    case Status::Controller:
        Controller(event.Status, event.Data[0], event.Data[1]);
        break;
    case Status::ProgramChange:
        StoreSetting(event.Status, &PartSetting::Tone, event.Data[0]);
        break;
    default:
        break;
    }
}

void TrackReader::Controller(std::uint8_t status, std::uint8_t controller, std::uint8_t value) {
    switch (controller) {
    case Cc::Bank:
        StoreSetting(status, &PartSetting::Bank, value);
        break;
    case Cc::Volume:
        StoreSetting(status, &PartSetting::Volume, value);
        break;
    case Cc::Pan:
        StoreSetting(status, &PartSetting::Pane, value);
        break;
    case Cc::Reverb:
        StoreSetting(status, &PartSetting::Reverb, value);
        break;
    case Cc::Chorus:
        StoreSetting(status, &PartSetting::Chorus, value);
        break;
    default:
        break;
    }
}

void TrackReader::MetaEvent(const TrackEvent& event) {
    const std::uint8_t type = event.MetaType;
    if (type == MetaType::TimeSignature) {
        m_ws.TimeSigNum = event.Data[0];
        m_ws.TimeSigDen = TimeSigDenominator(event.Data[1]);
        m_ws.TimeSignatureText = Format("%u/%u", m_ws.TimeSigNum, m_ws.TimeSigDen);
        RecomputeBarLengths();
    } else if (type >= MetaType::FirstText && type <= MetaType::LastText) {
        TextEvent(type, Payload(event));
    } else if (type == MetaType::EndOfTrack) {
        CloseLastSection();
        m_done = true;
    } else if (type == MetaType::Tempo) {
        const std::string data = Payload(event);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
        m_ws.TempoBpm = TempoAfter(m_ws.TempoBpm, bytes, data.size());
        if (m_ws.StartTempoBpm == 0)
            m_ws.StartTempoBpm = RoundedBpm(TempoMicroseconds(bytes, data.size()));
    }
}

// The payload of a meta event the reading has stepped over.
std::string TrackReader::Payload(const TrackEvent& event) {
    const std::size_t after = m_file.Position();
    std::string bytes;
    m_file.Seek(event.PayloadAt);
    m_file.ReadUpTo(bytes, event.Length);
    m_file.Seek(after);
    return bytes;
}

void TrackReader::TextEvent(std::uint8_t type, const std::string& text) {
    if (type == MetaType::Copyright) {
        m_ui.ShowMessage(std::string(Texts::CopyrightCautionHead) + Texts::LineBreak + text +
                         Texts::LineBreak + Texts::CopyrightCautionTail);
    } else if (type == MetaType::Marker && m_ws.SectionCount + 1 < MaxStyleSections) {
        // Markers beyond the tables' last section are not boundaries: their notes stay there.
        SectionBoundary(text);
    }
}

void TrackReader::StoreNote(std::uint8_t status, std::uint8_t key, std::uint8_t velocity) {
    const int s = m_ws.SectionCount;
    const int c = status & Status::ChannelMask;
    const TimedEvent event{m_time, status, key, velocity, 0};
    if (status >= Status::NoteOn) {
        ++m_ws.NoteOnCounts[s][c];
        ++m_ws.PitchCounts[s][c][key % PitchClasses];
    }
    m_notes.Add(s, c, event);
    // The rhythm channels play together: channel 9's stream also holds channel 8's notes.
    if (c == RhythmChannel1)
        m_notes.Add(s, RhythmChannel2, event);
}

void TrackReader::StoreSetting(std::uint8_t status, std::uint8_t PartSetting::*field, std::uint8_t value) {
    const int c = status & Status::ChannelMask;
    if (m_ws.SectionCount < SectionsSetTogether) {
        for (auto& section : m_ws.ChannelSettings)
            section[c].*field = value;
    } else {
        m_ws.ChannelSettings[m_ws.SectionCount][c].*field = value;
    }
}

void TrackReader::SectionBoundary(const std::string& name) {
    const std::uint32_t length = m_time - m_sectionStart;
    m_ws.LoadLog.push_back(name + " " + std::to_string(m_row) + "(" +
                           std::to_string(SafeDiv(length, m_barLength)) + ")");
    m_ws.SectionBars[m_ws.SectionCount] = static_cast<std::uint16_t>(RoundedBars(length, m_barLength));
    m_sectionStart = m_time;
    m_notes.Flush();
    ++m_ws.SectionCount;
    m_ws.SectionStarts[m_ws.SectionCount] = m_time;
    m_ws.SectionNames[m_ws.SectionCount] = name;
}

void TrackReader::CloseLastSection() {
    const std::uint32_t length = m_time - m_sectionStart;
    m_ws.LoadLog.push_back("00 " + std::to_string(m_row) + "(" +
                           std::to_string(SafeDiv(length, m_barLength)) + ")");
    m_ws.SectionBars[m_ws.SectionCount] = static_cast<std::uint16_t>(RoundedBars(length, m_barLength));
}

void TrackReader::RecomputeBarLengths() {
    m_barLength = BarLength(m_ws.Ppqn, m_ws.TimeSigNum, m_ws.TimeSigDen);
    m_ws.TicksPerBar = static_cast<std::uint16_t>(m_barLength);
    m_ws.CkfTicksPerBar = static_cast<std::uint16_t>(CkfBarTicks(m_ws.TimeSigNum, m_ws.TimeSigDen));
}

void TrackReader::ListSections() {
    for (int k = 1; k <= m_ws.SectionCount; ++k) {
        m_ws.SectionLines.push_back(m_ws.SectionNames[k] + " (" + std::to_string(m_ws.SectionBars[k]) +
                                    " bars) " +
                                    PositionText(m_ws.SectionStarts[k], m_ws.TicksPerBar, m_ws.Ppqn));
    }
}

} // namespace

std::uint32_t RoundedBars(std::uint32_t ticks, std::uint32_t barLength) {
    if (barLength == 0)
        return 0;
    const std::uint32_t whole = ticks / barLength;
    const std::uint64_t twiceRest = 2ull * (ticks % barLength);
    if (twiceRest > barLength || (twiceRest == barLength && whole % 2 == 1))
        return whole + 1;
    return whole;
}

bool ReadStyleTrack(Workspace& ws, UiServices& ui, ByteReader& file) {
    TrackReader reader(ws, ui, file);
    reader.Run();
    return reader.Complete();
}

} // namespace vorelin
