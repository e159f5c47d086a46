#include "playback/MidiFileWriter.h"

#include "playback/Player.h"
#include "workspace/MidiBytes.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace vorelin {

namespace {

constexpr std::uint64_t MicrosecondsPerMinute = 60'000'000;
constexpr std::uint16_t FirstSmpteDivision = 0x8000;
constexpr std::uint32_t MaxTempo = 0xFFFFFF;   // a 24-bit field
constexpr std::uint64_t MaxDelta = 0x0FFFFFFF; // four bytes of seven bits
constexpr std::uint64_t MaxTrackBytes = 0xFFFFFFFF;

constexpr std::uint8_t HeaderChunk[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
constexpr std::uint8_t TrackChunk[] = {'M', 'T', 'r', 'k'};
constexpr std::uint16_t FormatSingleTrack = 0;
constexpr std::uint16_t OneTrack = 1;
constexpr std::uint8_t TextEvent = 0x01;
constexpr std::uint8_t EndOfTrackEvent = 0x2F;
constexpr std::uint8_t TempoEvent = 0x51;
constexpr std::uint8_t TempoLength = 3;

constexpr std::int64_t MaxTime = std::numeric_limits<std::int64_t>::max();

// The whole records of the stream from its start, as the player reads them.
std::vector<TimedEvent> Records(const MemoryStream& stream) {
    MemoryStream reader = stream;
    reader.Seek(0);
    std::vector<TimedEvent> records;
    records.reserve(reader.Size() / TimedEventSize);
    TimedEvent event;
    while (ReadTimedEvent(reader, event))
        records.push_back(event);
    return records;
}

// dividend / divisor to the nearest whole number, halves to the even one.
std::uint64_t RoundedQuotient(std::uint64_t dividend, std::uint64_t divisor) {
    std::uint64_t quotient = dividend / divisor;
    const std::uint64_t twiceRemainder = 2 * (dividend % divisor);
    if (twiceRemainder > divisor || (twiceRemainder == divisor && quotient % 2 == 1))
        ++quotient;
    return quotient;
}

// A channel message: note off to pitch wheel. The rest is no message a file's track can hold.
bool IsChannelMessage(std::uint8_t status) {
    return status >= Status::NoteOff && status < Status::Sysex;
}

bool HasOneDataByte(std::uint8_t status) {
    const std::uint8_t kind = status & Status::KindMask;
    return kind == Status::ProgramChange || kind == Status::ChannelPressure;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

constexpr std::uint8_t TempoEventBytes[] = {0, Status::Meta, TempoEvent, TempoLength};
constexpr std::uint8_t EndOfTrackBytes[] = {Status::Meta, EndOfTrackEvent, 0};
constexpr std::uint8_t EmptyTextBytes[] = {Status::Meta, TextEvent, 0};
// An empty text event of the largest delta, which carries a delay that no delta can hold.
constexpr std::uint64_t CarryEventBytes = 4 + sizeof EmptyTextBytes;
// The header chunk (format, tracks, division) and the track chunk's name and length.
constexpr std::uint64_t FileHeaderBytes = sizeof HeaderChunk + 3 * 2 + sizeof TrackChunk + 4;

// The track's events, written into a track or, without one, only counted: the size of a file is
// known before it is made, by the same rule that makes it.
class TrackWriter {
public:
    explicit TrackWriter(std::vector<std::uint8_t>* track) : m_track(track) {}

    std::uint64_t Size() const { return m_size; }

    void Put(std::uint8_t byte) {
        if (m_track != nullptr)
            m_track->push_back(byte);
        ++m_size;
    }
    template <std::size_t N> void Put(const std::uint8_t (&bytes)[N]) {
        for (const std::uint8_t byte : bytes)
            Put(byte);
    }

    void Tempo(std::uint32_t tempo) {
        Put(TempoEventBytes);
        for (int shift = 8 * (TempoLength - 1); shift >= 0; shift -= 8)
            Put(static_cast<std::uint8_t>(tempo >> shift));
    }

    // One pass over the records, from pendingTicks since the event written last, which it leaves
    // as the ticks since the last one it writes; whether it wrote a message.
    bool Pass(const std::vector<TimedEvent>& records, std::uint64_t& pendingTicks) {
        bool wrote = false;
        for (const TimedEvent& event : records) {
            pendingTicks += DelayTicks(event);
            CarryLongDelay(pendingTicks);
            if (IsRest(event) || !IsChannelMessage(event.Status))
                continue;
            PutVariableLength(pendingTicks);
            PutMessage(event);
            CheckSize();
            pendingTicks = 0;
            wrote = true;
        }
        return wrote;
    }

    void End(std::uint64_t pendingTicks) {
        PutVariableLength(pendingTicks);
        Put(EndOfTrackBytes);
        CheckSize();
    }

private:
    void CheckSize() const {
        if (m_track != nullptr && m_size > MaxTrackBytes)
            throw std::length_error("the MIDI track is longer than a MIDI file can hold");
    }

    // A variable-length quantity: seven bits a byte, the highest first, every byte but the last
    // with its top bit set. value is at most MaxDelta.
    void PutVariableLength(std::uint64_t value) {
        constexpr int BitsPerByte = 7;
        constexpr std::uint8_t MoreBytes = 0x80;
        int shift = 0;
        while (shift + BitsPerByte < 4 * BitsPerByte && (value >> (shift + BitsPerByte)) != 0)
            shift += BitsPerByte;
        for (; shift > 0; shift -= BitsPerByte)
            Put(static_cast<std::uint8_t>(MoreBytes | ((value >> shift) & MaxMidiData)));
        Put(static_cast<std::uint8_t>(value & MaxMidiData));
    }

    // Moves a delay that a delta cannot hold on by empty text events of the largest delta each,
    // leaving the rest for the next event's delta.
    void CarryLongDelay(std::uint64_t& ticks) {
        for (; ticks > MaxDelta; ticks -= MaxDelta) {
            PutVariableLength(MaxDelta);
            Put(EmptyTextBytes);
            CheckSize();
        }
    }

    void PutMessage(const TimedEvent& event) {
        Put(event.Status);
        Put(event.Data1 & MaxMidiData);
        if (!HasOneDataByte(event.Status))
            Put(event.Data2 & MaxMidiData);
    }

    std::vector<std::uint8_t>* m_track;
    std::uint64_t m_size = 0;
};

std::vector<std::uint8_t> Track(const std::vector<TimedEvent>& records, std::uint32_t tempo, int passes) {
    std::vector<std::uint8_t> track;
    TrackWriter writer(&track);
    writer.Tempo(tempo);
    std::uint64_t pendingTicks = 0; // since the previous event written
    for (int pass = 0; pass < passes && !records.empty(); ++pass)
        writer.Pass(records, pendingTicks);
    writer.End(pendingTicks);
    return track;
}

std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t Largest = std::numeric_limits<std::uint64_t>::max();
    return a != 0 && b > Largest / a ? Largest : a * b;
}

// What Track makes, counted in two passes whatever their number: a pass that writes a message
// leaves the same ticks for the next one whatever it began with, so the second pass stands for
// every later one; passes without messages only add their ticks up.
std::uint64_t TrackSize(const std::vector<TimedEvent>& records, int passes) {
    TrackWriter first(nullptr);
    first.Tempo(0);
    std::uint64_t pendingTicks = 0;
    if (passes <= 0 || records.empty()) {
        first.End(pendingTicks);
        return first.Size();
    }
    if (first.Pass(records, pendingTicks)) {
        TrackWriter later(nullptr);
        later.Pass(records, pendingTicks);
        TrackWriter end(nullptr);
        end.End(pendingTicks);
        return first.Size() + SaturatingProduct(later.Size(), static_cast<std::uint64_t>(passes - 1)) +
               end.Size();
    }
    std::uint64_t passTicks = 0;
    for (const TimedEvent& event : records)
        passTicks += DelayTicks(event);
    const std::uint64_t ticks = SaturatingProduct(passTicks, static_cast<std::uint64_t>(passes));
    const std::uint64_t carries = ticks > MaxDelta ? (ticks - 1) / MaxDelta : 0;
    TrackWriter end(nullptr);
    end.End(ticks - carries * MaxDelta);
    return sizeof TempoEventBytes + TempoLength + SaturatingProduct(carries, CarryEventBytes) + end.Size();
}

} // namespace

ScheduleReader::ScheduleReader(MemoryStream stream, std::uint16_t ppqn, std::uint16_t bpm, int passes)
    : m_stream(std::move(stream)), m_ppqn(ppqn), m_bpm(bpm),
      m_passesLeft(PlayedPasses(m_stream, ppqn, bpm, passes)) {
    m_stream.Seek(0);
    if (m_stream.Size() < TimedEventSize)
        m_passesLeft = 0;
}

bool ScheduleReader::Next(TimedMessage& message) {
    TimedEvent event;
    while (m_passesLeft > 0) {
        if (!ReadTimedEvent(m_stream, event)) {
            --m_passesLeft;
            m_stream.Seek(0);
            continue;
        }
        const std::int64_t wait = WaitMs(DelayTicks(event), m_ppqn, m_bpm);
        m_nowMs = wait > MaxTime - m_nowMs ? MaxTime : m_nowMs + wait;
        if (IsRest(event))
            continue;
        message = {m_nowMs, event.Status, event.Data1, event.Data2};
        return true;
    }
    return false;
}

std::vector<TimedMessage> PlaySchedule(const MemoryStream& stream, std::uint16_t ppqn, std::uint16_t bpm,
                                       int passes, std::int64_t* totalMs) {
    ScheduleReader reader(stream, ppqn, bpm, passes);
    std::vector<TimedMessage> schedule;
    for (TimedMessage message; reader.Next(message);)
        schedule.push_back(message);
    if (totalMs != nullptr)
        *totalMs = reader.NowMs();
    return schedule;
}

ScheduleSize CountSchedule(const MemoryStream& stream, std::uint16_t ppqn, std::uint16_t bpm, int passes) {
    const std::vector<TimedEvent> records = Records(stream);
    ScheduleSize size;
    // The player plays a pass without a wait once, whatever Repeat says, and so does a render.
    size.Passes = PlayedPasses(stream, ppqn, bpm, passes > 0 ? passes : 0);
    std::int64_t passMs = 0;
    for (const TimedEvent& event : records) {
        const std::int64_t wait = WaitMs(DelayTicks(event), ppqn, bpm);
        passMs = wait > MaxTime - passMs ? MaxTime : passMs + wait;
        if (!IsRest(event))
            ++size.MessagesPerPass;
    }
    const auto passCount = static_cast<std::uint64_t>(size.Passes);
    size.Messages = SaturatingProduct(size.MessagesPerPass, passCount);
    const std::uint64_t endMs = SaturatingProduct(static_cast<std::uint64_t>(passMs), passCount);
    size.EndMs = endMs > static_cast<std::uint64_t>(MaxTime) ? MaxTime : static_cast<std::int64_t>(endMs);
    size.MidiFileBytes = FileHeaderBytes + TrackSize(records, size.Passes);
    return size;
}

std::string RenderRefusal(const ScheduleSize& size, bool midiFile) {
    if (size.Messages > MaxRenderMessages)
        return "the render would send " + std::to_string(size.Messages) + " messages (" +
               std::to_string(size.MessagesPerPass) + " a pass, " + std::to_string(size.Passes) +
               (size.Passes == 1 ? " pass" : " passes") + "), more than the " +
               std::to_string(MaxRenderMessages) + " a render may send";
    if (midiFile && size.MidiFileBytes > MaxRenderMidiFileBytes)
        return "the MIDI file would take " + std::to_string(size.MidiFileBytes) + " bytes, more than the " +
               std::to_string(MaxRenderMidiFileBytes) + " a render may write";
    return {};
}

std::uint16_t MidiFileDivision(std::uint16_t ppqn) {
    if (ppqn == 0)
        return CkfTicksPerQuarter;
    return ppqn < FirstSmpteDivision ? ppqn : static_cast<std::uint16_t>(ppqn / 2);
}

// A quarter note lasts 60,000,000 / bpm microseconds at ppqn ticks; at the file's division it
// takes division / ppqn as long, so that each tick keeps its length.
std::uint32_t MidiFileTempo(std::uint16_t ppqn, std::uint16_t bpm) {
    const std::uint64_t ticksPerQuarter = ppqn == 0 ? CkfTicksPerQuarter : ppqn;
    const std::uint64_t quartersPerMinute = PlayedBpm(bpm);
    const std::uint64_t tempo =
        RoundedQuotient(MicrosecondsPerMinute * MidiFileDivision(ppqn), ticksPerQuarter * quartersPerMinute);
    return static_cast<std::uint32_t>(tempo < MaxTempo ? tempo : MaxTempo);
}

std::vector<std::uint8_t> StreamToMidiFile(const MemoryStream& stream, std::uint16_t ppqn, std::uint16_t bpm,
                                           int passes) {
    const std::vector<std::uint8_t> track =
        Track(Records(stream), MidiFileTempo(ppqn, bpm), PlayedPasses(stream, ppqn, bpm, passes));
    std::vector<std::uint8_t> file(std::begin(HeaderChunk), std::end(HeaderChunk));
    PutBigEndian(file, FormatSingleTrack, 2);
    PutBigEndian(file, OneTrack, 2);
    PutBigEndian(file, MidiFileDivision(ppqn), 2);
    file.insert(file.end(), std::begin(TrackChunk), std::end(TrackChunk));
    PutBigEndian(file, track.size(), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

} // namespace vorelin
