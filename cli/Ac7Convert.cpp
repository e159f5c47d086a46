// vorelin-cli convert --format ac7: each style, CKF file or AC7 file into an AC7 rhythm of the
// chosen generation, writing only what the program's own AC7 checker accepts.
#include "ac7/Ac7Writer.h"
#include "ckf/CkfLoader.h"
#include "cli/Ac7Cli.h"
#include "cli/CliSupport.h"
#include "cli/Output.h"
#include "cli/Selection.h"
#include "convert/Ac7Conversion.h"
#include "platform/FileIo.h"
#include "platform/Utf8Path.h"
#include "style/StyleLoader.h"
#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>

namespace vorelin::cli {

namespace {

using json = nlohmann::ordered_json;

struct Result {
    std::string Input;
    std::string Kind; // "style", "ckf" or "ac7"
    std::string Output;
    std::vector<std::string> Messages;
    std::vector<std::string> Elements; // one line per element: its bars and where its tracks come from
    std::vector<std::string> Warnings;
    std::vector<std::string> Problems;
    std::size_t Size = 0;
    std::string Error;
};

bool Begins(const std::vector<std::uint8_t>& bytes, const char* magic, std::size_t size) {
    return bytes.size() >= size && std::memcmp(bytes.data(), magic, size) == 0;
}

std::string OutputPath(const ConvertOptions& options, const std::string& input) {
    return ConvertOutputPath(options, input, PresetAc7FileName(input));
}

// What each element holds: "Variation 1 (4 bars): Drum Main A(9), Bass Main A(10)".
std::vector<std::string> ElementLines(const Workspace& ws, const Ac7Conversion& conversion, bool fromCkf) {
    std::vector<std::string> lines;
    const int count = Ac7ElementCount(conversion.Plan.Generation);
    for (int e = 0; e < count && static_cast<std::size_t>(e) < conversion.Plan.Elements.size(); ++e) {
        const unsigned bars = conversion.Plan.Elements[static_cast<std::size_t>(e)].Bars;
        std::string line = Format("%s (%u %s):", Ac7ElementName(count, e), bars, bars == 1 ? "bar" : "bars");
        bool any = false;
        for (const Ac7TrackSource& source : conversion.Sources) {
            if (source.Element != e)
                continue;
            const std::string from =
                fromCkf ? Format("%s %s", CkfSectionNames[source.Section], CkfPartNames[source.Channel])
                        : Format("%s(%d)", ws.SectionNames[source.Section].c_str(), source.Channel);
            line += std::string(any ? ", " : " ") + Ac7PartName(source.Part) + " " + Utf8(from);
            any = true;
        }
        lines.push_back(line + (any ? "" : " -"));
    }
    return lines;
}

std::optional<Ac7FileResult> FromAc7(const std::vector<std::uint8_t>& bytes, Result& result) {
    result.Kind = "ac7";
    Ac7FileResult file = WriteBackAc7File(bytes);
    if (!file.Problems.empty()) {
        result.Problems = Utf8(file.Problems);
        result.Error =
            result.Input +
            ": not an AC7 file the program can read (see vorelin-cli ac7-info); nothing was written";
        return std::nullopt;
    }
    result.Warnings = Utf8(file.Warnings);
    return file;
}

std::optional<Ac7FileResult> FromCkfOrStyle(const ConvertOptions& options, const Ac7ToneMap* map,
                                            const std::vector<std::uint8_t>& bytes, Result& result) {
    auto ws = std::make_unique<Workspace>();
    MessageLog log;
    const bool ckf = IsCkfFile(result.Input, bytes);
    const Ac7ConvertOptions convert{options.Generation == 6 ? Ac7Generation::Six : Ac7Generation::Twelve,
                                    map};
    Ac7Conversion conversion;
    if (ckf) {
        result.Kind = "ckf";
        const std::vector<std::string> problems = LoadCkf(*ws, bytes);
        if (!problems.empty()) {
            result.Problems = Utf8(problems);
            result.Error =
                result.Input +
                ": not a CKF file the program can read (see vorelin-cli ckf-info); nothing was written";
            return std::nullopt;
        }
        ws->StyleFileName = result.Input;
        conversion = ConvertCkfToAc7(*ws, convert);
    } else {
        result.Kind = "style";
        const LoadFindings found = LoadStyleImage(*ws, log, result.Input, bytes);
        result.Messages = Utf8(log.Messages);
        if (!found.TrackComplete) {
            result.Error = result.Input + ": " + UnreadableStyleText() + "; nothing was written";
            return std::nullopt;
        }
        if (!found.PartTableFound)
            result.Warnings.push_back(NoPartTableText());
        conversion = ConvertStyleToAc7(*ws, convert);
    }
    result.Warnings.insert(result.Warnings.end(), conversion.Warnings.begin(), conversion.Warnings.end());
    result.Warnings = Utf8(result.Warnings);
    if (conversion.Ok())
        result.Elements = ElementLines(*ws, conversion, ckf);
    return Ac7FileOf(conversion);
}

// The outputs written so far in this run, and from which input.
using Written = std::map<std::string, std::string>;

void ConvertOne(const ConvertOptions& options, const Ac7ToneMap* map, Written& written, Result& result) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(result.Input, MaxStyleFileBytes);
    const bool ac7 = IsAc7Name(result.Input) || IsAc7Image(bytes) ||
                     Begins(bytes, Ac7Format::CkfBodyMagic, Ac7Format::MagicSize);
    const auto file = ac7 ? FromAc7(bytes, result) : FromCkfOrStyle(options, map, bytes, result);
    if (!file)
        return;
    if (!file->Ok()) {
        result.Problems = Utf8(file->Problems);
        result.Error = result.Input + ": " + file->Refusal + "; nothing was written";
        return;
    }
    result.Output = OutputPath(options, result.Input);
    const std::string target = PathUtf8(Utf8Path(result.Output).lexically_normal());
    if (const auto it = written.find(target); it != written.end()) {
        result.Error = target + ": also the output of " + it->second;
        result.Output.clear();
        return;
    }
    try {
        WriteFileAtomically(result.Output, file->Bytes, ExistingFor(options.Force));
    } catch (const FileExistsError&) {
        result.Error = result.Output + ": " + ExistsAlreadyText();
        result.Output.clear();
        return;
    }
    written.emplace(target, result.Input);
    result.Size = file->Bytes.size();
}

void PrintText(std::ostream& out, const Result& r) {
    out << "file: " << r.Input << " (" << r.Kind << ")\n";
    for (const auto& message : r.Messages)
        out << "message: " << OneLine(message) << '\n';
    for (const auto& line : r.Elements)
        out << "  " << line << '\n';
    for (const auto& warning : r.Warnings)
        out << "warning: " << warning << '\n';
    for (const auto& problem : r.Problems)
        out << "problem: " << problem << '\n';
    if (r.Error.empty())
        out << "output: " << r.Output << " (" << r.Size << " bytes)\n";
    else
        out << "error: " << r.Error << '\n';
}

void PrintJson(std::ostream& out, const Result& r) {
    PrintJsonLine(out, {{"file", r.Input},
                        {"kind", r.Kind},
                        {"output", TextOrNull(r.Output)},
                        {"messages", r.Messages},
                        {"elements", r.Elements},
                        {"size", r.Size},
                        {"warnings", r.Warnings},
                        {"problems", r.Problems},
                        {"error", TextOrNull(r.Error)}});
}

// The tone map's rules; false after saying why on err.
bool ReadToneMap(const std::string& path, Ac7ToneMap& map, std::ostream& err) {
    try {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
        const std::vector<std::string> problems =
            ParseAc7ToneMap(std::string(bytes.begin(), bytes.end()), map);
        for (const std::string& problem : problems)
            ReportFileError(err, path, problem);
        return problems.empty();
    } catch (const FileError& error) {
        ReportFileError(err, error.Path(), error.Reason());
        return false;
    }
}

} // namespace

bool WantsAc7(const ConvertOptions& options) {
    return options.Format == "ac7" || (options.Format.empty() && IsAc7Name(options.Output));
}

int RunAc7Convert(const ConvertOptions& options, std::ostream& out, std::ostream& err) {
    Ac7ToneMap map;
    if (!options.ToneMap.empty() && !ReadToneMap(options.ToneMap, map, err))
        return ExitFailed;
    if (!MakeOutputFolder(options, err))
        return ExitFailed;
    int status = ExitOk;
    Written written;
    for (const std::string& input : options.Inputs) {
        Result result;
        result.Input = input;
        try {
            ConvertOne(options, options.ToneMap.empty() ? nullptr : &map, written, result);
        } catch (const FileError& error) {
            result.Error = error.Path() + ": " + error.Reason();
        } catch (const std::bad_alloc&) {
            result.Error = NotEnoughMemoryText(input);
        }
        if (!result.Error.empty()) {
            status = ExitFailed;
            err << ProgramName << ": " << result.Error << '\n';
        }
        options.Json ? PrintJson(out, result) : PrintText(out, result);
    }
    return status;
}

} // namespace vorelin::cli
