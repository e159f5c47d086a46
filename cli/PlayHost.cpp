/*
 * Stands between the player and the terminal for one play, and picks the MIDI device that a --port
 * text means. While the player waits it calls back into the host, which stops the play once the
 * interrupt flag is non-zero, sends messages to err and copies new log lines to out. The wrapper
 * around the port's open reads the same flag, so an open refused because of an interrupt is kept
 * apart from one that failed. The choice of device comes first, since the play needs its number.
 */
#include "cli/PlayHost.h"

#include "cli/CliSupport.h"
#include "cli/Interrupts.h"
#include "cli/Output.h"
#include "playback/Player.h"
#include "workspace/Texts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace vorelin::cli {

namespace {

// Digits only, so "-1" and "+3" count as names. The character is taken as unsigned because
// std::isdigit is undefined for negative values, which the bytes of a UTF-8 name can be.
bool IsNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string DeviceText(MidiOutput& midi, std::int32_t device) {
    return std::to_string(device) + " (" + midi.DeviceFullName(device) + ")";
}

// The devices whose names match: all those it names exactly if any, else all whose full name holds it.
std::vector<std::int32_t> DevicesNamed(MidiOutput& midi, const std::string& port) {
    const std::string wanted = Lower(port);
    std::vector<std::int32_t> exact;
    std::vector<std::int32_t> partial;
    for (std::int32_t device = 0; device < midi.DeviceCount(); ++device) {
        const std::string full = Lower(midi.DeviceFullName(device));
        if (wanted == full || wanted == Lower(midi.DeviceName(device)))
            exact.push_back(device);
        else if (full.find(wanted) != std::string::npos)
            partial.push_back(device);
    }
    // With devices "Synth" and "Synth 2", the text "synth" gives the first alone; without this
    // preference it would be ambiguous.
    return exact.empty() ? partial : exact;
}

} // namespace

PlayHost::PlayHost(Workspace& ws, const std::atomic<int>& interrupt, std::ostream& out, std::ostream& err)
    : m_ws(ws), m_interrupt(interrupt), m_out(out), m_err(err), m_memo2Shown(ws.PlayLog.size()) {}

void PlayHost::ShowMessage(const std::string& text) {
    // Leaving m_messageShown false matters too: RunPlay then returns the interrupt's status and
    // not ExitFailed.
    if (text == Texts::ErrorOpening && m_interrupt != 0)
        return;
    m_messageShown = true;
    m_err << ProgramName << ": " << TerminalLine(Utf8(text)) << std::endl;
}

void PlayHost::ShowFailure(const std::string& text, const std::string& reason) {
    // ShowMessage makes the same test, but without this one the reason would still be printed, on
    // its own.
    if (text == Texts::ErrorOpening && m_interrupt != 0)
        return;
    ShowMessage(text);
    if (!reason.empty())
        m_err << ProgramName << ": " << OneLine(reason) << std::endl;
}

// The flag is not cleared here, so each later call asks for the stop again.
void PlayHost::ProcessMessages() {
    if (m_interrupt != 0)
        StopPlaying(m_ws);
}

void PlayHost::ViewChanged(View view) {
    if (view != View::PlayLog)
        return;
    for (; m_memo2Shown < m_ws.PlayLog.size(); ++m_memo2Shown)
        m_out << Utf8(m_ws.PlayLog[m_memo2Shown]) << '\n';
    m_out.flush();
}

// The flag is up before the interrupt is looked at: a signal that comes after the look finds it up.
bool InterruptibleOpen::Open(std::int32_t device, MidiHandle& handle) {
    // Set first, so that an open refused for an interrupt leaves no old handle with the caller.
    handle = NoMidiHandle;
    InterruptEndsAtOnce = true;
    const bool opened = m_interrupt == 0 && m_output.Open(device, handle);
    // From here on an interrupt goes through ProcessMessages again, which lets the notes end
    // properly.
    InterruptEndsAtOnce = false;
    return opened;
}

bool ChoosePort(MidiOutput& midi, const std::string& port, std::int32_t& device, std::string& error) {
    const int count = midi.DeviceCount();
    const std::string seeList = " (see vorelin-cli ports)";
    if (IsNumber(port)) {
        // std::from_chars leaves the value alone when the digits overflow an int, so -1 stays and
        // the text is refused as no device.
        int number = -1;
        std::from_chars(port.data(), port.data() + port.size(), number);
        if (number < 0 || number >= count) {
            error = "no device " + port + ": the list has " + std::to_string(count) +
                    (count == 1 ? " device" : " devices") + seeList;
            return false;
        }
        device = number;
        return true;
    }
    // An empty text is found in every name, so a search for it would match all devices and, with
    // just one present, choose it.
    const std::vector<std::int32_t> named =
        port.empty() ? std::vector<std::int32_t>{} : DevicesNamed(midi, port);
    if (named.size() == 1) {
        device = named.front();
        return true;
    }
    if (named.empty()) {
        error = "no device is named '" + port + "'" + seeList;
        return false;
    }
    error = "'" + port + "' names " + std::to_string(named.size()) + " devices:";
    for (std::size_t i = 0; i < named.size(); ++i)
        error += (i == 0 ? " " : ", ") + DeviceText(midi, named[i]);
    return false;
}

} // namespace vorelin::cli
