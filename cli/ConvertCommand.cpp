// vorelin-cli convert: Load, "Convert now!" and "Save CKF" for each style, as the window does them,
// writing only what the program's own CKF checker accepts.
#include "ckf/CkfReader.h"
#include "ckf/CkfWriter.h"
#include "cli/Ac7Cli.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/Interrupts.h"
#include "cli/Output.h"
#include "cli/System.h"
#include "convert/KeyboardReadiness.h"
#include "convert/SectionAssignment.h"
#include "platform/FileIo.h"
#include "platform/Utf8Path.h"
#include "style/StyleLoader.h"
#include "workspace/NameTables.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

namespace vorelin::cli {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

struct Result {
    std::string Input;
    std::string Output;                // set once the CKF is to be written
    std::vector<std::string> Messages; // UTF-8
    // The CKF grid's part cells (UTF-8) by CKF section; empty for a style that was never loaded.
    std::array<std::array<std::string, CkfParts>, CkfSections> Grid;
    int PatternBars[CkfSections] = {};
    std::vector<std::string> Warnings; // UTF-8
    std::vector<std::string> Problems; // UTF-8: what the CKF checker found in the image
    std::size_t Size = 0;
    std::string Error; // empty when the CKF was written
    // The CKF written into its temporary file, to be synced with others and put in place
    // (CommitPending), and its size.
    std::unique_ptr<AtomicFileWriter> Pending;
    std::size_t PendingSize = 0;
};

// How many results the conversions may run ahead of the one printed next, each with its file
// open, and how many files are synced together at most, and how long a converted file waits for
// the ones after it to be synced with it.
constexpr std::size_t MaxAhead = 256;
constexpr std::size_t MaxSyncGroup = 64;
constexpr auto SyncGroupWait = std::chrono::milliseconds(20);

// Where the CKF goes: -o, or the save dialog's preset name in -d DIR or beside the style.
std::string OutputPath(const ConvertOptions& options, const std::string& input) {
    if (!options.Output.empty())
        return options.Output;
    const fs::path folder =
        options.Directory.empty() ? Utf8Path(input).parent_path() : Utf8Path(options.Directory);
    return PathUtf8(folder / Utf8Path(PresetCkfFileName(input)));
}

std::string InterruptedText(const std::string& input) {
    return input + ": not converted, the program was interrupted; nothing was written";
}

// Writes the temporary file, which CommitPending puts in place. Without --force the file is put in
// place only where no file is, even one that another program makes while the save runs.
void WriteCkf(const ConvertOptions& options, Result& result, const std::vector<std::uint8_t>& image) {
    try {
        auto file = std::make_unique<AtomicFileWriter>(result.Output, ExistingFor(options.Force));
        file->Write(image);
        result.Pending = std::move(file);
        result.PendingSize = image.size();
    } catch (const FileExistsError&) {
        result.Error = result.Output + ": " + ExistsAlreadyText();
    }
}

// Puts the converted file in place (synced already, or now); the result says how that went.
void CommitPending(Result& result) {
    if (result.Pending == nullptr)
        return;
    const std::unique_ptr<AtomicFileWriter> file = std::move(result.Pending);
    try {
        if (CommitUnlessInterrupted(*file))
            result.Size = result.PendingSize;
        else
            result.Error = InterruptedText(result.Input);
    } catch (const FileExistsError&) {
        result.Error = result.Output + ": " + ExistsAlreadyText();
    } catch (const FileError& error) {
        result.Error = error.Path() + ": " + error.Reason();
    } catch (const std::bad_alloc&) {
        result.Error = result.Input + ": not enough memory to convert it; nothing was written";
    }
    if (!result.Error.empty())
        result.Output.clear();
}

// The messages the core showed from the first one on, on one line.
std::string MessagesSince(const MessageLog& log, std::size_t first) {
    std::string text;
    for (std::size_t i = first; i < log.Messages.size(); ++i)
        text += (text.empty() ? "" : " / ") + OneLine(log.Messages[i]);
    return text;
}

// The image "Save CKF" would write, when the style is one and the image passes the checker;
// otherwise nothing, with the reason in result.Error.
std::optional<std::vector<std::uint8_t>> CheckedImage(Workspace& ws, MessageLog& log, Result& result) {
    const LoadFindings found = LoadStyle(ws, log, result.Input);
    if (!found.TrackComplete) {
        result.Error = result.Input + ": " + UnreadableStyleText() + "; nothing was written";
        return std::nullopt;
    }
    if (!found.PartTableFound)
        result.Warnings.push_back(NoPartTableText());
    ConvertStyle(ws, log);
    if (!AnyPartPlaced(ws)) {
        result.Error = result.Input + ": no style part was found for any CKF part: " +
                       Utf8(WhyNoPartWasPlaced(ws, found.PartTableFound)) + "; nothing was written";
        return std::nullopt;
    }
    const std::size_t shown = log.Messages.size();
    auto image = BuildCkfImage(ws, log);
    if (!image) {
        // The reason is the message the save showed: the patterns do not fit a CKF file.
        const std::string why = MessagesSince(log, shown);
        result.Error = result.Input + ": " +
                       (why.empty() ? std::string("no CKF file can be made of it")
                                    : "the converted patterns do not fit a CKF file (\"" + why + "\")") +
                       "; nothing was written";
        return std::nullopt;
    }
    const CkfReport report = ReadCkf(*image);
    if (!report.Valid()) {
        result.Problems = Utf8(report.Problems);
        result.Error = result.Input + ": the CKF file it gives has " +
                       std::to_string(report.Problems.size()) +
                       (report.Problems.size() == 1 ? " problem" : " problems") + "; nothing was written";
        return std::nullopt;
    }
    return image;
}

void ConvertLoaded(const ConvertOptions& options, Workspace& ws, MessageLog& log, Result& result) {
    const auto image = CheckedImage(ws, log, result);
    if (!image)
        return;
    for (const ReadinessWarning& warning : KeyboardReadiness(ws))
        result.Warnings.push_back(Utf8(warning.Text));
    result.Output = OutputPath(options, result.Input);
    WriteCkf(options, result, *image);
}

void KeepGrid(const Workspace& ws, Result& result) {
    for (int j = 0; j < CkfSections; ++j) {
        for (int p = 0; p < CkfParts; ++p)
            result.Grid[static_cast<std::size_t>(j)][static_cast<std::size_t>(p)] =
                Utf8(ws.GridCells[j + 1][p + 1]);
        result.PatternBars[j] = ws.PatternBars[j];
    }
}

Result ConvertOne(const ConvertOptions& options, const std::string& input) {
    Result result;
    result.Input = input;
    auto ws = std::make_unique<Workspace>();
    MessageLog log;
    try {
        ConvertLoaded(options, *ws, log, result);
    } catch (const FileError& error) {
        result.Error = error.Path() + ": " + error.Reason();
    }
    if (!result.Error.empty())
        result.Output.clear();
    result.Messages = Utf8(log.Messages);
    KeepGrid(*ws, result);
    return result;
}

// One style that runs out of memory, or fails in any other way, is reported; the batch goes on
// with the others.
Result ConvertGuarded(const ConvertOptions& options, const std::string& input) {
    Result result; // a failed conversion's memory is free again when it is filled in
    result.Input = input;
    try {
        return ConvertOne(options, input);
    } catch (const std::bad_alloc&) {
        result.Error = input + ": not enough memory to convert it; nothing was written";
    } catch (const std::exception& error) {
        result.Error = input + ": " + error.what() + "; nothing was written";
    }
    return result;
}

void PrintText(std::ostream& out, const Result& result) {
    out << "file: " << result.Input << '\n';
    for (const auto& message : result.Messages)
        out << "message: " << OneLine(message) << '\n';
    for (int j = 0; j < CkfSections; ++j) {
        out << "  " << CkfSectionNames[j] << " (" << result.PatternBars[j]
            << (result.PatternBars[j] == 1 ? " bar):" : " bars):");
        for (int p = 0; p < CkfParts; ++p) {
            const std::string& cell = result.Grid[static_cast<std::size_t>(j)][static_cast<std::size_t>(p)];
            out << (p == 0 ? " " : " | ") << CkfPartNames[p] << ' ' << (cell.empty() ? "-" : cell);
        }
        out << '\n';
    }
    for (const auto& warning : result.Warnings)
        out << "warning: " << warning << '\n';
    for (const auto& problem : result.Problems)
        out << "problem: " << problem << '\n';
    if (result.Error.empty())
        out << "output: " << result.Output << " (" << result.Size << " bytes)\n";
    else
        out << "error: " << result.Error << '\n';
}

json OrNull(const std::string& text) {
    return text.empty() ? json(nullptr) : json(text);
}

void PrintJson(std::ostream& out, const Result& result) {
    PrintJsonLine(out, {{"file", result.Input},
                        {"output", OrNull(result.Output)},
                        {"messages", result.Messages},
                        {"grid", result.Grid},
                        {"pattern_bars", result.PatternBars},
                        {"size", result.Size},
                        {"warnings", result.Warnings},
                        {"problems", result.Problems},
                        {"error", OrNull(result.Error)}});
}

// Converts every input on a pool of threads, each style in a workspace of its own, and hands the
// results over in input order as they complete: the files of the ones ready together synced
// together, then put in place one by one.
class Batch {
public:
    Batch(const ConvertOptions& options, const std::vector<std::string>& inputs)
        : m_options(options), m_inputs(inputs), m_results(inputs.size()), m_ready(inputs.size(), false) {}

    void Run(const std::function<void(const Result&)>& report) {
        unsigned jobs = m_options.Jobs != 0 ? m_options.Jobs : AvailableCores();
        jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, m_inputs.size()));
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < jobs; ++t) {
            try {
                pool.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break; // no more threads to be had: the ones running share the work
            }
        }
        m_inline = pool.empty();
        for (std::size_t first = 0; first < m_inputs.size();) {
            const std::size_t end = WaitForGroup(first);
            CommitGroup(first, end);
            for (std::size_t i = first; i < end; ++i)
                report(m_results[i]);
            first = end;
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_reported = end;
            m_changed.notify_all();
        }
        for (auto& thread : pool)
            thread.join();
    }

private:
    // After an interrupt no new style is begun; the ones under way finish or drop their saves.
    Result Convert(std::size_t i) const {
        if (InterruptSignal.load() == 0)
            return ConvertGuarded(m_options, m_inputs[i]);
        Result result;
        result.Input = m_inputs[i];
        result.Error = InterruptedText(m_inputs[i]);
        return result;
    }

    void Work() {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock,
                           [this] { return m_next >= m_inputs.size() || m_next < m_reported + MaxAhead; });
            if (m_next >= m_inputs.size())
                return;
            const std::size_t i = m_next++;
            lock.unlock();
            Result result = Convert(i);
            lock.lock();
            m_results[i] = std::move(result);
            m_ready[i] = true;
            m_changed.notify_all();
        }
    }

    // The end of the group that begins at first: the results ready from first on, waiting a
    // little for more while a file waits to be synced.
    std::size_t WaitForGroup(std::size_t first) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_inline) {
            m_results[first] = Convert(first);
            m_ready[first] = true;
        }
        m_changed.wait(lock, [&] { return m_ready[first]; });
        const auto deadline = std::chrono::steady_clock::now() + SyncGroupWait;
        for (;;) {
            std::size_t end = first;
            bool pending = false;
            while (end < m_inputs.size() && m_ready[end] && end - first < MaxSyncGroup)
                pending = m_results[end++].Pending != nullptr || pending;
            if (!pending || m_inline || end == m_inputs.size() || end - first == MaxSyncGroup ||
                !m_changed.wait_until(lock, deadline, [&] { return m_ready[end]; }))
                return end;
        }
    }

    void CommitGroup(std::size_t first, std::size_t end) {
        std::vector<AtomicFileWriter*> files;
        for (std::size_t i = first; i < end; ++i)
            if (m_results[i].Pending != nullptr)
                files.push_back(m_results[i].Pending.get());
        try {
            AtomicFileWriter::SyncTogether(files);
        } catch (const FileError&) {
            // Each commit syncs its own file then, and says which one failed.
        }
        for (std::size_t i = first; i < end; ++i)
            CommitPending(m_results[i]);
    }

    const ConvertOptions& m_options;
    const std::vector<std::string>& m_inputs;
    std::vector<Result> m_results;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_ready;  // under m_mutex
    std::size_t m_next = 0;     // the next input to convert, under m_mutex
    std::size_t m_reported = 0; // the results handed over, under m_mutex
    bool m_inline = false;      // no thread of its own: the conversions run on the caller's
};

// Two styles of the same name would write the same file: the second is refused before any work.
std::vector<std::string> DistinctOutputs(const ConvertOptions& options, std::vector<Result>& refused) {
    if (!options.Output.empty())
        return options.Inputs;
    std::map<std::string, std::string> seen;
    std::vector<std::string> unique;
    for (const auto& input : options.Inputs) {
        const std::string target = PathUtf8(Utf8Path(OutputPath(options, input)).lexically_normal());
        if (auto [it, added] = seen.emplace(target, input); added) {
            unique.push_back(input);
        } else {
            Result result;
            result.Input = input;
            result.Error = target + ": also the output of " + it->second;
            refused.push_back(std::move(result));
        }
    }
    return unique;
}

void Report(const ConvertOptions& options, const Result& result, std::ostream& out, std::ostream& err) {
    if (!result.Error.empty())
        err << ProgramName << ": " << result.Error << '\n';
    options.Json ? PrintJson(out, result) : PrintText(out, result);
}

} // namespace

int RunConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err) {
    CatchInterrupts();
    if (WantsAc7(options))
        return RunAc7Convert(options, out, err);
    if (!options.Directory.empty()) {
        std::error_code error;
        fs::create_directories(Utf8Path(options.Directory), error);
        if (error) {
            ReportFileError(err, options.Directory, error.message());
            return ExitFailed;
        }
    }
    std::vector<Result> refused;
    const std::vector<std::string> inputs = DistinctOutputs(options, refused);
    int status = refused.empty() ? ExitOk : ExitFailed;
    Batch(options, inputs).Run([&](const Result& result) {
        if (!result.Error.empty())
            status = ExitFailed;
        Report(options, result, out, err);
        out.flush();
    });
    for (const Result& result : refused)
        Report(options, result, out, err);
    const int signal = InterruptSignal.load();
    return signal != 0 ? InterruptedStatus(signal) : status;
}

} // namespace vorelin::cli
