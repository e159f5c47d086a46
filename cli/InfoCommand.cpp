// vorelin-cli info: what the Load command finds in each style file.
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/JsonLine.h"
#include "cli/Output.h"
#include "platform/FileIo.h"
#include "style/EventListing.h"
#include "style/StyleLoader.h"
#include "workspace/ChannelListing.h"

#include <exception>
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

// Row `row` of the event listing (the empty header row is row 0) as its five texts.
std::vector<std::string> ListingRowTexts(const Workspace& ws, std::size_t row) {
    std::vector<std::string> texts;
    for (const std::string& text : EventListingRow(ws, row))
        texts.push_back(Utf8(text));
    return texts;
}

// The hidden views are made a row and a line at a time as they are printed: the listing of a
// large style would take gigabytes whole.
void PrintHidden(std::ostream& out, const InfoOptions& options, const Workspace& ws) {
    if (options.LoadLog)
        for (const auto& line : ws.LoadLog)
            out << "log: " << TerminalText(Utf8(line)) << '\n';
    if (options.Listing) {
        for (std::size_t row = 1; row < EventListingRowCount(ws); ++row) {
            out << "event:";
            for (const auto& text : ListingRowTexts(ws, row))
                out << '\t' << TerminalText(text);
            out << '\n';
        }
    }
}

void PrintText(std::ostream& out, const std::string& path, const Loaded& loaded) {
    const Workspace& ws = *loaded.Ws;
    out << "file: " << path << '\n';
    for (const auto& message : loaded.Log.Messages)
        out << "message: " << TerminalLine(Utf8(message)) << '\n';
    out << "time signature: " << TerminalText(Utf8(ws.TimeSignatureText)) << '\n'
        << "ticks per quarter: " << ws.Ppqn << '\n'
        << "tempo: " << ws.TempoBpm << '\n'
        << "sections: " << ws.SectionCount << '\n';
    for (int s = 1; s <= ws.SectionCount; ++s) {
        out << TerminalText(Utf8(ws.SectionLines[static_cast<std::size_t>(s - 1)])) << '\n';
        for (const auto& line : ChannelLines(ws, s))
            out << "    " << TerminalText(line) << '\n';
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

void PrintLoadLog(JsonLine& line, const char* key, const Workspace& ws) {
    line.Key(key);
    line.BeginArray();
    for (const auto& text : ws.LoadLog)
        line.Value(Utf8(text));
    line.End();
}

void PrintJson(JsonLine& line, const InfoOptions& options, const std::string& path, const Loaded& loaded) {
    const Workspace& ws = *loaded.Ws;
    line.BeginObject();
    line.Member("file", path);
    line.Member("messages", Utf8(loaded.Log.Messages));
    line.Member("ppqn", ws.Ppqn);
    line.Member("tempo_bpm", ws.TempoBpm);
    line.Member("time_signature", Utf8(ws.TimeSignatureText));
    line.Member("section_count", ws.SectionCount);
    line.Key("sections");
    line.BeginArray();
    for (int s = 1; s <= ws.SectionCount; ++s)
        line.Value(SectionJson(ws, s));
    line.End();
    line.Member("warnings", loaded.Warnings);
    line.Member("error", loaded.Error.empty() ? json(nullptr) : json(loaded.Error));
    if (options.Listing) {
        line.Key("listing");
        line.BeginArray();
        for (std::size_t row = 1; row < EventListingRowCount(ws); ++row)
            line.Value(ListingRowTexts(ws, row));
        line.End();
    }
    // The load log under the name of the control that shows it, kept for the scripts that read
    // it, and under its own.
    if (options.LoadLog)
        for (const char* key : {"memo1", "log"})
            PrintLoadLog(line, key, ws);
    line.End();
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
    } catch (const std::exception& error) {
        ReportFileError(err, path, error.what());
    }
    return false;
}

// Describes one style; false when it failed, with the reason on err. A failure while its
// description is printed (memory, say) ends the description where it stopped, still JSON.
bool Describe(const InfoOptions& options, const std::string& path, std::ostream& out, std::ostream& err) {
    Loaded loaded;
    if (!Load(path, loaded, err))
        return false;
    // What was read is shown even for a file that is not a style; the status says it failed.
    if (!loaded.Error.empty())
        ReportFileError(err, path, loaded.Error);
    JsonLine line(out);
    try {
        if (options.Json) {
            PrintJson(line, options, path, loaded);
        } else {
            PrintText(out, path, loaded);
            PrintHidden(out, options, *loaded.Ws);
        }
    } catch (const std::bad_alloc&) {
        line.CloseAfterFailure();
        ReportFileError(err, path, "not enough memory to describe it");
        return false;
    } catch (const std::exception& error) {
        line.CloseAfterFailure();
        ReportFileError(err, path, error.what());
        return false;
    }
    return loaded.Error.empty();
}

} // namespace

int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err) {
    int status = ExitOk;
    for (const auto& path : options.Files)
        if (!Describe(options, path, out, err))
            status = ExitFailed;
    return status;
}

} // namespace vorelin::cli
