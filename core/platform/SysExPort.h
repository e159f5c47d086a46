#pragma once
// Where System Exclusive messages leave the program for a keyboard: a MIDI output port, or in
// tests a keyboard stand-in in the same process. What comes back is not read through here: the
// owner of the input port hands it to the transfer in progress (TransferLink::Deliver), from its
// own loop or callback, so the transfer needs no thread of its own.
#include <cstdint>
#include <span>

namespace vorelin {

class SysExPort {
public:
    virtual ~SysExPort() = default;
    // Sends one whole message, F0 to F7. False when the port did not take it.
    virtual bool SendSysEx(std::span<const std::uint8_t> message) = 0;
};

} // namespace vorelin
