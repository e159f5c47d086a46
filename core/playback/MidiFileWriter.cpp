#include "playback/MidiFileWriter.h"

#include "playback/Player.h"
#include "workspace/MidiBytes.h"

#include <limits>
#include <stdexcept>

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

void CheckTrackSize(const std::vector<std::uint8_t>& track) {
    if (track.size() > MaxTrackBytes)
        throw std::length_error("the MIDI track is longer than a MIDI file can hold");
}

// A variable-length quantity: seven bits a byte, the highest first, every byte but the last with
// its top bit set. value is at most MaxDelta.
void PutVariableLength(std::vector<std::uint8_t>& out, std::uint64_t value) {
    constexpr int BitsPerByte = 7;
    constexpr std::uint8_t MoreBytes = 0x80;
    int shift = 0;
    while (shift + BitsPerByte < 4 * BitsPerByte && (value >> (shift + BitsPerByte)) != 0)
        shift += BitsPerByte;
    for (; shift > 0; shift -= BitsPerByte)
        out.push_back(static_cast<std::uint8_t>(MoreBytes | ((value >> shift) & MaxMidiData)));
    out.push_back(static_cast<std::uint8_t>(value & MaxMidiData));
}

// Moves a delay that a delta cannot hold on by empty text events of the largest delta each,
// leaving the rest for the next event's delta.
void CarryLongDelay(std::vector<std::uint8_t>& track, std::uint64_t& ticks) {
    for (; ticks > MaxDelta; ticks -= MaxDelta) {
        PutVariableLength(track, MaxDelta);
        track.insert(track.end(), {Status::Meta, TextEvent, 0});
        CheckTrackSize(track);
    }
}

void PutMessage(std::vector<std::uint8_t>& track, const TimedEvent& event) {
    track.push_back(event.Status);
    track.push_back(event.Data1 & MaxMidiData);
    if (!HasOneDataByte(event.Status))
        track.push_back(event.Data2 & MaxMidiData);
}

std::vector<std::uint8_t> Track(const std::vector<TimedEvent>& records, std::uint32_t tempo, int passes) {
    std::vector<std::uint8_t> track = {0, Status::Meta, TempoEvent, TempoLength};
    PutBigEndian(track, tempo, TempoLength);
    std::uint64_t pendingTicks = 0; // since the previous event written
    for (int pass = 0; pass < passes && !records.empty(); ++pass) {
        for (const TimedEvent& event : records) {
            pendingTicks += DelayTicks(event);
            CarryLongDelay(track, pendingTicks);
            if (IsRest(event) || !IsChannelMessage(event.Status))
                continue;
            PutVariableLength(track, pendingTicks);
            PutMessage(track, event);
            CheckTrackSize(track);
            pendingTicks = 0;
        }
    }
    PutVariableLength(track, pendingTicks);
    track.insert(track.end(), {Status::Meta, EndOfTrackEvent, 0});
    CheckTrackSize(track);
    return track;
}

} // namespace

std::vector<TimedMessage> PlaySchedule(const MemoryStream& stream, std::uint16_t ppqn, std::uint16_t bpm,
                                       int passes, std::int64_t* totalMs) {
    const std::vector<TimedEvent> records = Records(stream);
    std::vector<TimedMessage> schedule;
    std::int64_t now = 0;
    const int played = PlayedPasses(stream, ppqn, bpm, passes);
    for (int pass = 0; pass < played && !records.empty(); ++pass) {
        for (const TimedEvent& event : records) {
            const std::int64_t wait = WaitMs(DelayTicks(event), ppqn, bpm);
            now = wait > MaxTime - now ? MaxTime : now + wait;
            if (!IsRest(event))
                schedule.push_back({now, event.Status, event.Data1, event.Data2});
        }
    }
    if (totalMs != nullptr)
        *totalMs = now;
    return schedule;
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
    const std::vector<std::uint8_t> track = Track(Records(stream), MidiFileTempo(ppqn, bpm), passes);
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
