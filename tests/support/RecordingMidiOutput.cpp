/*
 * Stands in for a MIDI device by turning each open, send, reset and close into an entry in Calls,
 * stamped with the clock's time. Open hands out handles from m_open, sends are checked against it,
 * and Close takes them out again.
 */
#include "tests/support/RecordingMidiOutput.h"

#include <algorithm>

namespace vorelin::testing {

std::string RecordingMidiOutput::DeviceName(std::int32_t device) {
    return IsDevice(device) ? Devices[static_cast<std::size_t>(device)] : std::string();
}

std::string RecordingMidiOutput::DeviceFullName(std::int32_t device) {
    return IsDevice(device) ? DeviceName(device) + " [" + std::to_string(device) + "]" : std::string();
}

bool RecordingMidiOutput::Open(std::int32_t device, MidiHandle& handle) {
    const bool ok = !FailOpen && IsDevice(device);
    handle = ok ? m_open.Add(device) : NoMidiHandle;
    // Set on each open, so a later success clears the failure that OpenFailure reports.
    m_openFailed = !ok;
    Record(MidiCall::Open, handle, device, 0, ok);
    return ok;
}

bool RecordingMidiOutput::SendShortMessage(MidiHandle handle, std::uint32_t message) {
    // Failed tries count as well, such as one on a closed handle. With SendsBeforeFailure at 2,
    // tries 0 and 1 may go and all later ones fail.
    const bool failing = SendsBeforeFailure >= 0 && m_sendsTried >= SendsBeforeFailure;
    ++m_sendsTried;
    const bool ok = !failing && IsOpen(handle);
    Record(MidiCall::Send, handle, 0, message, ok);
    // Record has just added this call, so Calls.back() gives Sent the same time.
    if (ok)
        Sent.push_back(SentMessage{Calls.back().TimeMs, MessageStatus(message), MessageData1(message),
                                   MessageData2(message)});
    return ok;
}

void RecordingMidiOutput::Reset(MidiHandle handle) {
    Record(MidiCall::Reset, handle, 0, 0, true);
}

void RecordingMidiOutput::Close(MidiHandle handle) {
    m_open.Remove(handle);
    Record(MidiCall::Close, handle, 0, 0, true);
}

int RecordingMidiOutput::Count(MidiCall kind) const {
    return static_cast<int>(std::count_if(Calls.begin(), Calls.end(),
                                          [kind](const RecordedCall& call) { return call.Kind == kind; }));
}

void RecordingMidiOutput::Record(MidiCall kind, MidiHandle handle, std::int32_t device, std::uint32_t message,
                                 bool ok) {
    Calls.push_back(RecordedCall{kind, m_clock.NowMs(), handle, device, message, ok});
}

} // namespace vorelin::testing
