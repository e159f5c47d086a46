#pragma once
// The command lines of keyboard, send and receive, added to the program's parser in one place.
#include "cli/Commands.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace vorelin::cli {

class KeyboardCommands {
public:
    // Adds the three commands to app, with --help, --version and their options.
    KeyboardCommands(CLI::App& app, const char* versionText);

    // Whether the command line named one of them, once app has parsed it.
    bool Parsed() const;
    // Runs the one it named, on the system's ports.
    int Run(std::ostream& out, std::ostream& err) const;

private:
    KeyboardOptions m_keyboard;
    SendOptions m_send;
    ReceiveOptions m_receive;
    CLI::App* m_keyboardCommand = nullptr;
    CLI::App* m_sendCommand = nullptr;
    CLI::App* m_receiveCommand = nullptr;
};

} // namespace vorelin::cli
