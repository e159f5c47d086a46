// vorelin-cli keyboard: which keyboard is at the end of the port pair, by its model name and
// firmware version, before anything is sent to it.
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/Interrupts.h"
#include "cli/KeyboardLink.h"
#include "cli/Output.h"
#include "cli/System.h"
#include "transfer/IdentifySession.h"

namespace vorelin::cli {

int RunKeyboard(const KeyboardOptions& options, const KeyboardAccess& access, std::ostream& out,
                std::ostream& err) {
    // Owns the ports and the connection the session uses, so it is declared first and destroyed
    // last.
    OpenKeyboard keyboard;
    if (!OpenKeyboardPorts(options.Port, access, "keyboard", keyboard, err))
        return ExitFailed;
    // From here a Ctrl-C sets InterruptSignal, which RunKeyboardSession polls, so the session is
    // cancelled on the keyboard before the ports close.
    CatchInterrupts();
    std::unique_ptr<Clock> steady;
    IdentifySession session;
    const SessionRun run = RunKeyboardSession(session, *keyboard.Connection, ClockOf(access, steady));
    // Comes before the result check, so a cancelled run ends with the signal's status, 128 + 2 =
    // 130 for SIGINT, and prints no failure.
    if (run.Interrupt != 0)
        return InterruptedStatus(run.Interrupt);
    if (session.Result() != SessionResult::Succeeded) {
        err << ProgramName << " keyboard: " << keyboard.Name << ": " << TerminalLine(session.Failure())
            << '\n';
        return ExitFailed;
    }
    const KeyboardIdentity& identity = session.Identity();
    if (options.Json) {
        PrintJsonLine(out, {{"port", keyboard.Name},
                            {"model", identity.ModelName},
                            {"firmware", TextOrNull(identity.FirmwareVersion())}});
        return ExitOk;
    }
    out << keyboard.Name << ": " << identity.ModelName;
    // Without a firmware version the line stops at port and model; the JSON object keeps its
    // firmware key either way.
    if (!identity.Firmware.empty())
        out << ", firmware " << identity.FirmwareVersion();
    out << '\n';
    return ExitOk;
}

} // namespace vorelin::cli
