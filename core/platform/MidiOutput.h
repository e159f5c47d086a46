#pragma once
// The MIDI output service: the list of output ports that the port list shows, and the four
// operations of the player. The backends (RtMidi, the built-in synthesizer) and the tests'
// recorder implement it. Everything is called on the user-interface thread.
#include "workspace/MidiHandle.h"

#include <cstdint>
#include <string>

namespace vorelin {

// A short message in one word: the status byte in bits 0 to 7, the first data byte in bits 8 to
// 15, the second in bits 16 to 23, and 0 above.
constexpr std::uint32_t ShortMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    return static_cast<std::uint32_t>(status) | static_cast<std::uint32_t>(data1) << 8 |
           static_cast<std::uint32_t>(data2) << 16;
}
constexpr std::uint8_t MessageStatus(std::uint32_t message) {
    return static_cast<std::uint8_t>(message);
}
constexpr std::uint8_t MessageData1(std::uint32_t message) {
    return static_cast<std::uint8_t>(message >> 8);
}
constexpr std::uint8_t MessageData2(std::uint32_t message) {
    return static_cast<std::uint8_t>(message >> 16);
}

// The tone a synthesizer of General MIDI tones plays on one channel in place of the program
// changes that reach it there: the one an AC7 conversion stands in for a style keyboard's own
// voice, so that what is heard is what the keyboard will play. Channel -1: none.
struct ToneOverride {
    int Channel = -1;
    std::uint8_t Program = 0;

    bool operator==(const ToneOverride&) const = default;
    // The message as such a synthesizer takes it.
    constexpr std::uint32_t Applied(std::uint32_t message) const {
        constexpr std::uint8_t ProgramChangeStatus = 0xC0;
        return Channel >= 0 && MessageStatus(message) == (ProgramChangeStatus | Channel)
                   ? ShortMessage(MessageStatus(message), Program, 0)
                   : message;
    }
    constexpr std::uint32_t SetupMessage() const {
        constexpr std::uint8_t ProgramChangeStatus = 0xC0;
        return ShortMessage(static_cast<std::uint8_t>(ProgramChangeStatus | Channel), Program, 0);
    }
};

class MidiOutput {
public:
    virtual ~MidiOutput() = default;

    // The output ports are numbered 0 to DeviceCount() - 1, in an order that holds for the run
    // (midiOutGetNumDevs); 0 where the machine has no MIDI system.
    virtual int DeviceCount() = 0;
    // Names are UTF-8, as the MIDI systems give them. They go straight to a widget or a terminal
    // and the core never keeps them, so they are not turned into the core's Windows-1252 texts
    // (that would lose every character outside it). Both are empty for a number outside the list
    // and for a device whose name cannot be had, never another device's name.
    // The short name the port list shows: the product name (midiOutGetDevCapsW's name field).
    virtual std::string DeviceName(std::int32_t device) = 0;
    // The whole name, unique among the devices, for a hint or a listing: with the backend's
    // client and port numbers where it has them.
    virtual std::string DeviceFullName(std::int32_t device) = 0;

    // Opens device (the workspace's OutputDevice) (midiOutOpen). True when it is open, with its
    // handle in handle; false when it cannot be opened, a number outside the list included, with
    // NoMidiHandle in handle. The player then shows "ERROR OPENNING".
    virtual bool Open(std::int32_t device, MidiHandle& handle) = 0;
    // Why the last Open failed, in the backend's words (UTF-8), shown beside "ERROR OPENNING";
    // empty after one that succeeded, and where the backend cannot tell.
    virtual std::string OpenFailure() const { return {}; }
    // Sends one short message, made by ShortMessage (midiOutShortMsg). False when it could not be
    // sent, and always for a handle that is not open. The player then shows "ERROR PLAYING".
    virtual bool SendShortMessage(MidiHandle handle, std::uint32_t message) = 0;
    // Turns off every note sounding on the output (midiOutReset); nothing for a handle not open.
    virtual void Reset(MidiHandle handle) = 0;
    // Releases the output (midiOutClose). Closing a handle that is not open, NoMidiHandle
    // included, does nothing.
    virtual void Close(MidiHandle handle) = 0;
    // The tone the next plays sound on a channel, for an output that plays General MIDI tones
    // itself (the built-in synthesizer): it sets it at each open and plays it for every program
    // change on that channel. A port sends every message as it is and takes no notice.
    virtual void OverrideTone(const ToneOverride& tone) { static_cast<void>(tone); }
};

} // namespace vorelin
