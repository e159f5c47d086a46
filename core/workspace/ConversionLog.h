#pragma once
// The conversion log, the text of the log window. The part converter writes a trace line for
// every record and event; a batch conversion shows none of them and the next part clears them,
// so the log keeps the numbers of each line, with the time base in force when it was written,
// and makes the text only when it is asked for. Other writers append lines of plain text.
#include <cstdint>
#include <string>
#include <vector>

namespace vorelin {

struct Workspace;

// The resolution a trace line's positions are shown with.
struct LogTimeBase {
    std::uint16_t Ppqn = 0;
    std::uint16_t TicksPerBar = 0;
    std::uint16_t CkfTicksPerBar = 0;

    bool operator==(const LogTimeBase&) const = default;
};

enum class LogLineKind : std::uint8_t {
    TimeBase,     // no line: the lines after it use TimeBases[Value]
    Ppqn,         // "ppqn: " and the time base's ticks per quarter
    Start,        // the start line of the section's begin tick Value
    SourceRecord, // the separator, then the PSR line of tick Value, key Bytes[0], velocity Bytes[1]
    PatternEvent, // the CKF line of position Value and the event's three Bytes
    Text,         // Texts[Value]
};

struct LogLine {
    std::uint32_t Value = 0;
    LogLineKind Kind = LogLineKind::Text;
    std::uint8_t Bytes[3] = {};
};

// The content of the conversion log (Workspace::ConversionLog).
struct ConversionLogRecords {
    std::vector<LogLine> Lines;
    std::vector<LogTimeBase> TimeBases;
    std::vector<std::string> Texts;
};

// The log's lines as text, the same whenever they are made.
std::vector<std::string> ConversionLogLines(const Workspace& ws);

// Empties the log.
void ClearConversionLog(Workspace& ws);

// Appends one line of plain text.
void AppendConversionLogLine(Workspace& ws, std::string line);

// Empties the log and starts the part converter's trace with its ppqn line. The trace lines
// after it are shown with the time base the workspace has now, whatever a later load changes.
void StartConversionTrace(Workspace& ws);

// The trace lines, appended one per source record and one per pattern event: only their numbers
// are kept, so they cost next to nothing when nobody reads them.
inline void AppendTraceLine(ConversionLogRecords& log, LogLineKind kind, std::uint32_t value,
                            std::uint8_t byte0 = 0, std::uint8_t byte1 = 0, std::uint8_t byte2 = 0) {
    log.Lines.push_back({value, kind, {byte0, byte1, byte2}});
}
inline void AppendStartLine(ConversionLogRecords& log, std::uint32_t tick) {
    AppendTraceLine(log, LogLineKind::Start, tick);
}
inline void AppendSourceRecordLines(ConversionLogRecords& log, std::uint32_t tick, std::uint8_t key,
                                    std::uint8_t velocity) {
    AppendTraceLine(log, LogLineKind::SourceRecord, tick, key, velocity);
}
inline void AppendPatternEventLine(ConversionLogRecords& log, std::uint32_t position, std::uint8_t delta,
                                   std::uint8_t key, std::uint8_t value) {
    AppendTraceLine(log, LogLineKind::PatternEvent, position, delta, key, value);
}

} // namespace vorelin
