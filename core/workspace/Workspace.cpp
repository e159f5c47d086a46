#include "workspace/Workspace.h"

#include "workspace/NameTables.h"
#include "workspace/Texts.h"

#include <cstring>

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

bool ReadTimedEvent(MemoryStream& stream, TimedEvent& event) {
    std::uint8_t bytes[TimedEventSize];
    if (stream.Size() - stream.Position() < TimedEventSize)
        return false;
    stream.Read(bytes, sizeof bytes);
    event.Time = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                 static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    event.Status = bytes[4];
    event.Data1 = bytes[5];
    event.Data2 = bytes[6];
    event.Reserved = bytes[7];
    return true;
}

Workspace::Workspace() {
    GridCells[0][0] = Texts::GridCorner;
    for (int j = 0; j < CkfSections; ++j)
        GridCells[j + 1][0] = CkfSectionNames[j];
    for (int p = 0; p < CkfParts; ++p)
        GridCells[0][p + 1] = CkfPartNames[p];
}

void ResetForLoad(Workspace& ws) {
    for (int s = 0; s < MaxStyleSections; ++s) {
        for (int c = 0; c < MidiChannels; ++c) {
            ws.ChannelStreams[s][c].reset();
            ws.StyleParts[s][c].PartName = Texts::EmptyPartName;
        }
    }
    for (auto& name : ws.SectionNames)
        name.clear();
    for (int j = 1; j <= CkfSections; ++j)
        for (int p = 1; p <= CkfParts; ++p)
            ws.GridCells[j][p].clear();
    for (auto& row : ws.ChannelStreams)
        for (auto& slot : row)
            slot.emplace();
    for (auto& row : ws.PatternStreams)
        for (auto& slot : row)
            slot.emplace();
    for (auto& bars : ws.PatternBars)
        bars = 0;
    for (auto& section : ws.PatternSources)
        for (auto& source : section)
            source = PatternSource{};
    ws.LoadLog.clear();
    ws.SectionLines.clear();
    ws.SectionLineIndex = -1;
}

} // namespace vorelin
