#include "workspace/Workspace.h"

#include "workspace/NameTables.h"
#include "workspace/Texts.h"

#include <cstring>
#include <memory>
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
    const std::uint8_t bytes[TimedEventSize] = {static_cast<std::uint8_t>(event.Time),
                                                static_cast<std::uint8_t>(event.Time >> 8),
                                                static_cast<std::uint8_t>(event.Time >> 16),
                                                static_cast<std::uint8_t>(event.Time >> 24),
                                                event.Status,
                                                event.Data1,
                                                event.Data2,
                                                0};
    stream.Write(bytes, sizeof bytes);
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

namespace {
// A fresh workspace with what a load keeps of ws: the player's state, the Repeat box, and the
// texts of the log window and the play log, which only their own writers empty.
std::unique_ptr<Workspace> FreshWorkspaceKeeping(Workspace& ws) {
    auto fresh = std::make_unique<Workspace>();
    fresh->OutputDevice = ws.OutputDevice;
    fresh->MidiOutHandle = ws.MidiOutHandle;
    fresh->StopRequested = ws.StopRequested;
    fresh->Repeat = ws.Repeat;
    fresh->ConversionLog = std::move(ws.ConversionLog);
    fresh->PlayLog = std::move(ws.PlayLog);
    return fresh;
}
} // namespace

// Everything of the style and of the CKF starts as at program start. Kept, a channel that the new
// style never sets would carry the settings of the style loaded before it into the CKF.
void ResetForLoad(Workspace& ws) {
    ws = std::move(*FreshWorkspaceKeeping(ws));
    for (auto& section : ws.StyleParts)
        for (auto& part : section)
            part.PartName = Texts::EmptyPartName;
    for (auto& row : ws.ChannelStreams)
        for (auto& slot : row)
            slot.emplace();
    for (auto& row : ws.PatternStreams)
        for (auto& slot : row)
            slot.emplace();
}

} // namespace vorelin
