// vorelin-cli ckf-info: what each CKF file holds and every fault the reader finds in it.
#include "ckf/CkfReader.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "platform/FileIo.h"
#include "workspace/Cp1252.h"
#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"

#include <cstddef>

namespace vorelin::cli {

namespace {

constexpr const char* Usage = "usage: vorelin-cli ckf-info FILE.ckf... [--json]\n";
constexpr int StatusProblems = 1;
constexpr int StatusUsage = 2;

std::string TimeSignatureText(const CkfReport& report) {
    if (!report.HasTable)
        return std::string();
    return std::to_string(report.TimeSigNum) + "/" + std::to_string(report.TimeSigDen);
}

std::string SettingText(const PartSetting& s) {
    const unsigned fields[] = {s.Tone, s.Bank, s.Volume, s.Pane, s.Reverb, s.Chorus, s.Table, s.Break};
    std::string text;
    for (unsigned value : fields) {
        if (!text.empty())
            text += '/';
        text += std::to_string(value);
    }
    return text;
}

// One part on a line of its own, in columns: name, where its pattern is, what it holds.
std::string PartText(int p, const CkfPartReport& part) {
    return Format("    %-6s offset %5u size %5zu  %4zu events %4zu notes %6llu ticks  settings %s",
                  CkfPartNames[p], static_cast<unsigned>(part.Offset), part.Size, part.Events.size(),
                  part.Notes, static_cast<unsigned long long>(part.LengthTicks),
                  SettingText(part.Setting).c_str());
}

void PrintSections(std::ostream& out, const CkfReport& report) {
    out << "settings: tone/bank/volume/pane/reverb/chorus/table/break\n";
    for (int j = 0; j < CkfSections; ++j) {
        const CkfSectionReport& section = report.Sections[static_cast<std::size_t>(j)];
        out << CkfSectionNames[j] << " (" << section.Bars << (section.Bars == 1 ? " bar)\n" : " bars)\n");
        for (int p = 0; p < CkfParts; ++p)
            out << PartText(p, section.Parts[static_cast<std::size_t>(p)]) << '\n';
    }
}

void PrintText(std::ostream& out, const std::string& path, const CkfReport& report) {
    out << "file: " << path << '\n' << "size: " << report.FileSize << " bytes\n";
    if (report.HasTable) {
        out << "style name: \"" << Cp1252ToUtf8(report.StyleName) << "\"\n"
            << "tempo: " << unsigned{report.Tempo} << '\n'
            << "time signature: " << TimeSignatureText(report) << '\n';
    }
    if (report.HasHeader)
        out << "body size: " << report.HeaderBodySize << '\n';
    if (report.HasTable)
        PrintSections(out, report);
    for (const auto& problem : report.Problems)
        out << "problem: " << Cp1252ToUtf8(problem) << '\n';
    if (report.Valid())
        out << "no problems\n";
}

void WriteSetting(JsonWriter& json, const PartSetting& s) {
    const struct {
        const char* Key;
        std::uint8_t Value;
    } fields[] = {{"tone", s.Tone},     {"bank", s.Bank},     {"volume", s.Volume}, {"pane", s.Pane},
                  {"reverb", s.Reverb}, {"chorus", s.Chorus}, {"table", s.Table},   {"break", s.Break}};
    json.BeginObject();
    for (const auto& field : fields) {
        json.Key(field.Key);
        json.Number(field.Value);
    }
    json.EndObject();
}

void WritePart(JsonWriter& json, int p, const CkfPartReport& part) {
    json.BeginObject();
    json.Key("name");
    json.String(CkfPartNames[p]);
    json.Key("offset");
    json.Number(part.Offset);
    json.Key("size");
    json.Number(static_cast<std::int64_t>(part.Size));
    json.Key("events");
    json.Number(static_cast<std::int64_t>(part.Events.size()));
    json.Key("notes");
    json.Number(static_cast<std::int64_t>(part.Notes));
    json.Key("length_ticks");
    json.Number(static_cast<std::int64_t>(part.LengthTicks));
    json.Key("settings");
    WriteSetting(json, part.Setting);
    json.EndObject();
}

void WriteSections(JsonWriter& json, const CkfReport& report) {
    json.BeginArray();
    // A file too short for its section table has no sections to show.
    for (int j = 0; report.HasTable && j < CkfSections; ++j) {
        const CkfSectionReport& section = report.Sections[static_cast<std::size_t>(j)];
        json.BeginObject();
        json.Key("name");
        json.String(CkfSectionNames[j]);
        json.Key("bars");
        json.Number(section.Bars);
        json.Key("parts");
        json.BeginArray();
        for (int p = 0; p < CkfParts; ++p)
            WritePart(json, p, section.Parts[static_cast<std::size_t>(p)]);
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
}

void WriteReport(JsonWriter& json, const std::string& path, const CkfReport& report) {
    json.BeginObject();
    json.Key("file");
    json.String(path);
    json.Key("size");
    json.Number(static_cast<std::int64_t>(report.FileSize));
    json.Key("style_name");
    json.String(Cp1252ToUtf8(report.StyleName));
    json.Key("tempo");
    json.Number(report.Tempo);
    json.Key("time_signature");
    json.String(TimeSignatureText(report));
    json.Key("body_size");
    json.Number(report.HeaderBodySize);
    json.Key("sections");
    WriteSections(json, report);
    json.Key("problems");
    json.BeginArray();
    for (const auto& problem : report.Problems)
        json.String(Cp1252ToUtf8(problem));
    json.EndArray();
    json.Key("valid");
    json.Bool(report.Valid());
    json.EndObject();
}

// Splits the arguments into file names and the --json flag; false on an unknown option.
bool ParseArgs(const std::vector<std::string>& args, std::vector<std::string>& files, bool& asJson,
               std::ostream& err) {
    bool optionsEnded = false;
    for (const auto& arg : args) {
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--json") {
            asJson = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            err << "vorelin-cli ckf-info: unknown option '" << arg << "'\n" << Usage;
            return false;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        err << Usage;
        return false;
    }
    return true;
}

} // namespace

int RunCkfInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> files;
    bool asJson = false;
    if (!ParseArgs(args, files, asJson, err))
        return StatusUsage;
    int status = 0;
    bool first = true;
    for (const auto& path : files) {
        CkfReport report;
        try {
            report = ReadCkf(ReadWholeFile(path));
        } catch (const FileError& error) {
            ReportFileError(err, error.Path(), error.Reason());
            status = StatusProblems;
            continue;
        }
        if (!report.Valid())
            status = StatusProblems;
        if (asJson) {
            // One object per line, as the other commands print them.
            JsonWriter json(out);
            WriteReport(json, path, report);
            out << '\n';
        } else {
            out << (first ? "" : "\n");
            PrintText(out, path, report);
        }
        first = false;
    }
    return status;
}

} // namespace vorelin::cli
