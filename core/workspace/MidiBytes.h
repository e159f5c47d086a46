#pragma once
// The MIDI status bytes and controller numbers that the style reader, the converter and the
// player's streams use, in one place. The channel goes in the low four bits of a status byte.
#include <cstddef>
#include <cstdint>

namespace vorelin {

namespace Status {
// Channel messages: the high four bits; the low four are the channel.
constexpr std::uint8_t NoteOff = 0x80;
constexpr std::uint8_t NoteOn = 0x90;
constexpr std::uint8_t Aftertouch = 0xA0;
constexpr std::uint8_t Controller = 0xB0;
constexpr std::uint8_t ProgramChange = 0xC0;
constexpr std::uint8_t ChannelPressure = 0xD0;
constexpr std::uint8_t PitchWheel = 0xE0;
constexpr std::uint8_t KindMask = 0xF0;
constexpr std::uint8_t SystemKind = 0xF0; // the high four bits of every system message
// The highest status of a note message, note-on on channel 16.
constexpr std::uint8_t LastNote = 0x9F;
constexpr std::uint8_t ChannelMask = 0x0F;
// System messages, and the meta events of a MIDI file.
constexpr std::uint8_t Sysex = 0xF0;
constexpr std::uint8_t TimeCode = 0xF1;
constexpr std::uint8_t SongPosition = 0xF2;
constexpr std::uint8_t SongSelect = 0xF3;
// The system messages without data bytes.
constexpr std::uint8_t TuneRequest = 0xF6;
constexpr std::uint8_t TimingClock = 0xF8;
constexpr std::uint8_t Start = 0xFA;
constexpr std::uint8_t Continue = 0xFB;
constexpr std::uint8_t Stop = 0xFC;
constexpr std::uint8_t ActiveSensing = 0xFE;
constexpr std::uint8_t SystemReset = 0xFF; // on the wire; in a MIDI file the same byte starts a meta event
constexpr std::uint8_t Meta = 0xFF;
} // namespace Status

namespace Cc {
constexpr std::uint8_t Bank = 0;
constexpr std::uint8_t Modulation = 1;
constexpr std::uint8_t DataEntry = 6;
constexpr std::uint8_t Volume = 7;
constexpr std::uint8_t Pan = 10;
constexpr std::uint8_t Expression = 11;
constexpr std::uint8_t BankLsb = 32;
constexpr std::uint8_t DataEntryLsb = 38;
constexpr std::uint8_t Sustain = 64;
constexpr std::uint8_t Resonance = 71;
constexpr std::uint8_t Release = 72;
constexpr std::uint8_t Attack = 73;
constexpr std::uint8_t Cutoff = 74;
constexpr std::uint8_t Reverb = 91;
constexpr std::uint8_t Chorus = 93;
constexpr std::uint8_t Effect4Depth = 94;
constexpr std::uint8_t DataIncrement = 96;
constexpr std::uint8_t DataDecrement = 97;
constexpr std::uint8_t NrpnLsb = 98;
constexpr std::uint8_t NrpnMsb = 99;
constexpr std::uint8_t RpnLsb = 100;
constexpr std::uint8_t RpnMsb = 101;
constexpr std::uint8_t AllSoundOff = 120;
constexpr std::uint8_t ResetAllControllers = 121;
constexpr std::uint8_t AllNotesOff = 123;
} // namespace Cc

constexpr std::uint8_t MaxMidiData = 0x7F;
constexpr int ChannelsPerPort = 16;

constexpr bool IsNoteOn(std::uint8_t status) {
    return (status & Status::KindMask) == Status::NoteOn;
}

// The status byte of a message of kind (Status::NoteOn ...) on channel 0 to 15.
constexpr std::uint8_t OnChannel(std::uint8_t kind, int channel) {
    return static_cast<std::uint8_t>((kind & Status::KindMask) | (channel & Status::ChannelMask));
}

// The bytes of the short message that a status byte starts, status included, as an output port
// takes it; 0 for what starts none: a data byte, system exclusive, the undefined system statuses.
constexpr std::size_t ShortMessageLength(std::uint8_t status) {
    if (status < Status::NoteOff)
        return 0;
    switch (status & Status::KindMask) {
    case Status::ProgramChange:
    case Status::ChannelPressure:
        return 2;
    case Status::SystemKind:
        break;
    default:
        return 3;
    }
    switch (status) {
    case Status::TimeCode:
    case Status::SongSelect:
        return 2;
    case Status::SongPosition:
        return 3;
    case Status::TuneRequest:
    case Status::TimingClock:
    case Status::Start:
    case Status::Continue:
    case Status::Stop:
    case Status::ActiveSensing:
    case Status::SystemReset:
        return 1;
    default:
        return 0;
    }
}

} // namespace vorelin
