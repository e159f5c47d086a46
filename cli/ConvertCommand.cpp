// vorelin-cli convert: Load, "Convert now!" and "Save CKF" for each style, as the window does them.
#include "ckf/CkfWriter.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "convert/SectionAssignment.h"
#include "platform/FileIo.h"
#include "style/StyleLoader.h"
#include "workspace/NameTables.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sched.h>
#include <sstream>
#include <thread>

namespace vorelin::cli {

namespace {

namespace fs = std::filesystem;

constexpr int FirstFillSection = 4;
constexpr int LastFillSection = 7;

struct Options {
    std::vector<std::string> Inputs;
    std::string Output;    // -o
    std::string Directory; // -d
    bool Force = false;
    bool Json = false;
    unsigned Jobs = 0;
};

struct Result {
    std::string Input;
    std::string Output;
    std::vector<std::string> Messages; // UTF-8
    // The CKF grid's part cells (UTF-8) by CKF section; empty for a style that was never loaded.
    std::array<std::array<std::string, CkfParts>, CkfSections> Grid;
    int PatternBars[CkfSections] = {};
    std::vector<std::string> Warnings;
    std::size_t Size = 0;
    std::string Error; // empty when the CKF was written
};

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::ostream& err) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--force")
            options.Force = true;
        else if (arg == "--json")
            options.Json = true;
        else if ((arg == "-o" || arg == "-d" || arg == "-j") && hasValue) {
            const std::string& value = args[++i];
            if (arg == "-o")
                options.Output = value;
            else if (arg == "-d")
                options.Directory = value;
            else {
                char* end = nullptr;
                const unsigned long jobs = std::strtoul(value.c_str(), &end, 10);
                if (*end != '\0' || jobs == 0 || jobs > 1024) {
                    err << "vorelin-cli convert: -j needs a number of jobs from 1 to 1024\n";
                    return std::nullopt;
                }
                options.Jobs = static_cast<unsigned>(jobs);
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            err << "vorelin-cli convert: unknown option or missing value '" << arg << "'\n";
            return std::nullopt;
        } else
            options.Inputs.push_back(arg);
    }
    if (options.Inputs.empty() || (!options.Output.empty() && !options.Directory.empty()) ||
        (!options.Output.empty() && options.Inputs.size() != 1)) {
        err << "usage: vorelin-cli convert STYLE.sty... [-o OUT.ckf | -d DIR] [--force] [--json] [-j N]\n"
               "       (-o takes one style only)\n";
        return std::nullopt;
    }
    return options;
}

// Where the CKF goes: -o, or the save dialog's preset name in -d DIR or beside the style.
std::string OutputPath(const Options& options, const std::string& input) {
    if (!options.Output.empty())
        return options.Output;
    const fs::path folder =
        options.Directory.empty() ? fs::path(input).parent_path() : fs::path(options.Directory);
    return (folder / PresetCkfFileName(input)).string();
}

// The style section and channel a grid cell names, as "Convert now!" wrote it: Name(c).
std::optional<std::pair<int, int>> CellSource(const Workspace& ws, const std::string& cell) {
    const std::size_t open = cell.rfind('(');
    if (open == std::string::npos || cell.empty() || cell.back() != ')')
        return std::nullopt;
    const std::string name = cell.substr(0, open);
    const int c = std::atoi(cell.c_str() + open + 1);
    // A later section of the same name replaces an earlier one's conversion.
    for (int s = MaxStyleSections - 1; s > 0; --s)
        if (ws.SectionNames[s] == name && IsChannel(c) && ws.NoteOnCounts[s][c] > 0)
            return std::make_pair(s, c);
    return std::nullopt;
}

void CollectWarnings(const Workspace& ws, Result& result) {
    for (int j = 0; j < CkfSections; ++j) {
        const std::string section = CkfSectionNames[j];
        bool empty = true;
        for (int p = 0; p < CkfParts; ++p) {
            const std::string& cell = ws.StringGrid2[j + 1][p + 1];
            empty = empty && cell.empty();
            const auto source = CellSource(ws, cell);
            if (!source)
                continue;
            const int root = ws.StyleParts[source->first][source->second].ChordRoot;
            if (root != 0)
                result.Warnings.push_back(section + " / " + CkfPartNames[p] + ": its source " + Utf8(cell) +
                                          " is written for a chord on " + NoteName(root) +
                                          ", not C; it will sound transposed");
        }
        if (empty)
            result.Warnings.push_back(section + ": no style part was found for it; it is saved as a rest");
        else if (j >= FirstFillSection && j <= LastFillSection && ws.PatternBars[j] > 1)
            result.Warnings.push_back(section + ": a fill of " + std::to_string(ws.PatternBars[j]) +
                                      " bars; keyboards expect fills of one bar");
    }
}

void WriteCkf(const Options& options, Result& result, const std::vector<std::uint8_t>& image) {
    std::error_code ignored;
    if (!options.Force && fs::exists(result.Output, ignored)) {
        result.Error = result.Output + ": exists already (use --force to replace it)";
        return;
    }
    WriteFileAtomically(result.Output, image);
    result.Size = image.size();
}

Result ConvertOne(const Options& options, const std::string& input) {
    Result result;
    result.Input = input;
    auto ws = std::make_unique<Workspace>();
    MessageLog log;
    try {
        LoadStyle(*ws, log, input);
        ConvertStyle(*ws, log);
        const auto image = BuildCkfImage(*ws, log);
        result.Output = OutputPath(options, input);
        if (image)
            WriteCkf(options, result, *image);
        else
            result.Error = "nothing was saved";
    } catch (const FileError& error) {
        result.Error = error.Path() + ": " + error.Reason();
    }
    result.Messages = Utf8(log.Messages);
    for (int j = 0; j < CkfSections; ++j) {
        for (int p = 0; p < CkfParts; ++p)
            result.Grid[static_cast<std::size_t>(j)][static_cast<std::size_t>(p)] =
                Utf8(ws->StringGrid2[j + 1][p + 1]);
        result.PatternBars[j] = ws->PatternBars[j];
    }
    if (result.Error.empty())
        CollectWarnings(*ws, result);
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
    if (result.Error.empty())
        out << "output: " << result.Output << " (" << result.Size << " bytes)\n";
    else
        out << "error: " << result.Error << '\n';
}

void PrintJson(std::ostream& out, const Result& result) {
    JsonWriter json(out);
    json.BeginObject();
    json.Key("file");
    json.String(result.Input);
    json.Key("output");
    if (result.Error.empty())
        json.String(result.Output);
    else
        json.Null();
    json.Key("messages");
    json.Strings(result.Messages);
    json.Key("grid");
    json.BeginArray();
    for (const auto& column : result.Grid) {
        json.BeginArray();
        for (const auto& cell : column)
            json.String(cell);
        json.EndArray();
    }
    json.EndArray();
    json.Key("pattern_bars");
    json.Numbers(result.PatternBars, CkfSections);
    json.Key("size");
    json.Number(static_cast<std::int64_t>(result.Size));
    json.Key("warnings");
    json.Strings(result.Warnings);
    json.Key("error");
    if (result.Error.empty())
        json.Null();
    else
        json.String(result.Error);
    json.EndObject();
    out << '\n';
}

// The cores this process may run on, which can be fewer than the machine has.
unsigned AvailableCores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Converts every input on a pool of threads; each has its own workspace.
std::vector<Result> ConvertAll(const Options& options) {
    std::vector<Result> results(options.Inputs.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i; (i = next++) < options.Inputs.size();)
            results[i] = ConvertOne(options, options.Inputs[i]);
    };
    unsigned jobs = options.Jobs != 0 ? options.Jobs : AvailableCores();
    jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, options.Inputs.size()));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < jobs; ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& thread : pool)
        thread.join();
    return results;
}

} // namespace

int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto options = ParseOptions(args, err);
    if (!options)
        return 2;
    if (!options->Directory.empty()) {
        std::error_code error;
        fs::create_directories(options->Directory, error);
        if (error) {
            ReportFileError(err, options->Directory, error.message());
            return 1;
        }
    }
    // Two styles of the same name would write the same file; refuse the second before any work.
    Options work = *options;
    std::vector<Result> refused;
    if (work.Output.empty()) {
        std::map<std::string, std::string> seen;
        std::vector<std::string> unique;
        for (const auto& input : work.Inputs) {
            const std::string target = fs::path(OutputPath(work, input)).lexically_normal().string();
            if (auto [it, added] = seen.emplace(target, input); added) {
                unique.push_back(input);
            } else {
                Result result;
                result.Input = input;
                result.Error = target + ": also the output of " + it->second;
                refused.push_back(result);
            }
        }
        work.Inputs = unique;
    }
    int status = refused.empty() ? 0 : 1;
    for (const Result& result : ConvertAll(work)) {
        if (!result.Error.empty()) {
            err << "vorelin-cli: " << result.Error << '\n';
            status = 1;
        }
        work.Json ? PrintJson(out, result) : PrintText(out, result);
    }
    for (const Result& result : refused) {
        err << "vorelin-cli: " << result.Error << '\n';
        work.Json ? PrintJson(out, result) : PrintText(out, result);
    }
    return status;
}

} // namespace vorelin::cli
