// vorelin-cli ckf-info: what each CKF file holds and every fault the reader finds in it.
#include "ckf/CkfReader.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "platform/FileIo.h"
#include "workspace/Cp1252.h"
#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"

#include <cstddef>
#include <new>

namespace vorelin::cli {

namespace {

using json = nlohmann::ordered_json;

// Without the table there is no signature to show. The JSON then carries an empty string rather
// than "0/0", and PrintText does not ask for one.
std::string TimeSignatureText(const CkfReport& report) {
    if (!report.HasTable)
        return std::string();
    return std::to_string(report.TimeSigNum) + "/" + std::to_string(report.TimeSigDen);
}

// The order of the fields is that of the heading PrintSections prints, the only place where the
// text output names them; change both together.
std::string SettingText(const PartSetting& s) {
    const unsigned fields[] = {s.Tone, s.Bank, s.Volume, s.Pane, s.Reverb, s.Chorus, s.Table, s.Break};
    std::string text;
    for (unsigned value : fields) {
        // An empty text marks the first field, since a number never adds an empty string. This
        // puts the slash between values and not in front.
        if (!text.empty())
            text += '/';
        text += std::to_string(value);
    }
    return text;
}

// One part on a line of its own, in columns: name, where its pattern is, what it holds.
std::string PartText(int p, const CkfPartReport& part) {
    // The casts give the variadic call the exact types that %u and %llu read. A field whose type
    // changes needs its cast or its format changed with it.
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

// The table and the header are tested apart, so a damaged file still shows whichever of them was
// read. The problems follow in either case, and "no problems" comes only from Valid().
void PrintText(std::ostream& out, const std::string& path, const CkfReport& report) {
    out << "file: " << path << '\n' << "size: " << report.FileSize << " bytes\n";
    if (report.HasTable) {
        // The conversion to unsigned makes the stream print a number; a byte-sized field would
        // otherwise come out as a character.
        out << "style name: \"" << TerminalText(Utf8(report.StyleName)) << "\"\n"
            << "tempo: " << unsigned{report.Tempo} << '\n'
            << "time signature: " << TimeSignatureText(report) << '\n';
    }
    if (report.HasHeader)
        out << "body size: " << report.HeaderBodySize << '\n';
    if (report.HasTable)
        PrintSections(out, report);
    for (const auto& problem : report.Problems)
        out << "problem: " << TerminalText(Utf8(problem)) << '\n';
    if (report.Valid())
        out << "no problems\n";
}

// The keys are the words of the text heading in the same order, which ordered_json keeps.
json SettingJson(const PartSetting& s) {
    return {{"tone", s.Tone},     {"bank", s.Bank},     {"volume", s.Volume}, {"pane", s.Pane},
            {"reverb", s.Reverb}, {"chorus", s.Chorus}, {"table", s.Table},   {"break", s.Break}};
}

json PartJson(int p, const CkfPartReport& part) {
    return {{"name", CkfPartNames[p]},
            {"offset", part.Offset},
            {"size", part.Size},
            {"events", part.Events.size()},
            {"notes", part.Notes},
            {"length_ticks", part.LengthTicks},
            {"settings", SettingJson(part.Setting)}};
}

json SectionsJson(const CkfReport& report) {
    json sections = json::array();
    // A file too short for its section table has no sections to show.
    for (int j = 0; report.HasTable && j < CkfSections; ++j) {
        const CkfSectionReport& section = report.Sections[static_cast<std::size_t>(j)];
        json parts = json::array();
        for (int p = 0; p < CkfParts; ++p)
            parts.push_back(PartJson(p, section.Parts[static_cast<std::size_t>(p)]));
        sections.push_back(
            {{"name", CkfSectionNames[j]}, {"bars", section.Bars}, {"parts", std::move(parts)}});
    }
    // Without a table this is an empty array, not null, so a reader of the JSON can loop over it
    // without a check.
    return sections;
}

// Unlike PrintText, this writes every key for every file. The tempo and body size are therefore
// printed even where HasTable or HasHeader is false, and a reader has to look at "valid" and
// "problems" before using them.
void PrintJson(std::ostream& out, const std::string& path, const CkfReport& report) {
    PrintJsonLine(out, {{"file", path},
                        {"size", report.FileSize},
                        {"style_name", Cp1252ToUtf8(report.StyleName)},
                        {"tempo", report.Tempo},
                        {"time_signature", TimeSignatureText(report)},
                        {"body_size", report.HeaderBodySize},
                        {"sections", SectionsJson(report)},
                        {"problems", Utf8(report.Problems)},
                        {"valid", report.Valid()}});
}

} // namespace

int RunCkfInfo(const CkfInfoOptions& options, std::ostream& out, std::ostream& err) {
    // ReportEachFile takes its report type from what the lambda returns, and calls one of the two
    // printers according to options.Json. Both printers must therefore keep the same parameters:
    // stream, path, report.
    return ReportEachFile(
        options.Files, options.Json, out, err,
        [](const std::vector<std::uint8_t>& bytes) { return ReadCkf(bytes); }, PrintJson, PrintText);
}

} // namespace vorelin::cli
