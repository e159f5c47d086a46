#pragma once
// What the window does around a play, done by the CLI: the messages, the count lines of PlayLog as
// each pass ends, Ctrl-C as closing the window, and the port list's choice.
#include "platform/MidiOutput.h"
#include "platform/UiServices.h"
#include "workspace/Workspace.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace vorelin::cli {

// The host of one play. ProcessMessages, which the player calls in every turn of its waits, ends
// the play as closing the window would (StopPlaying) once interrupt is non-zero: the event waited
// for is still sent, the notes are turned off and the port is closed. Messages go to err as they
// come, but for "ERROR OPENNING" after an interrupt: the play ends as the signal asked. PlayLog's
// lines added since the host was made go to out as soon as the core says so.
class PlayHost : public UiServices {
public:
    PlayHost(Workspace& ws, const std::atomic<int>& interrupt, std::ostream& out, std::ostream& err);

    void ShowMessage(const std::string& text) override;
    // The message, then the reason on a line of its own.
    void ShowFailure(const std::string& text, const std::string& reason) override;
    void ProcessMessages() override;
    void ViewChanged(View view) override;

    // Whether a message ("ERROR OPENNING", "ERROR PLAYING") was shown: the play failed.
    bool MessageShown() const { return m_messageShown; }
    // The signal that ended the play, 0 for none.
    int Interrupt() const { return m_interrupt.load(); }

private:
    Workspace& m_ws;
    const std::atomic<int>& m_interrupt;
    std::ostream& m_out;
    std::ostream& m_err;
    std::size_t m_memo2Shown;
    bool m_messageShown = false;
};

// The play's MIDI output, as the CLI hands it to the player: an interrupt while a port opens ends
// the program at once (nothing is playing yet), however long the open would still take; after an
// interrupt no port is opened, and the host does not show the open that then fails.
class InterruptibleOpen : public MidiOutput {
public:
    InterruptibleOpen(MidiOutput& output, const std::atomic<int>& interrupt)
        : m_output(output), m_interrupt(interrupt) {}

    int DeviceCount() override { return m_output.DeviceCount(); }
    std::string DeviceName(std::int32_t device) override { return m_output.DeviceName(device); }
    std::string DeviceFullName(std::int32_t device) override { return m_output.DeviceFullName(device); }
    bool Open(std::int32_t device, MidiHandle& handle) override;
    std::string OpenFailure() const override { return m_output.OpenFailure(); }
    void OverrideTone(const ToneOverride& tone) override { m_output.OverrideTone(tone); }
    bool SendShortMessage(MidiHandle handle, std::uint32_t message) override {
        return m_output.SendShortMessage(handle, message);
    }
    void Reset(MidiHandle handle) override { m_output.Reset(handle); }
    void Close(MidiHandle handle) override { m_output.Close(handle); }

private:
    MidiOutput& m_output;
    const std::atomic<int>& m_interrupt;
};

// The device that --port names in the program's list: a device number; or a name, which is the
// device whose name or full name it is (in any case), else the one device whose full name holds it
// (in any case). False, with the reason in error, for a number outside the list and for a name
// that no device or more than one device has.
bool ChoosePort(MidiOutput& midi, const std::string& port, std::int32_t& device, std::string& error);

} // namespace vorelin::cli
