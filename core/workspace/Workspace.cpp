#include "workspace/Workspace.h"

#include "workspace/NameTables.h"
#include "workspace/Texts.h"

#include <cstring>
#include <utility>

namespace vorelin {

void MemoryStream::Write(const void* data, std::size_t count) {
    if (count == 0)
        return;
    if (m_position + count > m_bytes.size())
        m_bytes.resize(m_position + count);
    std::memcpy(m_bytes.data() + m_position, data, count);
    m_position += count;
}

std::size_t MemoryStream::Read(void* data, std::size_t count) {
    const std::size_t available = m_bytes.size() - m_position;
    if (count > available)
        count = available;
    if (count > 0)
        std::memcpy(data, m_bytes.data() + m_position, count);
    m_position += count;
    return count;
}

void WriteTimedEvent(MemoryStream& stream, const TimedEvent& event) {
    const TimedEventRecord bytes = EncodeTimedEvent(event);
    stream.Write(bytes.data(), bytes.size());
}

void WritePatternEvent(MemoryStream& stream, const PatternEvent& event) {
    const std::uint8_t bytes[PatternEventSize] = {event.Delta, event.Key, event.Value};
    stream.Write(bytes, sizeof bytes);
}

bool ReadTimedEventAt(const MemoryStream& stream, std::size_t offset, TimedEvent& event) {
    if (offset > stream.Size() || stream.Size() - offset < TimedEventSize)
        return false;
    const std::uint8_t* bytes = stream.Bytes().data() + offset;
    event.Time = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                 static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    event.Status = bytes[4];
    event.Data1 = bytes[5];
    event.Data2 = bytes[6];
    event.Reserved = bytes[7];
    return true;
}

bool ReadTimedEvent(MemoryStream& stream, TimedEvent& event) {
    if (!ReadTimedEventAt(stream, stream.Position(), event))
        return false;
    stream.Seek(stream.Position() + TimedEventSize);
    return true;
}

Workspace::Workspace() {
    GridCells[0][0] = Texts::GridCorner;
    for (int j = 0; j < CkfSections; ++j)
        GridCells[j + 1][0] = CkfSectionNames[j];
    for (int p = 0; p < CkfParts; ++p)
        GridCells[0][p + 1] = CkfPartNames[p];
}

// Everything of the style and of the CKF starts as at program start. Kept, a channel that the new
// style never sets would carry the settings of the style loaded before it into the CKF. What a
// load keeps: the player's state, the Repeat box, and the texts of the log window and the play
// log, which only their own writers empty.
void ResetForLoad(Workspace& ws) {
    // On the stack, and the streams and the listing keep their storage though they start empty: a batch that
    // loads one style after another in the same workspace then does not make the heap shrink and
    // grow again for each.
    Workspace fresh;
    fresh.OutputDevice = ws.OutputDevice;
    fresh.MidiOutHandle = ws.MidiOutHandle;
    fresh.StopRequested = ws.StopRequested;
    fresh.Repeat = ws.Repeat;
    fresh.Timing = ws.Timing;
    fresh.ConversionLog = std::move(ws.ConversionLog);
    fresh.PlayLog = std::move(ws.PlayLog);
    for (auto& section : fresh.StyleParts)
        for (auto& part : section)
            part.PartName = Texts::EmptyPartName;
    auto emptied = [](StreamSlot& from, StreamSlot& to) {
        if (from.has_value()) {
            from->Clear();
            to = std::move(from);
        } else {
            to.emplace();
        }
    };
    for (int s = 0; s < MaxStyleSections; ++s)
        for (int c = 0; c < MidiChannels; ++c)
            emptied(ws.ChannelStreams[s][c], fresh.ChannelStreams[s][c]);
    for (int j = 0; j < CkfSections; ++j)
        for (int p = 0; p < CkfParts; ++p)
            emptied(ws.PatternStreams[j][p], fresh.PatternStreams[j][p]);
    fresh.Listing.Track = std::move(ws.Listing.Track);
    fresh.Listing.Track.clear();
    fresh.Listing.Checkpoints = std::move(ws.Listing.Checkpoints);
    fresh.Listing.Checkpoints.clear();
    ws = std::move(fresh);
}

} // namespace vorelin
