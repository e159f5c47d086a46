/*
 * Decodes the track one event at a time: the delta, then a status byte or the running status, then
 * a branch by status into channel, meta or system data. Short data is copied into the event, while
 * a sysex or meta payload is stepped over and kept only as a position and a length. The running
 * status belongs to the caller, who hands the same variable to each call in track order. The
 * helpers after the reader turn time signature and tempo bytes into note values, BPM and ticks per
 * bar, and guard against a zero divisor.
 */
#include "style/TrackEvent.h"

#include "style/StyleTrackReader.h"
#include "workspace/TextFormat.h"

namespace vorelin {

namespace {

constexpr std::uint32_t MicrosecondsPerMinute = 60000000;
constexpr std::uint32_t QuartersPerWhole = 4;
constexpr std::uint8_t LargestDenominatorPower = 7; // 2^7 is the largest note value a byte holds

// count must not exceed the size of Data, TimeSignatureBytes; the callers here pass 1, 2 or 4.
bool ReadData(ByteReader& file, TrackEvent& event, std::uint8_t count) {
    event.DataCount = count;
    return file.ReadBlock(event.Data, count);
}

bool ReadPayload(ByteReader& file, TrackEvent& event) {
    // Taken before Skip moves the position, so it marks the payload's first byte.
    event.PayloadAt = file.Position();
    return file.Skip(event.Length);
}

bool ReadChannelEvent(ByteReader& file, TrackEvent& event) {
    event.Kind = EventKind::Channel;
    // The channel in the low bits is masked off first: 0xC5 counts as a program change and takes
    // one data byte.
    const std::uint8_t kind = event.Status & Status::KindMask;
    const bool oneByte = kind == Status::ProgramChange || kind == Status::ChannelPressure;
    return ReadData(file, event, oneByte ? 1 : 2);
}

bool ReadMetaEvent(ByteReader& file, TrackEvent& event) {
    event.Kind = EventKind::Meta;
    if (!file.ReadByte(event.MetaType) || !ReadVarLen(file, event.Length))
        return false;
    if (event.MetaType == MetaType::TimeSignature) // always four bytes, whatever the length says
        return ReadData(file, event, TimeSignatureBytes);
    return ReadPayload(file, event);
}

bool ReadSystemEvent(ByteReader& file, TrackEvent& event) {
    switch (event.Status) {
    case Status::Sysex:
        event.Kind = EventKind::Sysex;
        return ReadVarLen(file, event.Length) && ReadPayload(file, event);
    case Status::TimeCode:
    case Status::SongSelect:
        event.Kind = EventKind::System;
        return ReadData(file, event, 1);
    case Status::SongPosition:
        event.Kind = EventKind::System;
        return ReadData(file, event, 2);
    case Status::TuneRequest:
    case Status::TimingClock:
    case Status::Start:
    case Status::Continue:
    case Status::Stop:
    case Status::ActiveSensing:
        event.Kind = EventKind::WithoutData;
        return true;
    default:
        // Still true, because the file did not end; no data byte is consumed, so the caller has to
        // check Kind before reading on.
        event.Kind = EventKind::Unrecognised;
        return true;
    }
}

} // namespace

bool ReadTrackEvent(ByteReader& file, std::uint8_t& runningStatus, TrackEvent& event) {
    // In a reused event, MetaType, Data and PayloadAt can still hold an earlier event's values;
    // they mean something only for the kinds that set them, so Kind is tested first.
    event.DataCount = 0;
    event.Length = 0;
    std::uint8_t status = 0;
    if (!ReadVarLen(file, event.Delta) || !file.ReadByte(status))
        return false;
    // With running status 0x90 and the bytes 3C 64, the byte read here is 3C; stepping back lets
    // ReadData fetch both.
    if (status >= Status::NoteOff) // a status byte; below it, running status
        runningStatus = status;
    else
        file.StepBack(); // a running-status event: the byte is its first data byte
    event.Status = runningStatus;
    if (event.Status < Status::Sysex)
        return ReadChannelEvent(file, event);
    if (event.Status == Status::Meta)
        return ReadMetaEvent(file, event);
    return ReadSystemEvent(file, event);
}

bool HasPayload(const TrackEvent& event) {
    return event.Kind == EventKind::Sysex ||
           (event.Kind == EventKind::Meta && event.MetaType != MetaType::TimeSignature);
}

std::uint8_t TimeSigDenominator(std::uint8_t power) {
    // The range is tested before the shift because a shift by 32 or more is undefined: power 3
    // gives 8, power 8 gives 0.
    return static_cast<std::uint8_t>(power <= LargestDenominatorPower ? 1u << power : 0u);
}

std::uint32_t TempoMicroseconds(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t microseconds = 0;
    // The bytes 07 A1 20 give 500000, which is 120 BPM; beyond four bytes only the last four still
    // count.
    for (std::size_t i = 0; i < count; ++i)
        microseconds = microseconds * 256 + bytes[i];
    return microseconds;
}

std::uint32_t TempoAfter(std::uint32_t bpmBefore, const std::uint8_t* bytes, std::size_t count) {
    const std::uint32_t microseconds = TempoMicroseconds(bytes, count);
    // The division drops the fraction, unlike RoundedBpm: 700000 microseconds give 85 here and 86
    // there.
    return microseconds == 0 ? bpmBefore : MicrosecondsPerMinute / microseconds;
}

std::uint32_t RoundedBpm(std::uint32_t microseconds) {
    // Adding half the divisor rounds to the nearest; the sum fits 32 bits even for the largest
    // tempo value.
    return microseconds == 0 ? 0 : (MicrosecondsPerMinute + microseconds / 2) / microseconds;
}

std::uint32_t BarLength(std::uint16_t ppqn, std::uint8_t numerator, std::uint8_t denominator) {
    // A whole note's ticks are divided down to one beat, then multiplied: 480 ppqn in 6/8 gives
    // 1920 / 8 * 6 = 1440.
    return SafeDiv(QuartersPerWhole * ppqn, denominator) * numerator;
}

} // namespace vorelin
