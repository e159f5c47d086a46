#include "convert/PartConverter.h"

#include "workspace/ConversionLog.h"
#include "workspace/MidiBytes.h"
#include "workspace/TextFormat.h"
#include "workspace/Texts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorelin {

namespace {

constexpr std::uint32_t MaxDeltaInEvent = 255;
constexpr std::uint8_t DrumsBank = 120;
constexpr std::uint8_t MelodicBank = 64;
constexpr std::uint8_t CentrePan = 64;

bool IsNoteOff(std::uint8_t status) {
    return (status & Status::KindMask) == Status::NoteOff;
}

// Writes the events of one pattern, keeping the running position Q, the event count N and
// the conversion log.
class PatternWriter {
public:
    PatternWriter(Workspace& ws, MemoryStream& target) : m_ws(ws), m_target(target) {}

    std::uint32_t Position() const { return m_position; }
    std::uint32_t Events() const { return m_events; }
    // A pattern this large cannot be stored in a CKF file; writing more would only cost memory.
    bool Full() const { return m_target.Size() > MaxCkfPatternBytes; }

    // An event whose line shows the position before its own delta.
    void Event(std::uint32_t delta, std::uint8_t key, std::uint8_t value) {
        Write({static_cast<std::uint8_t>(delta), key, value});
        m_position += delta;
    }

    // Time extensions carrying all of ticks, each at most 65535. Gaps inside the note list show
    // the position after each extension, the closing rest the position before it.
    void Extensions(std::uint32_t ticks, bool lineAfter) {
        while (ticks > 0 && !Full()) {
            const std::uint32_t part = ticks < MaxTimeExtension ? ticks : MaxTimeExtension;
            if (lineAfter)
                m_position += part;
            Write(TimeExtension(part));
            if (!lineAfter)
                m_position += part;
            ticks -= part;
        }
    }

    void PsrLine(std::uint32_t tick, std::uint8_t key, std::uint8_t velocity) {
        AppendSourceRecordLines(m_ws.ConversionLog, tick, key, velocity);
    }

private:
    void Write(const PatternEvent& event) {
        WritePatternEvent(m_target, event);
        ++m_events;
        AppendPatternEventLine(m_ws.ConversionLog, m_position, event.Delta, event.Key, event.Value);
    }

    Workspace& m_ws;
    MemoryStream& m_target;
    std::uint32_t m_position = 0;
    std::uint32_t m_events = 0;
};

// The CKF ticks from each source event to the next, in the timing the workspace asks for. Times only
// go forward from the section's start: a wrapped clock gives no gap.
class PatternClock {
public:
    PatternClock(const Workspace& ws, std::uint32_t begin)
        : m_perGap(ws.Ppqn), m_ppqn(ws.Ppqn), m_exact(ws.Timing == CkfTiming::Exact), m_begin(begin),
          m_previous(begin) {}

    std::uint32_t GapTo(std::uint32_t time) {
        if (!m_exact) {
            const std::uint32_t gap = m_perGap(time >= m_previous ? time - m_previous : 0);
            m_previous = time;
            return gap;
        }
        const std::uint64_t at = std::max(m_placed, CkfTicksAt(time >= m_begin ? time - m_begin : 0, m_ppqn));
        const std::uint64_t gap = at - m_placed;
        m_placed = at;
        return gap >= 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(gap);
    }

private:
    CkfGapScale m_perGap;
    std::uint16_t m_ppqn;
    bool m_exact;
    std::uint32_t m_begin;
    std::uint32_t m_previous;   // per gap: the source tick of the event before
    std::uint64_t m_placed = 0; // exact: the CKF tick of the event before
};

std::uint32_t PatternLength(const Workspace& ws, std::uint32_t bars) {
    return CkfBarTicks(ws.TimeSigNum, ws.TimeSigDen) * bars;
}

void CopySettings(Workspace& ws, int s, int c, int j, int p) {
    PartSetting setting = ws.ChannelSettings[s][c];
    if (p == DrumsPart) {
        setting.Bank = DrumsBank;
        setting.Tone = 0;
    } else {
        setting.Bank = MelodicBank;
    }
    if (setting.Pane == 0)
        setting.Pane = CentrePan;
    ws.PatternSettings[j][p] = setting;
}

} // namespace

CkfGapScale::CkfGapScale(std::uint16_t ppqn) {
    const float ratio = static_cast<float>(ppqn / static_cast<double>(CkfTicksPerQuarter));
    if (ratio <= 0.0f)
        return;
    int exponent = 0;
    const float fraction = std::frexp(ratio, &exponent); // ratio = fraction x 2^exponent
    constexpr int FloatDigits = std::numeric_limits<float>::digits;
    m_mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, FloatDigits));
    m_shift = FloatDigits - exponent; // 14 to 30 for 1 to 65535 ticks per quarter
}

void ConvertPart(Workspace& ws, UiServices& ui, int s, int c, int j, int p) {
    if (!ws.HasStreams() || !IsStyleSection(s) || !IsChannel(c) || !IsCkfSection(j) || !IsCkfPart(p))
        return;
    StartConversionTrace(ws);
    ws.PatternBars[j] = static_cast<std::uint8_t>(ws.SectionBars[s]);
    const std::uint32_t begin = ws.SectionStarts[s];
    AppendStartLine(ws.ConversionLog, begin);

    MemoryStream& source = *ws.ChannelStreams[s][c];
    MemoryStream& target = *ws.PatternStreams[j][p];
    source.Seek(0);
    target.Clear();
    PatternWriter pattern(ws, target);
    PatternClock clock(ws, begin);
    std::uint32_t previous = begin;
    TimedEvent event;
    while (!pattern.Full() && ReadTimedEvent(source, event)) {
        if (event.Data1 > MaxMidiData || event.Data2 > MaxMidiData)
            continue; // not a note: such a key would read as a pattern code
        const std::uint8_t velocity = IsNoteOff(event.Status) ? 0 : event.Data2;
        pattern.PsrLine(previous, event.Data1, velocity);
        std::uint32_t delta = clock.GapTo(event.Time);
        previous = event.Time;
        if (delta > MaxDeltaInEvent) {
            pattern.Extensions(delta, true);
            delta = 0;
        }
        pattern.Event(delta, event.Data1, velocity);
    }

    const std::uint32_t length = PatternLength(ws, ws.PatternBars[j]);
    if (pattern.Position() < length) {
        std::uint32_t rest = length - pattern.Position();
        if (rest > MaxDeltaInEvent) {
            pattern.Extensions(rest, false);
            rest = 0;
        }
        pattern.Event(rest, EndOfPatternCode, 0);
    } else {
        pattern.Event(0, EndOfPatternCode, 0);
    }
    // A pattern cut short at the size a CKF file can hold is no more right than one that overruns.
    if (pattern.Position() > length || pattern.Full())
        ui.ShowMessage(Texts::ErrorConvertingPatterns);
    if (pattern.Events() % 2 == 1)
        pattern.Event(0, TimeExtensionCode, 0);
    CopySettings(ws, s, c, j, p);
}

} // namespace vorelin
