#pragma once
// What keyboard, send and receive share: choosing and opening the keyboard's pair of ports, and
// running one transfer session on them to its end, with Ctrl-C ending the session on the keyboard
// before the ports close. The ports and the clock come in through KeyboardAccess, so the tests run
// the commands against a keyboard stand-in in the same process, on a clock they move.
#include "platform/Clock.h"
#include "platform/KeyboardPorts.h"
#include "transfer/TransferSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vorelin::cli {

struct KeyboardAccess {
    // The system's ports by default (MakeSystemKeyboardPorts).
    std::function<std::unique_ptr<KeyboardPorts>()> MakePorts;
    // The steady clock by default; a clock whose Sleep moves it at once makes a time-out instant.
    Clock* Time = nullptr;
    // Whether the progress bar is drawn: by default, when standard error is a terminal.
    bool Progress = false;
    bool ProgressGiven = false;
};

// The pair a command talks to, open.
struct OpenKeyboard {
    std::unique_ptr<KeyboardPorts> Ports; // holds what the connection was opened from
    std::unique_ptr<KeyboardConnection> Connection;
    std::string Name; // the output's name, for the messages
};

// Opens the pair --port names; false, after saying why on err (prefixed with command), when there is
// none or it cannot be opened.
bool OpenKeyboardPorts(const std::string& given, const KeyboardAccess& access, const std::string& command,
                       OpenKeyboard& keyboard, std::ostream& err);

struct SessionRun {
    int Interrupt = 0;             // the signal that cancelled it, 0 when none did
    std::vector<std::uint8_t> Log; // every message sent and received, F0 to F7, in order
    std::int64_t ElapsedMs = 0;
};

// Runs session on the keyboard to its end (Done); progress is called after every message
// received. Ctrl-C cancels the session, which then ends as it must on the keyboard.
SessionRun RunKeyboardSession(TransferSession& session, KeyboardConnection& connection, Clock& clock,
                              const std::function<void()>& progress = {});

// The clock of access, or the steady clock kept in fallback.
Clock& ClockOf(const KeyboardAccess& access, std::unique_ptr<Clock>& fallback);
bool ShowsProgress(const KeyboardAccess& access);

// Writes the log to path (--log), replacing what was there; false, after saying why, when it fails.
bool WriteSysExLog(const std::string& path, const std::vector<std::uint8_t>& log, std::ostream& err);

} // namespace vorelin::cli
