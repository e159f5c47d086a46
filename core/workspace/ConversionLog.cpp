/*
 * Records the conversion log as small numeric entries and turns them into text on request. Writers
 * append to Lines, whose entries may point by index into TimeBases or Texts; ConversionLogLines
 * walks them in order and carries the latest time base along. A trace has to open with
 * StartConversionTrace, because positions written before any time base are shown with one that is
 * all zeros.
 */
#include "workspace/ConversionLog.h"

#include "workspace/TextFormat.h"
#include "workspace/Texts.h"
#include "workspace/Workspace.h"

#include <utility>

namespace vorelin {

namespace {

constexpr const char* PpqnLineHead = "ppqn: ";
constexpr std::uint32_t BeatsShown = 4; // the beat counts quarters in fours, whatever the metre

void AppendText(std::vector<std::string>& lines, const LogLine& line, const LogTimeBase& base,
                const std::vector<std::string>& texts) {
    const std::uint32_t tick = line.Value;
    switch (line.Kind) {
    case LogLineKind::TimeBase:
        break;
    case LogLineKind::Ppqn:
        lines.push_back(PpqnLineHead + std::to_string(base.Ppqn));
        break;
    case LogLineKind::Start:
        // Bar and beat count from 1, the rest from 0. At 480 ppqn and 1920 ticks per bar, tick
        // 2500 shows bar 2, beat 2 and 100 ticks over.
        lines.push_back(Format(Texts::ConvStartFormat, tick, SafeDiv(tick, base.TicksPerBar) + 1,
                               SafeDiv(tick, base.Ppqn) % BeatsShown + 1, SafeMod(tick, base.Ppqn)));
        break;
    case LogLineKind::SourceRecord:
        lines.emplace_back(Texts::ConvSeparator);
        lines.push_back(Format(Texts::ConvPsrFormat, tick, SafeDiv(tick, base.TicksPerBar) + 1,
                               SafeDiv(tick, base.Ppqn) % BeatsShown + 1, SafeMod(tick, base.Ppqn),
                               line.Bytes[0], line.Bytes[1]));
        break;
    case LogLineKind::PatternEvent:
        // The quarter is a fixed 96 ticks here, so only the bar length needs the guarded division.
        // Position 500 with 384 ticks per bar gives bar 2, beat 2, tick 20.
        lines.push_back(Format(Texts::ConvCkfFormat, tick, SafeDiv(tick, base.CkfTicksPerBar) + 1,
                               tick / CkfTicksPerQuarter % BeatsShown + 1, tick % CkfTicksPerQuarter,
                               line.Bytes[0], line.Bytes[1], line.Bytes[2]));
        break;
    case LogLineKind::Text:
        // An index past the end of the texts adds no line.
        if (tick < texts.size())
            lines.push_back(texts[tick]);
        break;
    }
}

} // namespace

std::vector<std::string> ConversionLogLines(const Workspace& ws) {
    const ConversionLogRecords& log = ws.ConversionLog;
    std::vector<std::string> lines;
    // An estimate only: a source record makes two lines and a time base none, and the vector grows
    // if needed.
    lines.reserve(log.Lines.size() + log.Lines.size() / 2);
    LogTimeBase base;
    for (const LogLine& line : log.Lines) {
        if (line.Kind == LogLineKind::TimeBase && line.Value < log.TimeBases.size())
            base = log.TimeBases[line.Value];
        AppendText(lines, line, base, log.Texts);
    }
    return lines;
}

// The three lists are emptied together, since the indexes kept in Lines mean nothing without the
// other two.
void ClearConversionLog(Workspace& ws) {
    ws.ConversionLog.Lines.clear();
    ws.ConversionLog.TimeBases.clear();
    ws.ConversionLog.Texts.clear();
}

void AppendConversionLogLine(Workspace& ws, std::string line) {
    ConversionLogRecords& log = ws.ConversionLog;
    // The index is the size before the text is added, so it names the slot that the next statement
    // fills.
    log.Lines.push_back({static_cast<std::uint32_t>(log.Texts.size()), LogLineKind::Text, {}});
    log.Texts.push_back(std::move(line));
}

void StartConversionTrace(Workspace& ws) {
    ClearConversionLog(ws);
    ConversionLogRecords& log = ws.ConversionLog;
    // The value is again the index of the entry pushed next; this line has to precede the ppqn
    // line, which takes its number from that time base.
    AppendTraceLine(log, LogLineKind::TimeBase, static_cast<std::uint32_t>(log.TimeBases.size()));
    log.TimeBases.push_back({ws.Ppqn, ws.TicksPerBar, ws.CkfTicksPerBar});
    AppendTraceLine(log, LogLineKind::Ppqn, 0);
}

} // namespace vorelin
