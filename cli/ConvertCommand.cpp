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
#include "workspace/Workspace.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace vorelin::cli {

namespace {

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
    // The CKF written into its temporary file, to be synced and put in place (CommitPending), and
    // its size.
    std::unique_ptr<AtomicFileWriter> Pending;
    std::size_t PendingSize = 0;
};

// What is printed of one result, on standard output and on standard error (for a failure only).
struct Printed {
    std::string Out;
    std::string Err;
};

// About the size of one style's text report: its grid alone is ten lines of some 90 characters.
constexpr std::size_t TextReserve = 1536;

// How many results the conversions may run ahead of the one printed next.
constexpr std::size_t MaxAhead = 256;

// Where the CKF goes: -o, or the save dialog's preset name in -d DIR or beside the style.
std::string OutputPath(const ConvertOptions& options, const std::string& input) {
    return ConvertOutputPath(options, input, PresetCkfFileName(input));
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
        result.Error = NotEnoughMemoryText(result.Input);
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

// The load starts from a fresh workspace, so one workspace serves every style a thread converts,
// with the same result as a workspace of its own.
Result ConvertOne(const ConvertOptions& options, Workspace& ws, const std::string& input) {
    Result result;
    result.Input = input;
    MessageLog log;
    try {
        ConvertLoaded(options, ws, log, result);
    } catch (const FileError& error) {
        result.Error = error.Path() + ": " + error.Reason();
    }
    if (!result.Error.empty())
        result.Output.clear();
    result.Messages = Utf8(log.Messages);
    KeepGrid(ws, result);
    return result;
}

// One style that runs out of memory, or fails in any other way, is reported; the batch goes on
// with the others.
Result ConvertGuarded(const ConvertOptions& options, Workspace& ws, const std::string& input) {
    Result result; // a failed conversion's memory is free again when it is filled in
    result.Input = input;
    try {
        return ConvertOne(options, ws, input);
    } catch (const std::bad_alloc&) {
        result.Error = NotEnoughMemoryText(input);
    } catch (const std::exception& error) {
        result.Error = input + ": " + error.what() + "; nothing was written";
    }
    return result;
}

// Made as a string on the thread that converted the style: the report of a batch is made in
// parallel, and a stream per result would share its locale among the threads.
std::string TextOf(const Result& result) {
    std::string out;
    out.reserve(TextReserve);
    auto line = [&out](std::initializer_list<std::string_view> pieces) {
        for (const std::string_view piece : pieces)
            out.append(piece);
        out += '\n';
    };
    line({"file: ", result.Input});
    for (const auto& message : result.Messages)
        line({"message: ", TerminalLine(message)});
    for (int j = 0; j < CkfSections; ++j) {
        const int bars = result.PatternBars[j];
        out.append("  ").append(CkfSectionNames[j]).append(" (").append(std::to_string(bars));
        out.append(bars == 1 ? " bar):" : " bars):");
        for (int p = 0; p < CkfParts; ++p) {
            const std::string& cell = result.Grid[static_cast<std::size_t>(j)][static_cast<std::size_t>(p)];
            out.append(p == 0 ? " " : " | ")
                .append(CkfPartNames[p])
                .append(" ")
                .append(cell.empty() ? "-" : TerminalText(cell));
        }
        out += '\n';
    }
    for (const auto& warning : result.Warnings)
        line({"warning: ", TerminalText(warning)});
    for (const auto& problem : result.Problems)
        line({"problem: ", TerminalText(problem)});
    if (result.Error.empty())
        line({"output: ", result.Output, " (", std::to_string(result.Size), " bytes)"});
    else
        line({"error: ", TerminalText(result.Error)});
    return out;
}

std::string JsonOf(const Result& result) {
    return JsonLineText({{"file", result.Input},
                         {"output", TextOrNull(result.Output)},
                         {"messages", result.Messages},
                         {"grid", result.Grid},
                         {"pattern_bars", result.PatternBars},
                         {"size", result.Size},
                         {"warnings", result.Warnings},
                         {"problems", result.Problems},
                         {"error", TextOrNull(result.Error)}});
}

Printed PrintedOf(const ConvertOptions& options, const Result& result) {
    Printed printed;
    if (!result.Error.empty())
        printed.Err = std::string(ProgramName) + ": " + TerminalText(result.Error) + '\n';
    printed.Out = options.Json ? JsonOf(result) : TextOf(result);
    return printed;
}

void Print(const Printed& printed, std::ostream& out, std::ostream& err) {
    err << printed.Err;
    out << printed.Out;
    out.flush();
}

// Converts every input on a pool of threads, each thread with a workspace of its own. A thread
// takes a few inputs in a row, converts them, syncs their files together with the others ready at
// the time, puts them in place and makes their reports. The results are handed over in input
// order as they complete.
class Batch {
public:
    Batch(const ConvertOptions& options, const std::vector<std::string>& inputs)
        : m_options(options), m_inputs(inputs), m_printed(inputs.size()), m_ready(inputs.size(), false) {}

    void Run(const std::function<void(const Printed&)>& print) {
        unsigned jobs = m_options.Jobs != 0 ? m_options.Jobs : AvailableCores();
        jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, m_inputs.size()));
        // Enough inputs in a row that a sync serves many files even on one thread, few enough
        // that the threads share the work evenly to the end.
        const std::size_t threads = std::max(jobs, 1U);
        m_run = std::clamp<std::size_t>(FilesPerSync / threads, 1,
                                        std::max<std::size_t>(1, m_inputs.size() / threads));
        KeepHeapForBatch();
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < jobs; ++t) {
            try {
                auto ws = std::make_unique<Workspace>();
                pool.emplace_back([this, ws = std::move(ws)] { Work(*ws); });
            } catch (const std::system_error&) {
                break; // no more threads to be had: the ones running share the work
            } catch (const std::bad_alloc&) {
                break;
            }
        }
        if (pool.empty())
            m_inlineWorkspace = std::make_unique<Workspace>();
        for (std::size_t i = 0; i < m_inputs.size(); ++i)
            print(Next(i));
        for (auto& thread : pool)
            thread.join();
    }

private:
    // How many files the threads together bring to one sync, about.
    static constexpr std::size_t FilesPerSync = 64;

    // Inputs first to end, converted, saved and reported. After an interrupt no new style is
    // begun; the ones under way finish or drop their saves.
    std::vector<Printed> Finish(Workspace& ws, std::size_t first, std::size_t end) {
        std::vector<Result> results(end - first);
        std::vector<AtomicFileWriter*> files;
        for (std::size_t i = first; i < end; ++i) {
            Result& result = results[i - first];
            if (InterruptSignal.load() == 0) {
                result = ConvertGuarded(m_options, ws, m_inputs[i]);
            } else {
                result.Input = m_inputs[i];
                result.Error = InterruptedText(m_inputs[i]);
            }
            if (result.Pending != nullptr)
                files.push_back(result.Pending.get());
        }
        try {
            m_sync.Sync(files);
        } catch (const FileError&) {
            // Each commit syncs its own file then, and says which one failed.
        }
        std::vector<Printed> printed;
        for (Result& result : results) {
            CommitPending(result);
            printed.push_back(PrintedOf(m_options, result));
        }
        return printed;
    }

    void Work(Workspace& ws) {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_room.wait(lock,
                        [this] { return m_next >= m_inputs.size() || m_next < m_handedOver + MaxAhead; });
            if (m_next >= m_inputs.size())
                return;
            const std::size_t first = m_next;
            const std::size_t end = std::min(first + m_run, m_inputs.size());
            m_next = end;
            lock.unlock();
            std::vector<Printed> printed = Finish(ws, first, end);
            lock.lock();
            for (std::size_t i = first; i < end; ++i) {
                m_printed[i] = std::move(printed[i - first]);
                m_ready[i] = true;
            }
            if (first <= m_handedOver && m_handedOver < end)
                m_resultReady.notify_one();
        }
    }

    // The result of input i, once it is there.
    Printed Next(std::size_t i) {
        if (m_inlineWorkspace != nullptr)
            return std::move(Finish(*m_inlineWorkspace, i, i + 1).front());
        std::unique_lock<std::mutex> lock(m_mutex);
        m_resultReady.wait(lock, [&] { return m_ready[i]; });
        Printed printed = std::move(m_printed[i]);
        m_handedOver = i + 1;
        m_room.notify_all();
        return printed;
    }

    const ConvertOptions& m_options;
    const std::vector<std::string>& m_inputs;
    std::size_t m_run = 1; // the inputs a thread takes in a row
    GroupSync m_sync;
    std::mutex m_mutex;
    std::condition_variable m_resultReady; // for the caller's thread
    std::condition_variable m_room;        // for the threads that would run too far ahead
    std::vector<Printed> m_printed;        // under m_mutex
    std::vector<bool> m_ready;             // under m_mutex
    std::size_t m_next = 0;                // the next input to convert, under m_mutex
    std::size_t m_handedOver = 0;          // the results handed over, under m_mutex
    // Only where no thread could be started: the conversions then run on the caller's.
    std::unique_ptr<Workspace> m_inlineWorkspace;
};

// Two styles of the same name would write the same file: the second is refused before any work.
std::vector<std::string> DistinctOutputs(const ConvertOptions& options, std::vector<Result>& refused) {
    if (!options.Output.empty())
        return options.Inputs;
    // With -d every output is in the one folder, so the file names alone tell them apart; a batch
    // of thousands then takes no path apart before its first conversion.
    auto target = [&](const std::string& input) {
        return options.Directory.empty() ? PathUtf8(Utf8Path(OutputPath(options, input)).lexically_normal())
                                         : PresetCkfFileName(input);
    };
    std::unordered_map<std::string, std::string> seen;
    std::vector<std::string> unique;
    for (const auto& input : options.Inputs) {
        if (auto [it, added] = seen.emplace(target(input), input); added) {
            unique.push_back(input);
        } else {
            Result result;
            result.Input = input;
            result.Error = PathUtf8(Utf8Path(OutputPath(options, input)).lexically_normal()) +
                           ": also the output of " + it->second;
            refused.push_back(std::move(result));
        }
    }
    return unique;
}

} // namespace

int RunConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err) {
    CatchInterrupts();
    if (WantsAc7(options))
        return RunAc7Convert(options, out, err);
    if (!MakeOutputFolder(options, err))
        return ExitFailed;
    std::vector<Result> refused;
    const std::vector<std::string> inputs = DistinctOutputs(options, refused);
    int status = refused.empty() ? ExitOk : ExitFailed;
    Batch(options, inputs).Run([&](const Printed& printed) {
        if (!printed.Err.empty())
            status = ExitFailed;
        Print(printed, out, err);
    });
    for (const Result& result : refused)
        Print(PrintedOf(options, result), out, err);
    const int signal = InterruptSignal.load();
    return signal != 0 ? InterruptedStatus(signal) : status;
}

} // namespace vorelin::cli
