#pragma once
// The MIDI status bytes and controller numbers the player's streams are made of. The channel goes
// in the low four bits of a status byte.
#include <cstdint>

namespace vorelin {

namespace Status {
inline constexpr std::uint8_t NoteOff = 0x80;
inline constexpr std::uint8_t NoteOn = 0x90;
inline constexpr std::uint8_t Controller = 0xB0;
inline constexpr std::uint8_t ProgramChange = 0xC0;
// The highest status of a note message, note-on on channel 16.
inline constexpr std::uint8_t LastNote = 0x9F;
inline constexpr std::uint8_t KindMask = 0xF0;
inline constexpr std::uint8_t ChannelMask = 0x0F;
} // namespace Status

namespace Cc {
inline constexpr std::uint8_t Volume = 7;
inline constexpr std::uint8_t Pan = 10;
inline constexpr std::uint8_t Reverb = 91;
inline constexpr std::uint8_t Chorus = 93;
} // namespace Cc

constexpr bool IsNoteOn(std::uint8_t status) {
    return (status & Status::KindMask) == Status::NoteOn;
}

// The status byte of a message of kind (Status::NoteOn ...) on channel 0 to 15.
constexpr std::uint8_t OnChannel(std::uint8_t kind, int channel) {
    return static_cast<std::uint8_t>((kind & Status::KindMask) | (channel & Status::ChannelMask));
}

} // namespace vorelin
