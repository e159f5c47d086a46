// vorelin-cli send and receive: an AC7 file into a user rhythm of the keyboard, converted on the
// way when it is a style or a CKF file, and a user rhythm back into a file. Everything the core
// refuses is refused before anything is sent, in the core's words (CheckUpload, CheckUserRhythm).
#include "ac7/Ac7Reader.h"
#include "cli/Ac7Cli.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/ConvertBatch.h"
#include "cli/Interrupts.h"
#include "cli/KeyboardLink.h"
#include "cli/Output.h"
#include "cli/System.h"
#include "platform/FileIo.h"
#include "platform/Utf8Path.h"
#include "transfer/DownloadSession.h"
#include "transfer/KeyboardSend.h"
#include "transfer/UserRhythms.h"
#include "workspace/Workspace.h"

#include <filesystem>
#include <optional>

namespace vorelin::cli {

namespace {

// Width between the brackets in characters; Show scales done/total to it.
constexpr int ProgressBarWidth = 30;
constexpr double MsPerSecond = 1000.0;
// The largest file read for sending: a style to convert can be larger than what a keyboard takes.
constexpr std::size_t MaxInputBytes = 16u << 20;

// "sending [#######      ] 40/160 packets" on one line of a terminal, redrawn in place.
class ProgressBar {
public:
    // Keeps the what pointer and the err reference without copying, so both must outlive the bar.
    // The callers here pass string literals.
    ProgressBar(std::ostream& err, bool shown, const char* what) : m_err(err), m_shown(shown), m_what(what) {}
    // Ends a half-drawn line when an exception leaves the scope too, so that the next message
    // starts on a line of its own.
    ~ProgressBar() { End(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // A total of 0 means the size is not known and draws nothing; an unchanged done is skipped, so
    // polling often does not redraw the same line.
    void Show(std::size_t done, std::size_t total) {
        if (!m_shown || total == 0 || done == m_last)
            return;
        m_last = done;
        // Rounds down: 40 of 160 packets gives 40 * 30 / 160 = 7 marks and 23 spaces. done must
        // not be above total, or the count of spaces below would be negative before its cast to an
        // unsigned size.
        const auto filled = static_cast<int>(done * ProgressBarWidth / total);
        // The carriage return goes back to the start of the line and overwrites the last drawing.
        // No newline follows, so the flush is what brings the text out at once.
        m_err << '\r' << m_what << " [" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(ProgressBarWidth - filled), ' ') << "] " << done << '/'
              << total << " packets" << std::flush;
        m_drawn = true;
    }
    void End() {
        if (m_drawn)
            m_err << '\n';
        // Cleared so that the destructor, running after an explicit End, does not write a second
        // newline.
        m_drawn = false;
    }

private:
    std::ostream& m_err;
    bool m_shown;
    const char* m_what;
    // A value no real count reaches, so that a first Show with done at 0 is still drawn.
    std::size_t m_last = static_cast<std::size_t>(-1);
    bool m_drawn = false;
};

// An empty about leaves out its colon as well, for messages that concern no file or port, such as
// a wrong slot.
void Refuse(std::ostream& err, const char* command, const std::string& about, const std::string& why) {
    err << ProgramName << ' ' << command << ": " << (about.empty() ? "" : about + ": ") << TerminalLine(why)
        << '\n';
}

// The AC7 file to send: the file itself when it is one, else what convert --format ac7 makes of it,
// its warnings said. Nothing, after saying why, when there is none.
std::optional<std::vector<std::uint8_t>> FileToSend(const std::string& path, std::ostream& err) {
    try {
        std::vector<std::uint8_t> bytes = ReadWholeFile(path, MaxInputBytes);
        // The name or the content is enough. A file that is only named as AC7 is therefore not
        // converted but passed on as it is, and CheckUpload in RunSend decides on it.
        if (IsAc7Name(path) || IsAc7Image(bytes))
            return bytes;
        ConvertReport report;
        report.Input = path;
        const auto ws = std::make_unique<Workspace>();
        std::optional<std::vector<std::uint8_t>> file = ConvertToAc7(*ws, report);
        // Warnings are said whether or not the conversion gave a file, and do not stop the send.
        for (const std::string& warning : report.Warnings)
            Refuse(err, "send", path, "warning: " + warning);
        if (!file) {
            // The single problems come first and the error that sums up the failure last.
            for (const std::string& problem : report.Problems)
                Refuse(err, "send", path, problem);
            err << ProgramName << " send: " << TerminalLine(report.Error) << '\n';
        }
        return file;
    } catch (const FileError& error) {
        ReportFileError(err, error.Path(), error.Reason());
        return std::nullopt;
    }
}

// The end of a session that did not succeed: the exit status, after saying why.
int Unfinished(const TransferSession& session, const SessionRun& run, const char* command,
               const std::string& port, std::ostream& err) {
    Refuse(err, command, port, session.Failure());
    // An interrupt decides the status even though the session also reports a failure, so that a
    // calling script can tell a stopped transfer from a failed one.
    return run.Interrupt != 0 ? InterruptedStatus(run.Interrupt) : ExitFailed;
}

// What one command gathers over all its sessions. A send that is read back runs more than one, and
// they share the connection while log and time add up.
struct Transfer {
    OpenKeyboard Keyboard;
    std::unique_ptr<Clock> Steady;
    std::vector<std::uint8_t> Log;
    std::int64_t ElapsedMs = 0;
};

// Runs one session to its end under its own progress bar. count is asked again at each progress
// call and gives packets done and packets in total.
SessionRun RunWithProgress(TransferSession& session, Transfer& transfer, const KeyboardAccess& access,
                           const char* what,
                           const std::function<std::pair<std::size_t, std::size_t>()>& count,
                           std::ostream& err) {
    ProgressBar bar(err, ShowsProgress(access), what);
    SessionRun run = RunKeyboardSession(session, *transfer.Keyboard.Connection,
                                        ClockOf(access, transfer.Steady), [&bar, &count] {
                                            const auto [done, total] = count();
                                            bar.Show(done, total);
                                        });
    bar.End();
    // Appended, not assigned: the log of a send followed by a read back holds both sessions in the
    // order they ran.
    transfer.Log.insert(transfer.Log.end(), run.Log.begin(), run.Log.end());
    transfer.ElapsedMs += run.ElapsedMs;
    return run;
}

// Reads the slot back; its bytes, or nothing after saying why, with the exit status in status.
std::optional<std::vector<std::uint8_t>> ReadBack(int slot, Transfer& transfer, const KeyboardAccess& access,
                                                  const char* command, int& status, std::ostream& err) {
    DownloadSession download(slot);
    // The total is passed as 0 because only the packets taken so far are counted, so
    // ProgressBar::Show draws nothing for a download.
    const SessionRun run = RunWithProgress(
        download, transfer, access, "receiving",
        [&download] { return std::pair<std::size_t, std::size_t>(download.PacketsTaken(), 0); }, err);
    if (download.Result() != SessionResult::Succeeded) {
        // status is written on this path alone; after a success the caller's value stands.
        status = Unfinished(download, run, command, transfer.Keyboard.Name, err);
        return std::nullopt;
    }
    return download.Received();
}

// The log is written after a failed transfer too. A log that cannot be written turns a success
// into ExitFailed, but does not hide an earlier failure or interrupt status.
int Finish(int status, const std::string& logPath, const Transfer& transfer, std::ostream& err) {
    if (!logPath.empty() && !WriteSysExLog(logPath, transfer.Log, err) && status == ExitOk)
        return ExitFailed;
    return status;
}

} // namespace

// The returns before the ports are open bypass Finish, as there is no exchange to log yet; every
// later one goes through it.
int RunSend(const SendOptions& options, const KeyboardAccess& access, std::ostream& out, std::ostream& err) {
    // The slot is checked before the file is read, so a wrong number does not cost a conversion
    // first.
    if (const TransferCheck slot = CheckUserRhythm(options.Slot); !slot.Ok()) {
        Refuse(err, "send", "", slot.Text);
        return ExitFailed;
    }
    std::optional<std::vector<std::uint8_t>> file = FileToSend(options.File, err);
    if (!file)
        return ExitFailed;
    if (const TransferCheck check = CheckUpload(*file, options.Slot); !check.Ok()) {
        Refuse(err, "send", options.File, check.Text + " Nothing was sent.");
        return ExitFailed;
    }
    Transfer transfer;
    if (!OpenKeyboardPorts(options.Port, access, "send", transfer.Keyboard, err))
        return ExitFailed;
    // Caught only from here on: while the file is read and converted, Ctrl-C still ends the
    // program directly. Afterwards it sets a flag, which comes back as run.Interrupt.
    CatchInterrupts();
    KeyboardSend send(*file, options.Slot, options.Verify);
    int status = ExitOk;
    // One session for each pass. Advance is called after every session, an interrupted one too,
    // and says whether another follows.
    do {
        // Read before the session runs, as the label is fixed for the whole of its bar.
        const bool sending = send.Progress().Step == SendStep::Sending;
        const SessionRun run = RunWithProgress(
            send.Session(), transfer, access, sending ? "sending" : "reading back",
            [&send] {
                const SendProgress progress = send.Progress();
                return std::pair<std::size_t, std::size_t>(progress.Done, progress.Total);
            },
            err);
        if (run.Interrupt != 0)
            status = InterruptedStatus(run.Interrupt);
    } while (send.Advance());
    // The send's own result decides, not status: an interrupt noted during a send that still
    // succeeded ends in ExitOk.
    if (send.Result() != SessionResult::Succeeded) {
        Refuse(err, "send", transfer.Keyboard.Name, send.Failure());
        return Finish(status != ExitOk ? status : ExitFailed, options.Log, transfer, err);
    }
    const bool verified = send.Verified();
    // The sum of the sessions' times, reading back included: 2500 ms gives 2.5. Opening the ports
    // is not counted.
    const double seconds = static_cast<double>(transfer.ElapsedMs) / MsPerSecond;
    if (options.Json) {
        // The bytes are those of the AC7 data sent, which after a conversion need not match the
        // size of the file named.
        PrintJsonLine(out, {{"file", options.File},
                            {"slot", options.Slot},
                            {"port", transfer.Keyboard.Name},
                            {"bytes", file->size()},
                            {"packets", send.PacketCount()},
                            {"verified", verified},
                            {"seconds", seconds}});
    } else {
        out << options.File << ": sent to user rhythm " << options.Slot << " on " << transfer.Keyboard.Name
            << ", " << file->size() << " bytes in " << send.PacketCount() << " packets"
            << (verified ? ", read back identical" : "") << '\n';
    }
    return Finish(ExitOk, options.Log, transfer, err);
}

int RunReceive(const ReceiveOptions& options, const KeyboardAccess& access, std::ostream& out,
               std::ostream& err) {
    if (const TransferCheck slot = CheckUserRhythm(options.Slot); !slot.Ok()) {
        Refuse(err, "receive", "", slot.Text);
        return ExitFailed;
    }
    // With an error code, exists returns false instead of throwing. A path that cannot be examined
    // is thus let through here, and the write at the end reports its trouble.
    std::error_code ignored;
    // Asked before the ports are opened, so that nobody waits for a transfer whose result could
    // not be saved.
    if (!options.Force && std::filesystem::exists(Utf8Path(options.Output), ignored)) {
        ReportFileError(err, options.Output,
                        "the file exists; --force replaces it. Nothing was asked of the keyboard");
        return ExitFailed;
    }
    Transfer transfer;
    if (!OpenKeyboardPorts(options.Port, access, "receive", transfer.Keyboard, err))
        return ExitFailed;
    CatchInterrupts();
    int status = ExitOk;
    const std::optional<std::vector<std::uint8_t>> file =
        ReadBack(options.Slot, transfer, access, "receive", status, err);
    if (!file)
        return Finish(status, options.Log, transfer, err);
    // Parsed before the write, so that data that cannot be read leaves an existing output file
    // untouched, even with --force.
    const Ac7Report report = ReadAc7(*file);
    if (!report.Valid()) {
        for (const std::string& problem : report.Problems)
            Refuse(err, "receive", options.Output, Utf8(problem));
        Refuse(err, "receive", options.Output,
               "what came is not an AC7 file the program can read; nothing was written");
        return Finish(ExitFailed, options.Log, transfer, err);
    }
    try {
        // Without --force the write is told to keep an existing file as well, since one may have
        // appeared during the transfer after the check above.
        WriteFileAtomically(options.Output, *file,
                            options.Force ? ExistingFile::Replace : ExistingFile::Keep);
    } catch (const FileError& error) {
        ReportFileError(err, error.Path(), error.Reason());
        return Finish(ExitFailed, options.Log, transfer, err);
    }
    if (options.Json)
        PrintJsonLine(out, {{"output", options.Output},
                            {"slot", options.Slot},
                            {"port", transfer.Keyboard.Name},
                            {"bytes", file->size()}});
    else
        out << options.Output << ": user rhythm " << options.Slot << " from " << transfer.Keyboard.Name
            << ", " << file->size() << " bytes\n";
    return Finish(ExitOk, options.Log, transfer, err);
}

} // namespace vorelin::cli
