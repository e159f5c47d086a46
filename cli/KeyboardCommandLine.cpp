/*
 * Registers three subcommands on a CLI11 parser and later starts the one that was named. The
 * constructor binds the options to fields of this object, the parser fills those fields as it
 * reads the command line, and Run passes the filled struct to the command's function. The order is
 * therefore construct, parse, ask Parsed, then Run. The object has to stay where it is until the
 * parser has run, since the parser holds references to its fields.
 */
#include "cli/KeyboardCommandLine.h"

#include "cli/KeyboardLink.h"
#include "transfer/UserRhythms.h"

#include <string>

namespace vorelin::cli {

namespace {

constexpr const char* PortHelp =
    "the keyboard's pair of ports: an output's number as ports lists it (with the "
    "input of the same name), or a part of the name that both have (default: the "
    "first output with an input of the same name)";
constexpr const char* KeyboardFooter =
    "Exit status: 0 when the keyboard did what was asked; 1 when a file or slot was refused (nothing is\n"
    "sent then), the ports could not be opened, the keyboard refused or stopped answering, or a file\n"
    "could not be written; 2 for a wrong command line; 130 when Ctrl-C stopped it (the session on the\n"
    "keyboard is ended first).";

void AddPortOption(CLI::App& command, std::string& port) {
    command.add_option("--port", port, PortHelp);
}

// Sets no range for the parser, so a number outside the user rhythms gets past the command line
// and ends with the footer's status 1 for a refused slot, not with 2.
void AddSlotOption(CLI::App& command, int& slot) {
    // Checked by the core (CheckUserRhythm), which says why a slot is refused.
    command
        .add_option("--slot", slot,
                    "the user rhythm, " + std::to_string(FirstUserRhythm) + " to " +
                        std::to_string(LastUserRhythm))
        ->required();
}

// json is bound by reference and written during the parse, so it has to outlive this call; the
// constructor passes a field of each options struct.
CLI::App* AddKeyboardCommand(CLI::App& app, const char* name, const char* description,
                             const char* versionText, bool& json) {
    CLI::App* command = app.add_subcommand(name, description);
    command->set_version_flag("--version", versionText);
    command->footer(KeyboardFooter);
    command->add_flag("--json", json, "print one JSON object instead of text");
    return command;
}

} // namespace

KeyboardCommands::KeyboardCommands(CLI::App& app, const char* versionText) {
    m_keyboardCommand = AddKeyboardCommand(
        app, "keyboard", "say which keyboard is at the end of the port: its model name and firmware version",
        versionText, m_keyboard.Json);
    AddPortOption(*m_keyboardCommand, m_keyboard.Port);

    m_sendCommand = AddKeyboardCommand(app, "send",
                                       "send an AC7 file of 12 elements to a user rhythm of the keyboard; a "
                                       "style or CKF file is converted on "
                                       "the way as convert --format ac7 converts it",
                                       versionText, m_send.Json);
    // A name without dashes makes this a positional argument.
    m_sendCommand->add_option("FILE", m_send.File, "the AC7, style or CKF file to send")->required();
    AddSlotOption(*m_sendCommand, m_send.Slot);
    AddPortOption(*m_sendCommand, m_send.Port);
    m_sendCommand->add_flag("--verify", m_send.Verify,
                            "read the user rhythm back and compare it byte for byte");
    m_sendCommand->add_option("--log", m_send.Log, "write every message sent and received to this .syx file");

    m_receiveCommand =
        AddKeyboardCommand(app, "receive", "read a user rhythm of the keyboard back into an AC7 file",
                           versionText, m_receive.Json);
    AddSlotOption(*m_receiveCommand, m_receive.Slot);
    m_receiveCommand->add_option("-o,--output", m_receive.Output, "the AC7 file to write")->required();
    AddPortOption(*m_receiveCommand, m_receive.Port);
    m_receiveCommand->add_flag("--force", m_receive.Force, "replace the file if it exists");
    m_receiveCommand->add_option("--log", m_receive.Log,
                                 "write every message sent and received to this .syx file");
}

bool KeyboardCommands::Parsed() const {
    return m_keyboardCommand->parsed() || m_sendCommand->parsed() || m_receiveCommand->parsed();
}

// Call it only when Parsed is true: receive is the fall-through case and is not checked, so it
// would run even if no command had been named.
int KeyboardCommands::Run(std::ostream& out, std::ostream& err) const {
    // Left at its defaults, with no MakePorts and no Time, which OpenKeyboardPorts and ClockOf
    // answer with the system's ports and the steady clock.
    const KeyboardAccess system;
    if (m_keyboardCommand->parsed())
        return RunKeyboard(m_keyboard, system, out, err);
    if (m_sendCommand->parsed())
        return RunSend(m_send, system, out, err);
    return RunReceive(m_receive, system, out, err);
}

} // namespace vorelin::cli
