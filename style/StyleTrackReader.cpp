/*
 * Reads one style track, a stream of timed MIDI events, into the workspace. Run takes the events
 * one by one: ReadEvent settles time and status and passes on to ChannelEvent, MetaEvent or
 * SystemEvent, which fill the event's listing row and store what it means. Notes and part settings
 * go to the tables at index SectionCount, and each accepted marker closes the current section and
 * moves that index on. Bar lengths are recomputed after each whole event, and the list of sections
 * is made last, when their lengths are known.
 */
#include "style/StyleTrackReader.h"

#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"
#include "workspace/Texts.h"

#include <string>

namespace vorelin {

namespace {

namespace Status {
constexpr std::uint8_t NoteOff = 0x80;
constexpr std::uint8_t NoteOn = 0x90;
constexpr std::uint8_t Aftertouch = 0xA0;
constexpr std::uint8_t Controller = 0xB0;
constexpr std::uint8_t ProgramChange = 0xC0;
constexpr std::uint8_t ChannelPressure = 0xD0;
constexpr std::uint8_t PitchWheel = 0xE0;
constexpr std::uint8_t Sysex = 0xF0;
constexpr std::uint8_t TimeCode = 0xF1;
constexpr std::uint8_t SongPosition = 0xF2;
constexpr std::uint8_t SongSelect = 0xF3;
constexpr std::uint8_t Meta = 0xFF;
} // namespace Status

namespace MetaType {
constexpr std::uint8_t FirstText = 0x01;
constexpr std::uint8_t Copyright = 0x02;
constexpr std::uint8_t Marker = 0x06;
constexpr std::uint8_t LastText = 0x07;
constexpr std::uint8_t EndOfTrack = 0x2F;
constexpr std::uint8_t Tempo = 0x51;
constexpr std::uint8_t TimeSignature = 0x58;
constexpr std::uint8_t Proprietary = 0x7F;
} // namespace MetaType

namespace Cc {
constexpr std::uint8_t Bank = 0;
constexpr std::uint8_t Volume = 7;
constexpr std::uint8_t Pan = 10;
constexpr std::uint8_t Reverb = 91;
constexpr std::uint8_t Chorus = 93;
} // namespace Cc

constexpr std::uint32_t MicrosecondsPerMinute = 60000000;
constexpr int SectionsSetTogether = 3; // settings before the third marker apply to every section
constexpr int RhythmChannel1 = 8;
constexpr int RhythmChannel2 = 9;
constexpr std::size_t TimeSignatureBytes = 4;

std::string HexBytes(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    // char may be signed, so the cast keeps bytes from 0x80 up from turning negative.
    for (char byte : bytes)
        text += Hex2(static_cast<std::uint8_t>(byte));
    return text;
}

// One run of the track reader; its members are the local state of the reading.
class TrackReader {
public:
    TrackReader(Workspace& ws, UiServices& ui, ByteReader& file) : m_ws(ws), m_ui(ui), m_file(file) {}
    void Run();

private:
    bool ReadEvent(ListingRow& row);
    bool ReadData(std::uint8_t* bytes, std::size_t count, ListingRow& row);
    bool ChannelEvent(std::uint8_t status, ListingRow& row);
    bool SystemEvent(std::uint8_t status, ListingRow& row);
    bool MetaEvent(ListingRow& row);
    void TextEvent(std::uint8_t type, const std::string& text);
    void Tempo(const std::string& data, ListingRow& row);
    void StoreNote(std::uint8_t status, std::uint8_t key, std::uint8_t velocity);
    void StoreSetting(std::uint8_t status, std::uint8_t PartSetting::*field, std::uint8_t value);
    void SectionBoundary(const std::string& name);
    void CloseLastSection();
    void RecomputeBarLengths();
    void ListSections();

    Workspace& m_ws;
    UiServices& m_ui;
    ByteReader& m_file;
    // Ticks since the start of the track, the sum of the delta times so far.
    std::uint32_t m_time = 0;
    // Applies when the track opens with a data byte before any status: it is then read as a
    // note-on on channel 0.
    std::uint8_t m_runningStatus = Status::NoteOn;
    std::uint32_t m_sectionStart = 0;
    // Kept in full width here, while the workspace gets it cut to 16 bits. It is 0 until the first
    // event has been read.
    std::uint32_t m_barLength = 0;
    // Starts at 1 because row 0 of the grid is a blank row put there by Run; during an event it is
    // the index of that event's row.
    std::uint32_t m_row = 1;
    bool m_done = false;
};

void TrackReader::Run() {
    // Only the counts, the section index and the grid are started afresh here. Memo1, ListBox1 and
    // the channel streams are just added to, so the caller must have emptied them.
    for (auto& counts : m_ws.NoteOnCounts)
        for (auto& count : counts)
            count = 0;
    for (auto& section : m_ws.PitchCounts)
        for (auto& channel : section)
            for (auto& count : channel)
                count = 0;
    m_ws.SectionCount = 0;
    m_ws.SectionStarts[0] = 0;
    m_ws.StringGrid1.assign(1, ListingRow{});
    m_ws.StringGrid1.reserve(1 + m_file.Remaining() / 4); // most events take four bytes or more

    while (!m_done) {
        // The handlers fill the row through this reference, so none of them may add to
        // StringGrid1.
        ListingRow& row = m_ws.StringGrid1.emplace_back();
        const std::uint32_t timeBefore = m_time;
        if (!ReadEvent(row)) {
            m_ws.StringGrid1.pop_back();
            // The file ends inside the track: keep what was read and close the last section
            // at the last whole event.
            m_time = timeBefore;
            m_ui.ShowMessage(Texts::ErrorReadingFile);
            CloseLastSection();
            break;
        }
        // Done before the position is formatted, so a time signature already applies to its own
        // row.
        RecomputeBarLengths();
        row[0] = std::to_string(m_row);
        row[1] = PositionText(m_time, m_ws.TicksPerBar, m_ws.Ppqn);
        ++m_row;
    }
    ListSections();
}

// Reads one whole event; false when the file ends before it is complete.
bool TrackReader::ReadEvent(ListingRow& row) {
    std::uint32_t delta = 0;
    std::uint8_t status = 0;
    if (!ReadVarLen(m_file, delta) || !m_file.ReadByte(status))
        return false;
    m_time += delta;
    // Example: after 90 3C 64 come the bytes 00 3C 00. 00 is the delta time, 3C is below 0x80 and
    // is put back, and the event is read as 90 with data 3C 00.
    if (status >= 0x80)
        m_runningStatus = status;
    else
        m_file.StepBack(); // a running-status event: the byte is its first data byte
    status = m_runningStatus;
    row[2] = Hex2(status);
    if (status < Status::Sysex)
        return ChannelEvent(status, row);
    if (status == Status::Meta)
        return MetaEvent(row);
    return SystemEvent(status, row);
}

bool TrackReader::ReadData(std::uint8_t* bytes, std::size_t count, ListingRow& row) {
    if (!m_file.ReadBlock(bytes, count))
        return false;
    for (std::size_t i = 0; i < count; ++i)
        row[3] += Hex2(bytes[i]);
    return true;
}

bool TrackReader::ChannelEvent(std::uint8_t status, ListingRow& row) {
    const std::uint8_t kind = status & 0xF0;
    std::uint8_t data[2] = {0, 0};
    const bool oneByte = kind == Status::ProgramChange || kind == Status::ChannelPressure;
    // The tables are touched only after the data is complete, so an event cut off by the end of
    // the file stores nothing.
    if (!ReadData(data, oneByte ? 1 : 2, row))
        return false;
    switch (kind) {
    case Status::NoteOff:
    case Status::NoteOn:
        row[4] = " (nota)";
        StoreNote(status, data[0], data[1]);
        break;
    case Status::Aftertouch:
        row[4] = " (aftertouch)";
        break;
    case Status::Controller:
        row[4] = " (controller)";
        // Only these five controllers change a part's settings; the others are just listed.
        switch (data[0]) {
        case Cc::Bank:
            StoreSetting(status, &PartSetting::Bank, data[1]);
            break;
        case Cc::Volume:
            StoreSetting(status, &PartSetting::Volume, data[1]);
            break;
        case Cc::Pan:
            StoreSetting(status, &PartSetting::Pane, data[1]);
            break;
        case Cc::Reverb:
            StoreSetting(status, &PartSetting::Reverb, data[1]);
            break;
        case Cc::Chorus:
            StoreSetting(status, &PartSetting::Chorus, data[1]);
            break;
        default:
            break;
        }
        break;
    case Status::ProgramChange:
        row[3] += std::string(" ") + InstrumentName(data[0]);
        row[4] = " (program change)";
        StoreSetting(status, &PartSetting::Tone, data[0]);
        break;
    case Status::ChannelPressure:
        row[4] = " (channel pressure)";
        break;
    case Status::PitchWheel:
        row[4] = " (pitchwheel)";
        break;
    default:
        break;
    }
    return true;
}

bool TrackReader::SystemEvent(std::uint8_t status, ListingRow& row) {
    std::uint8_t data[2];
    switch (status) {
    case Status::Sysex: {
        std::uint32_t length = 0;
        std::string bytes;
        // The length comes from the file and may promise more than is left; a short read counts as
        // the end of the file.
        if (!ReadVarLen(m_file, length) || m_file.ReadUpTo(bytes, length) != length)
            return false;
        row[3] = HexBytes(bytes);
        row[4] = " (sysex)";
        return true;
    }
    case Status::TimeCode:
        row[4] = " (mtc)";
        return ReadData(data, 1, row);
    case Status::SongPosition:
        row[4] = " (songpos)";
        return ReadData(data, 2, row);
    case Status::SongSelect:
        row[4] = " (songsel)";
        return ReadData(data, 1, row);
    // These messages have no data bytes, so there is nothing to step over.
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
        row[3] = "-";
        row[4] = " (f6-f8-fa-fb-fc-fe)";
        return true;
    default: // 0xF4, 0xF5, 0xF7, 0xF9, 0xFD: not something this reader can step over
        m_ui.ShowMessage(Texts::ErrorReadingFile);
        // Returning true keeps the row in the listing, while m_done ends the loop in Run.
        m_done = true;
        return true;
    }
}

bool TrackReader::MetaEvent(ListingRow& row) {
    std::uint8_t type = 0;
    std::uint32_t length = 0;
    if (!m_file.ReadByte(type) || !ReadVarLen(m_file, length))
        return false;
    // Type and length are added to the status already in the column; a length of 3 shows as "
    // (0003 bytes)".
    row[2] += Hex2(type) + Format(" (%.4X bytes)", length);
    if (type == MetaType::TimeSignature) {
        // Always four bytes, whatever the length says.
        std::uint8_t data[TimeSignatureBytes];
        if (!m_file.ReadBlock(data, sizeof data))
            return false;
        m_ws.TimeSigNum = data[0];
        // The file gives the denominator as a power of two: the bytes 06 03 mean 6/8, as 1 << 3 is
        // 8. The last two of the four bytes are read only to get past them.
        m_ws.TimeSigDen =
            static_cast<std::uint8_t>(data[1] < 8 ? 1u << data[1] : 0u); // 256 and up do not fit
        m_ws.Edit4 = Format("%u/%u", m_ws.TimeSigNum, m_ws.TimeSigDen);
        row[3] = Format(" (%u/%u)", m_ws.TimeSigNum, m_ws.TimeSigDen);
        row[4] = " (time signature)";
        return true;
    }
    std::string data;
    if (m_file.ReadUpTo(data, length) != length)
        return false;
    if (type >= MetaType::FirstText && type <= MetaType::LastText) {
        row[3] = data;
        row[4] = " (marker)";
        TextEvent(type, data);
    } else if (type == MetaType::EndOfTrack) {
        row[3] = "00";
        row[4] = " ENDOFTRACK!!!!";
        // The end event's own delta time is already in m_time, so it counts towards the last
        // section.
        CloseLastSection();
        m_done = true;
    } else if (type == MetaType::Tempo) {
        Tempo(data, row);
    } else {
        row[3] = HexBytes(data);
        row[4] = type == MetaType::Proprietary ? " (prop)" : " (ff)";
    }
    return true;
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

void TrackReader::Tempo(const std::string& data, ListingRow& row) {
    std::uint32_t microseconds = 0;
    // Big-endian: 07 A1 20 gives 7 * 65536 + 161 * 256 + 32 = 500000 microseconds per quarter
    // note, which is 120 BPM. The cast matters for bytes such as A1, which a signed char would
    // make negative.
    for (char byte : data)
        microseconds = microseconds * 256 + static_cast<std::uint8_t>(byte);
    if (microseconds != 0) // an empty or zero tempo cannot be divided by; keep the one in force
        m_ws.TempoBpm = MicrosecondsPerMinute / microseconds;
    row[3] = HexBytes(data) + " BPM=" + std::to_string(m_ws.TempoBpm);
    row[4] = " (tempo)";
}

void TrackReader::StoreNote(std::uint8_t status, std::uint8_t key, std::uint8_t velocity) {
    // Stays inside the tables because TextEvent stops opening sections at the last one.
    const int s = m_ws.SectionCount;
    const int c = status & 0x0F;
    const TimedEvent event{m_time, status, key, velocity, 0};
    // Only statuses 0x80 to 0x9F arrive here, so this picks out the note-ons.
    if (status >= Status::NoteOn) {
        ++m_ws.NoteOnCounts[s][c];
        // Keys a multiple of PitchClasses apart share one count.
        ++m_ws.PitchCounts[s][c][key % PitchClasses];
    }
    // A channel without a stream is skipped, though its notes are still counted. Events are
    // written as they are read, so a stream is in order of time.
    if (auto& stream = m_ws.ChannelStreams[s][c])
        WriteTimedEvent(*stream, event);
    // The rhythm channels play together: channel 9's stream also holds channel 8's notes.
    if (c == RhythmChannel1)
        if (auto& stream = m_ws.ChannelStreams[s][RhythmChannel2])
            WriteTimedEvent(*stream, event);
}

// The field is passed as a member pointer, so one rule for which sections are affected serves all
// settings.
void TrackReader::StoreSetting(std::uint8_t status, std::uint8_t PartSetting::*field, std::uint8_t value) {
    const int c = status & 0x0F;
    if (m_ws.SectionCount < SectionsSetTogether) {
        // These values are what later sections start from. From the third marker on a change
        // reaches only the current section: with SectionCount at 4, section 5 keeps the common
        // value.
        for (auto& section : m_ws.ChannelSettings)
            section[c].*field = value;
    } else {
        m_ws.ChannelSettings[m_ws.SectionCount][c].*field = value;
    }
}

// The order matters: length and bars belong to the section that ends, so they are stored before
// SectionCount moves on; start and name belong to the one that begins. The Memo1 line therefore
// pairs the new marker's name with the bars of the section before it.
void TrackReader::SectionBoundary(const std::string& name) {
    const std::uint32_t length = m_time - m_sectionStart;
    m_ws.Memo1.push_back(name + " " + std::to_string(m_row) + "(" +
                         std::to_string(SafeDiv(length, m_barLength)) + ")");
    m_ws.SectionBars[m_ws.SectionCount] = static_cast<std::uint16_t>(RoundedBars(length, m_barLength));
    m_sectionStart = m_time;
    ++m_ws.SectionCount;
    m_ws.SectionStarts[m_ws.SectionCount] = m_time;
    m_ws.SectionNames[m_ws.SectionCount] = name;
}

// Called once no further marker can follow, to give the open section its bar count, which
// ListSections then shows. The "00" in the memo line stands where a marker's name would be.
void TrackReader::CloseLastSection() {
    const std::uint32_t length = m_time - m_sectionStart;
    m_ws.Memo1.push_back("00 " + std::to_string(m_row) + "(" + std::to_string(SafeDiv(length, m_barLength)) +
                         ")");
    m_ws.SectionBars[m_ws.SectionCount] = static_cast<std::uint16_t>(RoundedBars(length, m_barLength));
}

void TrackReader::RecomputeBarLengths() {
    // Four quarter notes make a whole note, divided by the denominator and multiplied by the
    // numerator: with Ppqn 480 and 6/8, 1920 / 8 * 6 = 1440 ticks.
    m_barLength = SafeDiv(4u * m_ws.Ppqn, m_ws.TimeSigDen) * m_ws.TimeSigNum;
    m_ws.TicksPerBar = static_cast<std::uint16_t>(m_barLength);
    m_ws.CkfTicksPerBar =
        static_cast<std::uint16_t>(SafeDiv(CkfTicksPerWhole, m_ws.TimeSigDen) * m_ws.TimeSigNum);
}

void TrackReader::ListSections() {
    // Starts at 1, because section 0 is what comes before the first marker and has no name.
    // Positions are worked out with the bar length in force at the end of the track.
    for (int k = 1; k <= m_ws.SectionCount; ++k) {
        m_ws.ListBox1.push_back(m_ws.SectionNames[k] + " (" + std::to_string(m_ws.SectionBars[k]) +
                                " bars) " + PositionText(m_ws.SectionStarts[k], m_ws.TicksPerBar, m_ws.Ppqn));
    }
}

} // namespace

// Seven bits per byte, highest first, with the top bit set on all but the last: 81 48 gives 1 *
// 128 + 72 = 200. After a false return, value holds only the part read so far.
bool ReadVarLen(ByteReader& file, std::uint32_t& value) {
    value = 0;
    std::uint8_t byte = 0;
    do {
        if (!file.ReadByte(byte))
            return false;
        value = (value << 7) | (byte & 0x7Fu);
    } while (byte & 0x80);
    return true;
}

// Rounds to the nearest bar, and an exact half to the even number. With bars of 1920 ticks, 2880
// ticks are one and a half and give 2, and 4800 are two and a half and also give 2. A bar length
// of 0 gives 0.
std::uint32_t RoundedBars(std::uint32_t ticks, std::uint32_t barLength) {
    if (barLength == 0)
        return 0;
    const std::uint32_t whole = ticks / barLength;
    // In 64 bits, because twice the rest may not fit in 32.
    const std::uint64_t twiceRest = 2ull * (ticks % barLength);
    if (twiceRest > barLength || (twiceRest == barLength && whole % 2 == 1))
        return whole + 1;
    return whole;
}

// The file must stand at the track's first delta time, and the workspace must already hold Ppqn
// and the time signature to use until the track sets one. Each call gets a new reader, so no time
// or running status carries over.
void ReadStyleTrack(Workspace& ws, UiServices& ui, ByteReader& file) {
    TrackReader(ws, ui, file).Run();
}

} // namespace vorelin
