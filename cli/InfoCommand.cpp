// vorelin-cli info: what the Load command finds in each style file.
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "platform/FileIo.h"
#include "style/EventListing.h"
#include "style/StyleLoader.h"
#include "workspace/ChannelListing.h"

#include <memory>
#include <new>

namespace vorelin::cli {

namespace {

using json = nlohmann::ordered_json;

// What one load left: the workspace, its messages, and what the CLI makes of its findings.
struct Loaded {
    std::unique_ptr<Workspace> Ws;
    MessageLog Log;
    std::vector<std::string> Warnings; // UTF-8
    std::string Error;                 // UTF-8; empty for a readable style
};

std::vector<std::string> ChannelLines(const Workspace& ws, int s) {
    std::vector<std::string> lines;
    for (int c = 0; c < MidiChannels; ++c)
        lines.push_back(Utf8(ChannelLine(ws, s, c)));
    return lines;
}

// The event listing below its empty header row, each row as its five texts.
std::vector<std::vector<std::string>> ListingRows(const Workspace& ws) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t row = 1; row < EventListingRowCount(ws); ++row) {
        const ListingRow texts = EventListingRow(ws, row);
        rows.emplace_back();
        for (const std::string& text : texts)
            rows.back().push_back(Utf8(text));
    }
    return rows;
}

void PrintHidden(std::ostream& out, const InfoOptions& options, const Workspace& ws) {
    if (options.LoadLog)
        for (const auto& line : ws.LoadLog)
            out << "log: " << Utf8(line) << '\n';
    if (options.Listing) {
        for (const auto& row : ListingRows(ws)) {
            out << "event:";
            for (const auto& text : row)
                out << '\t' << text;
            out << '\n';
        }
    }
}

void PrintText(std::ostream& out, const std::string& path, const Loaded& loaded) {
    const Workspace& ws = *loaded.Ws;
    out << "file: " << path << '\n';
    for (const auto& message : loaded.Log.Messages)
        out << "message: " << OneLine(message) << '\n';
    out << "time signature: " << ws.TimeSignatureText << '\n'
        << "ticks per quarter: " << ws.Ppqn << '\n'
        << "tempo: " << ws.TempoBpm << '\n'
        << "sections: " << ws.SectionCount << '\n';
    for (int s = 1; s <= ws.SectionCount; ++s) {
        out << Utf8(ws.SectionLines[static_cast<std::size_t>(s - 1)]) << '\n';
        for (const auto& line : ChannelLines(ws, s))
            out << "    " << line << '\n';
    }
    for (const auto& warning : loaded.Warnings)
        out << "warning: " << warning << '\n';
    if (!loaded.Error.empty())
        out << "error: " << loaded.Error << '\n';
}

json SectionJson(const Workspace& ws, int s) {
    return {{"line", Utf8(ws.SectionLines[static_cast<std::size_t>(s - 1)])},
            {"name", Utf8(ws.SectionNames[s])},
            {"bars", ws.SectionBars[s]},
            {"start", ws.SectionStarts[s]},
            {"note_on_counts", ws.NoteOnCounts[s]},
            {"channels", ChannelLines(ws, s)}};
}

void PrintJson(std::ostream& out, const InfoOptions& options, const std::string& path, const Loaded& loaded) {
    const Workspace& ws = *loaded.Ws;
    json sections = json::array();
    for (int s = 1; s <= ws.SectionCount; ++s)
        sections.push_back(SectionJson(ws, s));
    json object = {{"file", path},
                   {"messages", Utf8(loaded.Log.Messages)},
                   {"ppqn", ws.Ppqn},
                   {"tempo_bpm", ws.TempoBpm},
                   {"time_signature", Utf8(ws.TimeSignatureText)},
                   {"section_count", ws.SectionCount},
                   {"sections", std::move(sections)},
                   {"warnings", loaded.Warnings},
                   {"error", loaded.Error.empty() ? json(nullptr) : json(loaded.Error)}};
    if (options.Listing)
        object["listing"] = ListingRows(ws);
    if (options.LoadLog)
        object["memo1"] = Utf8(ws.LoadLog);
    PrintJsonLine(out, object);
}

// Loads one style as if it were the first loaded in a new window; false when it could not be read
// at all (the reason is on err).
bool Load(const std::string& path, Loaded& loaded, std::ostream& err) {
    try {
        loaded.Ws = std::make_unique<Workspace>();
        const LoadFindings found = LoadStyle(*loaded.Ws, loaded.Log, path);
        if (!found.TrackComplete)
            loaded.Error = UnreadableStyleText();
        else if (!found.PartTableFound)
            loaded.Warnings.push_back(NoPartTableText());
        return true;
    } catch (const FileError& error) {
        ReportFileError(err, error.Path(), error.Reason());
    } catch (const std::bad_alloc&) {
        ReportFileError(err, path, "not enough memory to load it");
    }
    return false;
}

} // namespace

int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err) {
    int status = ExitOk;
    for (const auto& path : options.Files) {
        Loaded loaded;
        if (!Load(path, loaded, err)) {
            status = ExitFailed;
            continue;
        }
        // What was read is shown even for a file that is not a style; the status says it failed.
        if (!loaded.Error.empty()) {
            ReportFileError(err, path, loaded.Error);
            status = ExitFailed;
        }
        if (options.Json) {
            PrintJson(out, options, path, loaded);
        } else {
            PrintText(out, path, loaded);
            PrintHidden(out, options, *loaded.Ws);
        }
    }
    return status;
}

} // namespace vorelin::cli
