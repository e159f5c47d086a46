// vorelin-cli play: a style channel, a CKF part or a whole CKF section on a MIDI output, played by
// the window's own commands; Ctrl-C stops it as closing the window would.
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/Interrupts.h"
#include "cli/Output.h"
#include "cli/PlayHost.h"
#include "cli/System.h"
#include "midi/AudioPlugins.h"
#include "midi/SystemMidiOutput.h"
#include "platform/SteadyClock.h"

#include <memory>

namespace vorelin::cli {

namespace {

constexpr const char* CommandName = "play";

void PrintMessages(std::ostream& out, const std::vector<std::string>& messages) {
    for (const auto& message : messages)
        out << "message: " << TerminalLine(Utf8(message)) << '\n';
}

} // namespace

int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    LoadedFile loaded;
    const int status = LoadSelection(CommandName, options.Given, loaded, err);
    if (status != ExitOk)
        return status;
    Workspace& ws = *loaded.Ws;
    PrintMessages(out, loaded.Log.Messages);
    const std::unique_ptr<MidiOutput> midi = MakeSystemMidiOutput();
    std::string why;
    if (!ChoosePort(*midi, options.Port, ws.OutputDevice, why)) {
        // A device missing from the list may be one whose library is not installed.
        for (const std::string& reason : UnavailableAudioPlugins())
            why += "; " + reason;
        return UsageError(err, CommandName, "--port: " + why);
    }
    for (const std::string& warning : SoundFontWarnings(*midi, ws.OutputDevice))
        out << "warning: " << warning << '\n';
    ws.Repeat = options.Repeat;
    SelectInWindow(ws, loaded.Chosen);
    out << "playing " << TerminalText(SelectionText(ws, loaded.Chosen)) << " of " << options.Given.File
        << " on device " << ws.OutputDevice << ": " << midi->DeviceFullName(ws.OutputDevice)
        << (options.Repeat ? ", repeating until Ctrl-C" : "") << std::endl;

    CatchInterrupts();
    PlayHost host(ws, InterruptSignal, out, err);
    InterruptibleOpen output(*midi, InterruptSignal);
    SteadyClock clock;
    PlayInWindow(loaded, host, output, clock, loaded.Chosen);
    if (host.MessageShown())
        return ExitFailed;
    return host.Interrupt() != 0 ? InterruptedStatus(host.Interrupt()) : ExitOk;
}

} // namespace vorelin::cli
