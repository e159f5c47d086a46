#include "cli/ConvertBatch.h"

#include "cli/CliSupport.h"
#include "cli/Interrupts.h"
#include "cli/Output.h"
#include "cli/System.h"
#include "platform/FileIo.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace vorelin::cli {

namespace {

// One input's report, and its file written into its temporary file, to be synced and put in place
// (CommitPending).
struct Converted {
    ConvertReport Report;
    std::unique_ptr<AtomicFileWriter> Pending;
    std::size_t PendingSize = 0;
};

// What is printed of one report, on standard output and on standard error (for a failure only).
struct Printed {
    std::string Out;
    std::string Err;
};

// About the size of one style's text report: a CKF grid alone is ten lines of some 90 characters.
constexpr std::size_t TextReserve = 1536;

// How many results the conversions may run ahead of the one printed next.
constexpr std::size_t MaxAhead = 256;

// Where the file goes: -o, or the format's name for it in -d DIR or beside the input.
std::string OutputPath(const ConvertOptions& options, const ConvertFormat& format, const std::string& input) {
    return ConvertOutputPath(options, input, format.FileNameOf(input));
}

std::string NormalPath(const std::string& path) {
    return PathUtf8(Utf8Path(path).lexically_normal());
}

std::string InterruptedText(const std::string& input) {
    return input + ": not converted, the program was interrupted; nothing was written";
}

// The report of an input that was not converted, for the reason given.
ConvertReport Unconverted(const ConvertFormat& format, const std::string& input, std::string error) {
    ConvertReport report;
    report.Input = input;
    report.Error = std::move(error);
    report.Details = format.EmptyDetails();
    return report;
}

// Writes the temporary file, which CommitPending puts in place. Without --force the file is put in
// place only where no file is, even one that another program makes while the save runs.
void WritePending(const ConvertOptions& options, Converted& converted,
                  const std::vector<std::uint8_t>& bytes) {
    ConvertReport& report = converted.Report;
    try {
        auto file = std::make_unique<AtomicFileWriter>(report.Output, ExistingFor(options.Force));
        file->Write(bytes);
        converted.Pending = std::move(file);
        converted.PendingSize = bytes.size();
    } catch (const FileExistsError&) {
        report.Error = report.Output + ": " + ExistsAlreadyText();
    }
}

// Puts the converted file in place (synced already, or now); the report says how that went.
void CommitPending(Converted& converted) {
    if (converted.Pending == nullptr)
        return;
    ConvertReport& report = converted.Report;
    const std::unique_ptr<AtomicFileWriter> file = std::move(converted.Pending);
    try {
        if (CommitUnlessInterrupted(*file))
            report.Size = converted.PendingSize;
        else
            report.Error = InterruptedText(report.Input);
    } catch (const FileExistsError&) {
        report.Error = report.Output + ": " + ExistsAlreadyText();
    } catch (const FileError& error) {
        report.Error = error.Path() + ": " + error.Reason();
    } catch (const std::bad_alloc&) {
        report.Error = NotEnoughMemoryText(report.Input);
    }
    if (!report.Error.empty())
        report.Output.clear();
}

// Converts one input and writes its temporary file; a file that cannot be read or written is the
// report's error.
Converted ConvertOne(const ConvertOptions& options, const ConvertFormat& format, Workspace& ws,
                     const std::string& input) {
    Converted converted;
    ConvertReport& report = converted.Report;
    report.Input = input;
    try {
        if (const auto bytes = format.Convert(ws, report)) {
            report.Output = OutputPath(options, format, input);
            WritePending(options, converted, *bytes);
        }
    } catch (const FileError& error) {
        report.Error = error.Path() + ": " + error.Reason();
    }
    if (!report.Error.empty())
        report.Output.clear();
    if (report.Details == nullptr)
        report.Details = format.EmptyDetails();
    return converted;
}

// One input that runs out of memory, or fails in any other way, is reported; the batch goes on
// with the others. A failed conversion's memory is free again when its report is made.
Converted ConvertGuarded(const ConvertOptions& options, const ConvertFormat& format, Workspace& ws,
                         const std::string& input) {
    Converted converted;
    try {
        return ConvertOne(options, format, ws, input);
    } catch (const std::bad_alloc&) {
        converted.Report = Unconverted(format, input, NotEnoughMemoryText(input));
    } catch (const std::exception& error) {
        converted.Report = Unconverted(format, input, input + ": " + error.what() + "; nothing was written");
    }
    return converted;
}

// Made as a string on the thread that converted the input: the reports of a batch are made in
// parallel, and a stream per report would share its locale among the threads.
std::string TextOf(const ConvertReport& report) {
    std::string out;
    out.reserve(TextReserve);
    auto line = [&out](std::initializer_list<std::string_view> pieces) {
        for (const std::string_view piece : pieces)
            out.append(piece);
        out += '\n';
    };
    out.append("file: ").append(report.Input);
    report.Details->AppendToFileLine(out);
    out += '\n';
    for (const auto& message : report.Messages)
        line({"message: ", TerminalLine(message)});
    report.Details->AppendLines(out);
    for (const auto& warning : report.Warnings)
        line({"warning: ", TerminalText(warning)});
    for (const auto& problem : report.Problems)
        line({"problem: ", TerminalText(problem)});
    if (report.Error.empty())
        line({"output: ", report.Output, " (", std::to_string(report.Size), " bytes)"});
    else
        line({"error: ", TerminalText(report.Error)});
    return out;
}

std::string JsonOf(const ConvertReport& report) {
    nlohmann::ordered_json line = {{"file", report.Input}};
    report.Details->AddLeadingMembers(line);
    line["output"] = TextOrNull(report.Output);
    line["messages"] = report.Messages;
    report.Details->AddMembers(line);
    line["size"] = report.Size;
    line["warnings"] = report.Warnings;
    line["problems"] = report.Problems;
    line["error"] = TextOrNull(report.Error);
    return JsonLineText(line);
}

Printed PrintedOf(const ConvertOptions& options, const ConvertReport& report) {
    Printed printed;
    if (!report.Error.empty())
        printed.Err = std::string(ProgramName) + ": " + TerminalText(report.Error) + '\n';
    printed.Out = options.Json ? JsonOf(report) : TextOf(report);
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
    Batch(const ConvertOptions& options, const ConvertFormat& format, const std::vector<std::string>& inputs)
        : m_options(options), m_format(format), m_inputs(inputs), m_printed(inputs.size()),
          m_ready(inputs.size(), false) {}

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

    // Inputs first to end, converted, saved and reported. After an interrupt no new input is
    // begun; the ones under way finish or drop their saves.
    std::vector<Printed> Finish(Workspace& ws, std::size_t first, std::size_t end) {
        std::vector<Converted> results(end - first);
        std::vector<AtomicFileWriter*> files;
        for (std::size_t i = first; i < end; ++i) {
            Converted& result = results[i - first];
            if (InterruptSignal.load() == 0)
                result = ConvertGuarded(m_options, m_format, ws, m_inputs[i]);
            else
                result.Report = Unconverted(m_format, m_inputs[i], InterruptedText(m_inputs[i]));
            if (result.Pending != nullptr)
                files.push_back(result.Pending.get());
        }
        try {
            m_sync.Sync(files);
        } catch (const FileError&) {
            // Each commit syncs its own file then, and says which one failed.
        }
        std::vector<Printed> printed;
        for (Converted& result : results) {
            CommitPending(result);
            printed.push_back(PrintedOf(m_options, result.Report));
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
    const ConvertFormat& m_format;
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

// Two inputs of the same name would write the same file: the second is refused before any work.
std::vector<std::string> DistinctOutputs(const ConvertOptions& options, const ConvertFormat& format,
                                         std::vector<ConvertReport>& refused) {
    if (!options.Output.empty())
        return options.Inputs;
    // With -d every output is in the one folder, so the file names alone tell them apart; a batch
    // of thousands then takes no path apart before its first conversion.
    auto target = [&](const std::string& input) {
        return options.Directory.empty() ? NormalPath(OutputPath(options, format, input))
                                         : format.FileNameOf(input);
    };
    std::unordered_map<std::string, std::string> seen;
    std::vector<std::string> unique;
    for (const auto& input : options.Inputs) {
        if (auto [it, added] = seen.emplace(target(input), input); added)
            unique.push_back(input);
        else
            refused.push_back(Unconverted(format, input,
                                          NormalPath(OutputPath(options, format, input)) +
                                              ": also the output of " + it->second));
    }
    return unique;
}

} // namespace

int RunConvertBatch(const ConvertOptions& options, const ConvertFormat& format, std::ostream& out,
                    std::ostream& err) {
    if (!MakeOutputFolder(options, err))
        return ExitFailed;
    std::vector<ConvertReport> refused;
    const std::vector<std::string> inputs = DistinctOutputs(options, format, refused);
    int status = refused.empty() ? ExitOk : ExitFailed;
    Batch(options, format, inputs).Run([&](const Printed& printed) {
        if (!printed.Err.empty())
            status = ExitFailed;
        Print(printed, out, err);
    });
    for (const ConvertReport& report : refused)
        Print(PrintedOf(options, report), out, err);
    const int signal = InterruptSignal.load();
    return signal != 0 ? InterruptedStatus(signal) : status;
}

} // namespace vorelin::cli
