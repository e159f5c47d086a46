// vorelin-cli audition: the stream that play would play, with the wait the player gives each record,
// printed instead of played.
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "playback/Player.h"
#include "workspace/MidiBytes.h"
#include "workspace/TextFormat.h"

#include <cstdint>
#include <vector>

namespace vorelin::cli {

namespace {

using json = nlohmann::ordered_json;

constexpr const char* CommandName = "audition";

struct Played {
    std::vector<TimedEvent> Records;
    std::vector<std::int64_t> WaitsMs;
    std::int64_t TotalMs = 0;
    std::uint64_t NoteCount = 0; // note-on statuses, rests included, as the player counts them
};

Played Schedule(PlayableStream& built) {
    Played played;
    built.Stream.Seek(0);
    TimedEvent event;
    while (ReadTimedEvent(built.Stream, event)) {
        const std::int64_t wait = WaitMs(DelayTicks(event), built.Ppqn, built.Bpm);
        played.Records.push_back(event);
        played.WaitsMs.push_back(wait);
        played.TotalMs += wait;
        if (IsNoteOn(event.Status))
            ++played.NoteCount;
    }
    return played;
}

const char* KindName(SelectionKind kind) {
    switch (kind) {
    case SelectionKind::StyleChannel:
        return "channel";
    case SelectionKind::CkfPart:
        return "part";
    case SelectionKind::CkfSection:
        break;
    }
    return "section";
}

json SelectionJson(const Workspace& ws, const Selection& selection) {
    json value = {{"kind", KindName(selection.Kind)}, {"text", SelectionText(ws, selection)}};
    if (selection.Kind == SelectionKind::StyleChannel) {
        value["style_section"] = selection.StyleSection;
        value["channel"] = selection.Channel;
    } else {
        value["ckf_section"] = selection.CkfSection;
        if (selection.Kind == SelectionKind::CkfPart)
            value["ckf_part"] = selection.CkfPart;
    }
    return value;
}

void PrintJson(std::ostream& out, const AuditionOptions& options, const LoadedFile& loaded,
               const PlayableStream& built, const Played& played, const std::vector<std::string>& log) {
    json records = json::array();
    for (const TimedEvent& event : played.Records)
        records.push_back({event.Time, event.Status, event.Data1, event.Data2});
    PrintJsonLine(out, {{"file", options.Given.File},
                        {"selection", SelectionJson(*loaded.Ws, loaded.Chosen)},
                        {"ppqn", built.Ppqn},
                        {"bpm", built.Bpm},
                        {"records", std::move(records)},
                        {"waits_ms", played.WaitsMs},
                        {"total_ms", played.TotalMs},
                        {"note_count", played.NoteCount},
                        {"log", Utf8(log)},
                        {"messages", Utf8(loaded.Log.Messages)}});
}

// One record a line: its delay in ticks, its three bytes, and the wait before it.
void PrintText(std::ostream& out, const AuditionOptions& options, const LoadedFile& loaded,
               const PlayableStream& built, const Played& played) {
    out << "file: " << options.Given.File << '\n';
    for (const auto& message : loaded.Log.Messages)
        out << "message: " << OneLine(message) << '\n';
    out << SelectionText(*loaded.Ws, loaded.Chosen) << ", " << built.Ppqn << " ticks per quarter, "
        << built.Bpm << " beats per minute\n"
        << "     ticks status data1 data2    wait ms\n";
    for (std::size_t i = 0; i < played.Records.size(); ++i) {
        const TimedEvent& event = played.Records[i];
        out << Format("%10u     %.2X    %.2X    %.2X %10lld%s\n", event.Time, event.Status, event.Data1,
                      event.Data2, static_cast<long long>(played.WaitsMs[i]), IsRest(event) ? "  rest" : "");
    }
    out << played.Records.size() << " records, " << played.NoteCount << " notes, " << played.TotalMs
        << " ms a pass\n";
}

} // namespace

int RunAudition(const AuditionOptions& options, std::ostream& out, std::ostream& err) {
    LoadedFile loaded;
    const int status = LoadSelection(CommandName, options.Given, options.Chosen, loaded, err);
    if (status != ExitOk)
        return status;
    Workspace& ws = *loaded.Ws;
    SelectInWindow(ws, loaded.Chosen);
    PlayableStream built = BuildSelectionStream(loaded, loaded.Chosen);
    const Played played = Schedule(built);
    const bool logged = loaded.Chosen.Kind == SelectionKind::CkfSection;
    if (options.Json)
        PrintJson(out, options, loaded, built, played,
                  logged ? ConversionLogLines(ws) : std::vector<std::string>{});
    else
        PrintText(out, options, loaded, built, played);
    return ExitOk;
}

} // namespace vorelin::cli
