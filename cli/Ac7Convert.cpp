// vorelin-cli convert --format ac7: each style, CKF file or AC7 file into an AC7 rhythm of the
// chosen generation, writing only what the program's own AC7 checker accepts. The batch is
// ConvertBatch's; this is what the AC7 format plugs into it.
#include "ac7/Ac7Reader.h"
#include "ac7/Ac7Writer.h"
#include "ckf/CkfLoader.h"
#include "ckf/CkfReader.h"
#include "cli/Ac7Cli.h"
#include "cli/CliSupport.h"
#include "cli/ConvertBatch.h"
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
#include <memory>
#include <optional>

namespace vorelin::cli {

namespace {

// Where the file came from, and what each element holds.
class Ac7Report : public FormatReport {
public:
    std::string Kind;                  // "style", "ckf" or "ac7"
    std::vector<std::string> Elements; // one line per element: its bars and where its tracks come from

    void AppendToFileLine(std::string& text) const override { text.append(" (").append(Kind).append(")"); }
    void AppendLines(std::string& text) const override {
        for (const auto& line : Elements)
            text.append("  ").append(TerminalText(line)).append("\n");
    }
    void AddLeadingMembers(nlohmann::ordered_json& line) const override { line["kind"] = Kind; }
    void AddMembers(nlohmann::ordered_json& line) const override { line["elements"] = Elements; }
};

// The size test comes first, so a file shorter than the magic gives false and memcmp does not read
// past its end.
bool Begins(const std::vector<std::uint8_t>& bytes, const char* magic, std::size_t size) {
    return bytes.size() >= size && std::memcmp(bytes.data(), magic, size) == 0;
}

// What convert says of an AC7 input of another generation than --generation asks: an AC7 input is
// written back as it was read, its elements never laid out again.
std::string KeptGenerationText(Ac7Generation asked, std::size_t elements) {
    return Format("--generation %d does not apply to an AC7 file: it keeps its %zu elements, written back "
                  "as read",
                  Ac7ElementCount(asked), elements);
}

// asked: the generation that --generation gave, if it was given.
std::optional<Ac7FileResult> FromAc7(const std::vector<std::uint8_t>& bytes, const Ac7ConvertOptions& convert,
                                     std::optional<Ac7Generation> asked, ConvertReport& report,
                                     Ac7Report& details) {
    details.Kind = "ac7";
    Ac7FileResult file = WriteBackAc7File(bytes);
    if (!file.Problems.empty()) {
        report.Problems = Utf8(file.Problems);
        report.Error =
            report.Input +
            ": not an AC7 file the program can read (see vorelin-cli ac7-info); nothing was written";
        return std::nullopt;
    }
    report.Warnings = Utf8(file.Warnings);
    for (const std::string& warning : Ac7CopyWarnings(convert.ToneMap))
        report.Warnings.push_back(Utf8(warning));
    if (asked) {
        const int elements = ReadAc7(file.Bytes).ElementCount;
        if (elements != Ac7ElementCount(*asked))
            report.Warnings.push_back(KeptGenerationText(*asked, static_cast<std::size_t>(elements)));
    }
    return file;
}

// Loads the CKF file or the style into ws (a load starts from a fresh workspace, so one workspace
// serves every input a thread converts) and converts it.
std::optional<Ac7Conversion> LoadAndConvert(Workspace& ws, const Ac7ConvertOptions& convert,
                                            const std::vector<std::uint8_t>& bytes, bool ckf,
                                            ConvertReport& report) {
    if (ckf) {
        const std::vector<std::string> problems = LoadCkf(ws, bytes);
        if (!problems.empty()) {
            report.Problems = Utf8(problems);
            report.Error =
                report.Input +
                ": not a CKF file the program can read (see vorelin-cli ckf-info); nothing was written";
            return std::nullopt;
        }
        ws.StyleFileName = report.Input;
        return ConvertCkfToAc7(ws, convert);
    }
    MessageLog log;
    const LoadFindings found = LoadStyleImage(ws, log, report.Input, bytes);
    report.Messages = Utf8(log.Messages);
    if (!found.TrackComplete) {
        report.Error = report.Input + ": " + UnreadableStyleText() + "; nothing was written";
        return std::nullopt;
    }
    if (!found.PartTableFound)
        report.Warnings.push_back(NoPartTableText());
    return ConvertStyleToAc7(ws, convert);
}

std::optional<Ac7FileResult> FromCkfOrStyle(Workspace& ws, const Ac7ConvertOptions& convert,
                                            const std::vector<std::uint8_t>& bytes, ConvertReport& report,
                                            Ac7Report& details) {
    const bool ckf = IsCkfFile(report.Input, bytes);
    details.Kind = ckf ? "ckf" : "style";
    const std::optional<Ac7Conversion> conversion = LoadAndConvert(ws, convert, bytes, ckf, report);
    if (!conversion)
        return std::nullopt;
    report.Warnings.insert(report.Warnings.end(), conversion->Warnings.begin(), conversion->Warnings.end());
    report.Warnings = Utf8(report.Warnings);
    if (conversion->Ok())
        details.Elements = Utf8(Ac7ElementLines(ws, *conversion, ckf));
    return Ac7FileOf(*conversion);
}

class Ac7ConvertFormat : public ConvertFormat {
public:
    Ac7ConvertFormat(const ConvertOptions& options, const Ac7ToneMap* map)
        : m_convert{GenerationOf(options), map, options.KeepVolumes, options.ElementChoices} {
        if (options.Generation != 0)
            m_asked = m_convert.Generation;
    }

    std::string FileNameOf(const std::string& input) const override { return PresetAc7FileName(input); }

    std::unique_ptr<FormatReport> EmptyDetails() const override { return std::make_unique<Ac7Report>(); }

    std::optional<std::vector<std::uint8_t>> Convert(Workspace& ws, ConvertReport& report) const override {
        auto details = std::make_unique<Ac7Report>();
        Ac7Report& kept = *details;
        report.Details = std::move(details);
        const std::vector<std::uint8_t> bytes = ReadWholeFile(report.Input, MaxStyleFileBytes);
        const bool ac7 = IsAc7Name(report.Input) || IsAc7Image(bytes) ||
                         Begins(bytes, Ac7Format::CkfBodyMagic, Ac7Format::MagicSize);
        auto file = ac7 ? FromAc7(bytes, m_convert, m_asked, report, kept)
                        : FromCkfOrStyle(ws, m_convert, bytes, report, kept);
        if (!file)
            return std::nullopt;
        if (!file->Ok()) {
            report.Problems = Utf8(file->Problems);
            report.Error = report.Input + ": " + file->Refusal + "; nothing was written";
            return std::nullopt;
        }
        return std::move(file->Bytes);
    }

private:
    Ac7ConvertOptions m_convert;
    std::optional<Ac7Generation> m_asked; // --generation, where it was given
};

// The tone map's rules; false after saying why on err.
bool ReadToneMap(const std::string& path, Ac7ToneMap& map, std::ostream& err) {
    try {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
        const std::vector<std::string> problems =
            ParseAc7ToneMap(std::string(bytes.begin(), bytes.end()), map);
        for (const std::string& problem : problems)
            ReportFileError(err, path, TerminalText(Utf8(problem)));
        return problems.empty();
    } catch (const FileError& error) {
        ReportFileError(err, error.Path(), error.Reason());
        return false;
    }
}

} // namespace

// An explicit format wins over the file name: another --format with -o x.ac7 gives false.
bool WantsAc7(const ConvertOptions& options) {
    return options.Format == "ac7" || (options.Format.empty() && IsAc7Name(options.Output));
}

Ac7Generation GenerationOf(const ConvertOptions& options) {
    return options.Generation == 6 ? Ac7Generation::Six : Ac7Generation::Twelve;
}

int RunAc7Convert(const ConvertOptions& options, std::ostream& out, std::ostream& err) {
    Ac7ToneMap map;
    if (!options.ToneMap.empty() && !ReadToneMap(options.ToneMap, map, err))
        return ExitFailed;
    return RunConvertBatch(options, Ac7ConvertFormat(options, options.ToneMap.empty() ? nullptr : &map), out,
                           err);
}

} // namespace vorelin::cli

namespace vorelin::cli {

std::optional<std::vector<std::uint8_t>> ConvertToAc7(Workspace& ws, ConvertReport& report) {
    const ConvertOptions defaults;
    return Ac7ConvertFormat(defaults, nullptr).Convert(ws, report);
}

} // namespace vorelin::cli
