#pragma once
// One event of the style track as the file holds it. The track reader reads every event with it,
// and the event listing reads the same bytes again when a row is asked for, so both always see
// the same events.
#include "style/ByteReader.h"
#include "workspace/MidiBytes.h"

#include <cstddef>
#include <cstdint>

namespace vorelin {

namespace MetaType {
constexpr std::uint8_t FirstText = 0x01;
constexpr std::uint8_t Copyright = 0x02;
constexpr std::uint8_t Marker = 0x06;
constexpr std::uint8_t LastText = 0x07;
constexpr std::uint8_t EndOfTrack = 0x2F;
constexpr std::uint8_t Tempo = 0x51;
constexpr std::uint8_t TimeSignature = 0x58;
constexpr std::uint8_t Proprietary = 0x7F;
} // namespace MetaType

constexpr std::size_t TimeSignatureBytes = 4;

enum class EventKind : std::uint8_t {
    Channel,      // 0x80 to 0xEF: Data holds its one or two data bytes
    Sysex,        // 0xF0: the payload holds its bytes
    System,       // 0xF1 to 0xF3: Data holds its data bytes
    WithoutData,  // 0xF6, 0xF8, 0xFA, 0xFB, 0xFC, 0xFE
    Meta,         // 0xFF: a time signature in Data, any other type in the payload
    Unrecognised, // 0xF4, 0xF5, 0xF7, 0xF9, 0xFD: reading cannot step over it
};

struct TrackEvent {
    std::uint32_t Delta = 0;
    std::uint8_t Status = 0; // the event's own status byte or the running status
    EventKind Kind = EventKind::Channel;
    std::uint8_t MetaType = 0;
    std::uint8_t DataCount = 0;
    std::uint8_t Data[TimeSignatureBytes] = {};
    std::uint32_t Length = 0;  // sysex and meta: the length the file gives
    std::size_t PayloadAt = 0; // sysex and meta other than the time signature: where the Length bytes start
};

// Reads one variable-length quantity; false when the file ends inside it. The value keeps the
// low 32 bits however many bytes it has.
inline bool ReadVarLen(ByteReader& file, std::uint32_t& value) {
    value = 0;
    std::uint8_t byte = 0;
    do {
        if (!file.ReadByte(byte))
            return false;
        value = (value << 7) | (byte & 0x7Fu);
    } while (byte & 0x80);
    return true;
}

// Reads one event from the file's position, which it leaves behind the event. The running status
// becomes the event's status byte when it has one. False when the file ends inside the event;
// the position is then where the failed read left it.
bool ReadTrackEvent(ByteReader& file, std::uint8_t& runningStatus, TrackEvent& event);

// Whether the event's data is a payload of Length bytes rather than Data.
bool HasPayload(const TrackEvent& event);

// The note value of a time signature's denominator power; 256 and up do not fit and give 0.
std::uint8_t TimeSigDenominator(std::uint8_t power);

// A tempo's data bytes as one big-endian number of microseconds per quarter, in 32 bits.
std::uint32_t TempoMicroseconds(const std::uint8_t* bytes, std::size_t count);

// The tempo in force after a tempo event: an empty or zero tempo cannot be divided by and keeps
// the one before.
std::uint32_t TempoAfter(std::uint32_t bpmBefore, const std::uint8_t* bytes, std::size_t count);

// A tempo of microseconds per quarter in BPM, to the nearest (a half up); 0 for 0.
std::uint32_t RoundedBpm(std::uint32_t microseconds);

// Ticks per bar of a time signature at ppqn ticks per quarter, 0 where a divisor is 0.
std::uint32_t BarLength(std::uint16_t ppqn, std::uint8_t numerator, std::uint8_t denominator);

} // namespace vorelin
