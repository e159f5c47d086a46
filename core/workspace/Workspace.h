#pragma once
// The tables of one loaded style and one CKF in progress, and what the main window's
// controls show of them. Everything is a plain public member indexed directly:
// style tables as [s][c], CKF tables as [j][p].

#include "workspace/ConversionLog.h"
#include "workspace/MidiHandle.h"
#include "workspace/PatternEvent.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorelin {

constexpr int MaxStyleSections = 25; // section 0 (ahead of the first marker) and 24 marked ones
constexpr int MidiChannels = 16;
constexpr int PitchClasses = 12;
constexpr int CkfSections = 10;
constexpr int CkfParts = 5;

// A growable byte buffer with a read/write position, the storage of every note and pattern stream.
class MemoryStream {
public:
    std::size_t Size() const { return m_bytes.size(); }
    std::size_t Position() const { return m_position; }
    void Seek(std::size_t position) { m_position = position < m_bytes.size() ? position : m_bytes.size(); }
    void Clear() {
        m_bytes.clear();
        m_position = 0;
    }
    // Writes at the position, growing the buffer as needed.
    void Write(const void* data, std::size_t count);
    // Reads up to count bytes from the position; returns how many were read.
    std::size_t Read(void* data, std::size_t count);
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

// An empty slot (no stream object yet) is distinct from an empty stream.
using StreamSlot = std::optional<MemoryStream>;

// One MIDI channel event with its time; stored in streams as 8 little-endian bytes.
struct TimedEvent {
    std::uint32_t Time = 0;
    std::uint8_t Status = 0;
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0;
    std::uint8_t Reserved = 0;
};
constexpr std::size_t TimedEventSize = 8;
using TimedEventRecord = std::array<std::uint8_t, TimedEventSize>;

// The record's bytes: the time little-endian, status, data 1, data 2, and 0 for Reserved.
constexpr TimedEventRecord EncodeTimedEvent(const TimedEvent& event) {
    return {static_cast<std::uint8_t>(event.Time),
            static_cast<std::uint8_t>(event.Time >> 8),
            static_cast<std::uint8_t>(event.Time >> 16),
            static_cast<std::uint8_t>(event.Time >> 24),
            event.Status,
            event.Data1,
            event.Data2,
            0};
}

void WriteTimedEvent(MemoryStream& stream, const TimedEvent& event);
// Reads the record at the stream's position; false when fewer than 8 bytes are left.
bool ReadTimedEvent(MemoryStream& stream, TimedEvent& event);
// Reads the record at offset without moving the position; false when fewer than 8 bytes are left.
bool ReadTimedEventAt(const MemoryStream& stream, std::size_t offset, TimedEvent& event);
// Writes the three bytes of a pattern event at the stream's position.
void WritePatternEvent(MemoryStream& stream, const PatternEvent& event);

// The sound settings of one part, in the field order of the CKF file.
struct PartSetting {
    std::uint8_t Tone = 0;
    std::uint8_t Bank = 0;
    std::uint8_t Volume = 0;
    std::uint8_t Pane = 0;
    std::uint8_t Reverb = 0;
    std::uint8_t Chorus = 0;
    std::uint8_t Table = 0;
    std::uint8_t Break = 0;

    bool operator==(const PartSetting&) const = default;
};

// The part-table entry of one style channel in one style section.
struct ttrack {
    std::uint8_t SourceChannel = 0;
    std::string PartName;
    std::uint8_t DestChannel = 0;
    std::uint8_t ChordRoot = 0;
    std::uint8_t ChordType = 0;
    std::array<std::uint8_t, 6> ExtraBytes{};
    // The chords and roots the part plays on, as the part table's mute bytes give them: bit n of
    // PlaysOnChords for chord type n (bit 34 for no chord held), bit n of PlaysOnRoots for root n.
    // 0 when no part table gave them.
    std::uint64_t PlaysOnChords = 0;
    std::uint16_t PlaysOnRoots = 0;
};

// The style section and channel a CKF part was converted from; -1 in both when it has none.
struct PatternSource {
    int Section = -1;
    int Channel = -1;

    bool Placed() const { return Section >= 0; }
    bool operator==(const PatternSource&) const = default;
};

// How the CKF conversion times a style's notes at 96 ticks per quarter note.
enum class CkfTiming {
    PerGap, // each gap from one event to the next cut to whole ticks on its own: the usual CKF conversion
    Exact,  // each event from its section's start, to the nearest tick
};

// One row of the event listing: number, position, status, data, description.
using ListingRow = std::array<std::string, 5>;

// The reading state of the track ahead of one event.
struct ListingCheckpoint {
    std::size_t Offset = 0; // of the event in EventListing::Track
    std::uint32_t Time = 0; // before the event's delta
    std::uint32_t TempoBpm = 0;
    std::uint8_t RunningStatus = 0;
    std::uint8_t TimeSigNum = 0;
    std::uint8_t TimeSigDen = 0;
};
constexpr std::size_t ListingCheckpointRows = 16; // rows from one checkpoint to the next

// What the event listing needs to make any row again when it is asked for (style/EventListing.h):
// the track bytes the load consumed and the reading state ahead of rows 1, 17, 33 ...
struct EventListing {
    std::size_t Rows = 0;   // the header row and one row per event; 0 before the first load
    std::uint16_t Ppqn = 0; // the ticks per quarter the load read the track with
    std::vector<std::uint8_t> Track;
    std::vector<ListingCheckpoint> Checkpoints;
};

struct Workspace {
    // The loaded style.
    std::uint16_t SectionCount = 0;
    std::string SectionNames[MaxStyleSections];
    std::uint16_t SectionBars[MaxStyleSections]{};
    std::uint32_t SectionStarts[MaxStyleSections]{};
    StreamSlot ChannelStreams[MaxStyleSections][MidiChannels];
    std::int32_t NoteOnCounts[MaxStyleSections][MidiChannels]{};
    std::uint16_t PitchCounts[MaxStyleSections][MidiChannels][PitchClasses]{};
    // The controller, pressure and pitch-wheel events of each section and channel. The streams hold
    // notes only; an AC7 conversion reads these events again from the track where there are any
    // (style/SectionControls.h).
    std::uint32_t ControlCounts[MaxStyleSections][MidiChannels]{};
    PartSetting ChannelSettings[MaxStyleSections][MidiChannels]{};
    ttrack StyleParts[MaxStyleSections][MidiChannels]{};
    std::string PartNames[MaxStyleSections][MidiChannels];
    std::uint16_t Ppqn = 0;
    bool SmpteDivision = false;      // the header's division counts SMPTE frames; Ppqn stays 0
    std::uint32_t TempoBpm = 0;      // the tempo in force at the track's end, truncated
    std::uint32_t StartTempoBpm = 0; // the track's first tempo, to the nearest; 0 without one
    std::uint8_t TimeSigNum = 0;
    std::uint8_t TimeSigDen = 0;
    std::uint16_t TicksPerBar = 0;
    std::uint16_t CkfTicksPerBar = 0;

    // The CKF being built, and how its patterns are timed (the user's choice, which a load keeps).
    CkfTiming Timing = CkfTiming::PerGap;
    StreamSlot PatternStreams[CkfSections][CkfParts];
    std::uint8_t PatternBars[CkfSections]{};
    PartSetting PatternSettings[CkfSections][CkfParts]{};
    // Recorded when a part is placed and copied with it, so nothing has to read the grid text back.
    PatternSource PatternSources[CkfSections][CkfParts]{};

    // What the main window's controls show, each named for what it holds. The load log, the event
    // listing, the resolution and the play log are never shown, but their content is part of the
    // behaviour.
    std::string StyleFileName;           // the style file chosen last
    std::string StylePath = " ";         // the path field
    std::string PpqnText;                // the style's ticks per quarter note, as text
    std::string TimeSignatureText = " "; // the time signature field
    std::vector<std::string> LoadLog;    // what the load found, line by line
    EventListing Listing;                // the event listing, its rows made on demand (style/EventListing.h)
    std::vector<std::string> SectionLines; // the section list: one line per style section 1..SectionCount
    int SectionLineIndex = -1;             // the selected section line, -1 for none
    std::vector<std::string> ChannelLines; // the channel list: the sixteen channels of the selected section
    int ChannelLineIndex = -1;             // the selected channel line, -1 for none
    std::vector<std::string> PlayLog;      // pitch-class counts, play counts, CKF layout lines
    std::string GridCells[CkfSections + 1][CkfParts + 1]; // the CKF grid's cell texts, [column][row]
    bool Repeat = false; // "Repeat": the player reads it after each pass, Stop clears it

    // The log window's text: the trace of the last part conversion or section audition
    // (workspace/ConversionLog.h).
    ConversionLogRecords ConversionLog;

    // The player's state, which a load leaves alone: the output port chosen in the port list, the
    // output the last play opened, and whether Stop has been pressed since the play began.
    std::int32_t OutputDevice = 0;
    MidiHandle MidiOutHandle = NoMidiHandle;
    bool StopRequested = false;

    Workspace();
    // Whether a Load has created the streams; before that, stream commands do nothing.
    bool HasStreams() const { return PatternStreams[0][0].has_value(); }
};

// The reset at the start of every Load: every table of the style and of the CKF, the grid's texts
// and the lists as at program start, so a style gives the same CKF whatever was loaded before it;
// then every part named "EMPTY" and a new, empty stream in every slot. Kept: the player's state
// (the port chosen, the output open, a stop asked for), the Repeat box, the CKF timing, the
// conversion log and the play log.
void ResetForLoad(Workspace& ws);

constexpr int DrumsPart = 0;

// Destination channels 8 and 9 mark the rhythm parts of a style's part table.
constexpr bool IsRhythmDestination(std::uint8_t dest) {
    return dest == 8 || dest == 9;
}

// Index guards for tables that damaged files can lead outside of.
constexpr bool IsStyleSection(int s) {
    return s >= 0 && s < MaxStyleSections;
}
constexpr bool IsChannel(int c) {
    return c >= 0 && c < MidiChannels;
}
constexpr bool IsCkfSection(int j) {
    return j >= 0 && j < CkfSections;
}
constexpr bool IsCkfPart(int p) {
    return p >= 0 && p < CkfParts;
}

} // namespace vorelin
