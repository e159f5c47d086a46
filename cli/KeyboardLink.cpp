/*
 * Chooses and opens a pair of MIDI ports, then drives one transfer session over them in a polling
 * loop. OpenKeyboardPorts fills an OpenKeyboard, whose connection RunKeyboardSession wraps in a
 * LoggedPort. Bytes that arrive go to the log and to the TransferLink; when there are none, the
 * link is ticked instead. An interrupt cancels the session, but the loop goes on until the link is
 * done, and the collected log can then be written to a file.
 */
#include "cli/KeyboardLink.h"

#include "cli/CliSupport.h"
#include "cli/Interrupts.h"
#include "cli/Output.h"
#include "cli/System.h"
#include "midi/AudioPlugins.h"
#include "midi/SystemMidiOutput.h"
#include "platform/FileIo.h"
#include "platform/SteadyClock.h"
#include "transfer/SysExFramer.h"
#include "transfer/TransferLink.h"

#include <algorithm>

namespace vorelin::cli {

namespace {

// The longest the loop sleeps before it looks at the input again: a keyboard's answer waits no
// longer than this for the session to see it.
constexpr std::int64_t PollMs = 1;

// The port to the keyboard, with every message that goes out kept for the log.
class LoggedPort : public SysExPort {
public:
    LoggedPort(SysExPort& port, std::vector<std::uint8_t>& log) : m_port(port), m_log(log) {}
    // Logged before it is sent, so a message the port refuses is in the log too.
    bool SendSysEx(std::span<const std::uint8_t> message) override {
        m_log.insert(m_log.end(), message.begin(), message.end());
        return m_port.SendSysEx(message);
    }

private:
    SysExPort& m_port;
    std::vector<std::uint8_t>& m_log;
};

} // namespace

bool OpenKeyboardPorts(const std::string& given, const KeyboardAccess& access, const std::string& command,
                       OpenKeyboard& keyboard, std::ostream& err) {
    keyboard.Ports = access.MakePorts ? access.MakePorts() : MakeSystemKeyboardPorts();
    const std::string prefix = std::string(ProgramName) + " " + command + ": ";
    if (!access.MakePorts) {
        // What is missing leaves its ports out; the rest are there all the same.
        for (const std::string& reason : UnavailableAudioPlugins())
            err << prefix << reason << '\n';
    }
    // Kept in a variable because choice.Output is an index into this list.
    const std::vector<MidiPortName> outputs = keyboard.Ports->Outputs();
    const KeyboardPortChoice choice = ChooseKeyboardPorts(outputs, keyboard.Ports->Inputs(), given);
    if (!choice.Ok()) {
        err << prefix << choice.Failure << " See " << ProgramName << " ports.\n";
        return false;
    }
    keyboard.Name = outputs[choice.Output].Name;
    std::string why;
    keyboard.Connection = keyboard.Ports->Open(choice.Output, choice.Input, why);
    if (keyboard.Connection == nullptr) {
        err << prefix << keyboard.Name << ": " << KeyboardOpenFailure(why) << '\n';
        return false;
    }
    return true;
}

SessionRun RunKeyboardSession(TransferSession& session, KeyboardConnection& connection, Clock& clock,
                              const std::function<void()>& progress) {
    SessionRun run;
    LoggedPort port(connection, run.Log);
    TransferLink link(session, port, clock);
    SysExFramer framer; // the log's copy of what came, whole
    const std::int64_t start = clock.NowMs();
    bool cancelled = false;
    link.Start();
    std::vector<std::uint8_t> bytes;
    while (!link.Done()) {
        // InterruptSignal is not reset here, so cancelled keeps Cancel to one call; the loop then
        // goes on serving the link until it is done.
        if (!cancelled && InterruptSignal.load() != 0) {
            run.Interrupt = InterruptSignal.load();
            cancelled = true;
            link.Cancel();
            continue;
        }
        bytes.clear();
        connection.Receive(bytes);
        if (!bytes.empty()) {
            std::vector<std::vector<std::uint8_t>> messages;
            framer.Feed(bytes, messages);
            // Logged ahead of Deliver, because whatever the session sends in reply is appended
            // through LoggedPort and has to come after the message that led to it.
            for (const auto& message : messages)
                run.Log.insert(run.Log.end(), message.begin(), message.end());
            link.Deliver(bytes);
            if (progress)
                progress();
            continue;
        }
        link.Tick();
        if (link.Done())
            break;
        // With the next deadline 40 ms off this sleeps min(40, 1) = 1 ms; a deadline already due
        // gives 0 or less, and the loop goes round at once.
        const std::int64_t wait = std::min(link.NextTimeMs() - clock.NowMs(), PollMs);
        if (wait > 0)
            clock.Sleep(wait);
    }
    run.ElapsedMs = clock.NowMs() - start;
    return run;
}

Clock& ClockOf(const KeyboardAccess& access, std::unique_ptr<Clock>& fallback) {
    if (access.Time != nullptr)
        return *access.Time;
    // The caller's pointer owns the new clock, so the returned reference is good only as long as
    // fallback keeps it.
    fallback = std::make_unique<SteadyClock>();
    return *fallback;
}

bool ShowsProgress(const KeyboardAccess& access) {
    return access.ProgressGiven ? access.Progress : IsTerminal(stderr);
}

bool WriteSysExLog(const std::string& path, const std::vector<std::uint8_t>& log, std::ostream& err) {
    try {
        WriteFileAtomically(path, log);
        return true;
    } catch (const FileError& error) {
        ReportFileError(err, error.Path(), error.Reason());
        return false;
    }
}

} // namespace vorelin::cli
