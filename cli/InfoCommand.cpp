// vorelin-cli info: what the Load command finds in each style file.
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/Json.h"
#include "platform/FileIo.h"
#include "style/StyleLoader.h"
#include "workspace/ChannelListing.h"

#include <memory>

namespace vorelin::cli {

namespace {

std::vector<std::string> ChannelLines(const Workspace& ws, int s) {
    std::vector<std::string> lines;
    for (int c = 0; c < MidiChannels; ++c)
        lines.push_back(Utf8(ChannelLine(ws, s, c)));
    return lines;
}

void PrintText(std::ostream& out, const std::string& path, const Workspace& ws, const MessageLog& log) {
    out << "file: " << path << '\n';
    for (const auto& message : log.Messages)
        out << "message: " << OneLine(message) << '\n';
    out << "time signature: " << ws.Edit4 << '\n'
        << "ticks per quarter: " << ws.Ppqn << '\n'
        << "tempo: " << ws.TempoBpm << '\n'
        << "sections: " << ws.SectionCount << '\n';
    for (int s = 1; s <= ws.SectionCount; ++s) {
        out << Utf8(ws.ListBox1[static_cast<std::size_t>(s - 1)]) << '\n';
        for (const auto& line : ChannelLines(ws, s))
            out << "    " << line << '\n';
    }
}

void PrintJson(std::ostream& out, const std::string& path, const Workspace& ws, const MessageLog& log) {
    JsonWriter json(out);
    json.BeginObject();
    json.Key("file");
    json.String(path);
    json.Key("messages");
    json.Strings(Utf8(log.Messages));
    json.Key("ppqn");
    json.Number(ws.Ppqn);
    json.Key("tempo_bpm");
    json.Number(ws.TempoBpm);
    json.Key("time_signature");
    json.String(Utf8(ws.Edit4));
    json.Key("section_count");
    json.Number(ws.SectionCount);
    json.Key("sections");
    json.BeginArray();
    for (int s = 1; s <= ws.SectionCount; ++s) {
        json.BeginObject();
        json.Key("line");
        json.String(Utf8(ws.ListBox1[static_cast<std::size_t>(s - 1)]));
        json.Key("name");
        json.String(Utf8(ws.SectionNames[s]));
        json.Key("bars");
        json.Number(ws.SectionBars[s]);
        json.Key("start");
        json.Number(ws.SectionStarts[s]);
        json.Key("note_on_counts");
        json.Numbers(ws.NoteOnCounts[s], MidiChannels);
        json.Key("channels");
        json.Strings(ChannelLines(ws, s));
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    out << '\n';
}

} // namespace

int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool asJson = false;
    std::vector<std::string> files;
    for (const auto& arg : args) {
        if (arg == "--json")
            asJson = true;
        else if (arg.size() > 1 && arg[0] == '-') {
            err << "vorelin-cli info: unknown option '" << arg << "'\n";
            return 2;
        } else
            files.push_back(arg);
    }
    if (files.empty()) {
        err << "usage: vorelin-cli info STYLE.sty... [--json]\n";
        return 2;
    }
    int status = 0;
    for (const auto& path : files) {
        // Each file is read as if it were the first loaded in a new window.
        auto ws = std::make_unique<Workspace>();
        MessageLog log;
        try {
            LoadStyle(*ws, log, path);
        } catch (const FileError& error) {
            ReportFileError(err, error.Path(), error.Reason());
            status = 1;
            continue;
        }
        if (asJson)
            PrintJson(out, path, *ws, log);
        else
            PrintText(out, path, *ws, log);
    }
    return status;
}

} // namespace vorelin::cli
