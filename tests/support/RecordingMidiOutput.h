#pragma once
// A MIDI output for tests: it sends nothing anywhere and keeps every call with the time of the
// clock it is given, and it can be told to fail opening or sending.
#include "platform/Clock.h"
#include "platform/MidiOutput.h"
#include "platform/OpenHandles.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorelin::testing {

enum class MidiCall { Open, Send, Reset, Close };

// One call of the output, in the order they came.
struct RecordedCall {
    MidiCall Kind = MidiCall::Open;
    std::int64_t TimeMs = 0;
    MidiHandle Handle = NoMidiHandle; // the handle given; for Open the handle it gave back
    std::int32_t Device = 0;          // Open only
    std::uint32_t Message = 0;        // Send only
    bool Succeeded = true;            // false for an Open or a Send that failed
};

// A message that was sent, for comparing with a table of expected messages.
struct SentMessage {
    std::int64_t TimeMs = 0;
    std::uint8_t Status = 0;
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0;

    bool operator==(const SentMessage&) const = default;
};

class RecordingMidiOutput : public MidiOutput {
public:
    explicit RecordingMidiOutput(Clock& clock, std::vector<std::string> devices = {"Test Synth"})
        : Devices(std::move(devices)), m_clock(clock) {}

    int DeviceCount() override { return static_cast<int>(Devices.size()); }
    std::string DeviceName(std::int32_t device) override;
    // The name with its number: "Test Synth [0]".
    std::string DeviceFullName(std::int32_t device) override;
    // Fails when FailOpen is set or the device is not in Devices; each open gives a new handle.
    bool Open(std::int32_t device, MidiHandle& handle) override;
    // FailureReason after an open that failed, else empty.
    std::string OpenFailure() const override { return m_openFailed ? FailureReason : std::string(); }
    // Fails for a handle that is not open, and once SendsBeforeFailure sends have been tried.
    bool SendShortMessage(MidiHandle handle, std::uint32_t message) override;
    void Reset(MidiHandle handle) override;
    void Close(MidiHandle handle) override;
    void OverrideTone(const ToneOverride& tone) override { Tone = tone; }

    bool IsOpen(MidiHandle handle) const { return m_open.IsOpen(handle); }
    int Count(MidiCall kind) const;

    // What a test sets.
    std::vector<std::string> Devices;
    bool FailOpen = false;
    ToneOverride Tone;           // the last OverrideTone
    std::string FailureReason;   // what a failed open says of itself
    int SendsBeforeFailure = -1; // -1: every send goes; n: the first n sends go, all later fail

    // What the output saw.
    std::vector<RecordedCall> Calls; // every call, failed ones included
    std::vector<SentMessage> Sent;   // the messages that were sent

private:
    bool IsDevice(std::int32_t device) const {
        return device >= 0 && static_cast<std::size_t>(device) < Devices.size();
    }
    void Record(MidiCall kind, MidiHandle handle, std::int32_t device, std::uint32_t message, bool ok);

    Clock& m_clock;
    OpenHandles<std::int32_t> m_open; // the device each handle opened
    int m_sendsTried = 0;
    bool m_openFailed = false;
};

} // namespace vorelin::testing
