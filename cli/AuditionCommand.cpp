// vorelin-cli audition: the stream that play would play, with the wait the player gives each record,
// printed instead of played.
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/JsonLine.h"
#include "cli/Output.h"
#include "playback/Player.h"
#include "workspace/MidiBytes.h"
#include "workspace/TextFormat.h"

#include <cstdint>
#include <exception>
#include <new>
#include <variant>
#include <vector>

namespace vorelin::cli {

namespace {

using json = nlohmann::ordered_json;

constexpr const char* CommandName = "audition";

// What one pass of the stream comes to, as the player plays it.
struct PassTotals {
    std::size_t Records = 0;
    std::int64_t TotalMs = 0;
    std::uint64_t NoteCount = 0; // note-on statuses, rests included, as the player counts them
};

// Calls visit(event, wait) for every record of the stream in turn, with the wait the player gives
// it, and adds them up. The stream is read where it is, never copied: it can hold millions.
template <typename Visit> PassTotals EachRecord(PlayableStream& built, Visit visit) {
    PassTotals totals;
    built.Stream.Seek(0);
    for (TimedEvent event; ReadTimedEvent(built.Stream, event);) {
        const std::int64_t wait = WaitMs(DelayTicks(event), built.Ppqn, built.Bpm);
        visit(event, wait);
        ++totals.Records;
        totals.TotalMs += wait;
        if (IsNoteOn(event.Status))
            ++totals.NoteCount;
    }
    return totals;
}

// The JSON gives an AC7 element and its part as it gives a CKF section and part.
const char* KindName(const StyleChannelSelection&) {
    return "channel";
}
const char* KindName(const CkfPartSelection&) {
    return "part";
}
const char* KindName(const CkfSectionSelection&) {
    return "section";
}
const char* KindName(const Ac7ElementSelection&) {
    return "section";
}
const char* KindName(const Ac7PartSelection&) {
    return "part";
}

void AddNumbers(json& value, const StyleChannelSelection& selection) {
    value["style_section"] = selection.Section;
    value["channel"] = selection.Channel;
}
void AddNumbers(json& value, const CkfPartSelection& selection) {
    value["ckf_section"] = selection.Section;
    value["ckf_part"] = selection.Part;
}
void AddNumbers(json& value, const CkfSectionSelection& selection) {
    value["ckf_section"] = selection.Section;
}
void AddNumbers(json& value, const Ac7ElementSelection& selection) {
    value["ckf_section"] = selection.Element;
}
void AddNumbers(json& value, const Ac7PartSelection& selection) {
    value["ckf_section"] = selection.Element;
    value["ckf_part"] = selection.Part;
}

json SelectionJson(const Workspace& ws, const Selection& selection) {
    json value;
    std::visit(
        [&](const auto& chosen) {
            value = {{"kind", KindName(chosen)}, {"text", SelectionText(ws, selection)}};
            AddNumbers(value, chosen);
        },
        selection);
    return value;
}

// The records and their waits are printed as the stream is read, twice: the JSON of millions of
// records would take gigabytes whole.
void PrintJson(JsonLine& line, const AuditionOptions& options, const LoadedFile& loaded,
               PlayableStream& built, const std::vector<std::string>& log) {
    line.BeginObject();
    line.Member("file", options.Given.File);
    line.Member("selection", SelectionJson(*loaded.Ws, loaded.Chosen));
    line.Member("ppqn", built.Ppqn);
    line.Member("bpm", built.Bpm);
    line.Key("records");
    line.BeginArray();
    EachRecord(built, [&](const TimedEvent& event, std::int64_t) {
        line.Value(json::array({event.Time, event.Status, event.Data1, event.Data2}));
    });
    line.End();
    line.Key("waits_ms");
    line.BeginArray();
    const PassTotals totals =
        EachRecord(built, [&](const TimedEvent&, std::int64_t wait) { line.Value(wait); });
    line.End();
    line.Member("total_ms", totals.TotalMs);
    line.Member("note_count", totals.NoteCount);
    line.Member("log", Utf8(log));
    line.Member("messages", Utf8(loaded.Log.Messages));
    line.End();
}

// One record a line: its delay in ticks, its three bytes, and the wait before it.
void PrintText(std::ostream& out, const AuditionOptions& options, const LoadedFile& loaded,
               PlayableStream& built) {
    out << "file: " << options.Given.File << '\n';
    for (const auto& message : loaded.Log.Messages)
        out << "message: " << TerminalLine(Utf8(message)) << '\n';
    out << TerminalText(SelectionText(*loaded.Ws, loaded.Chosen)) << ", " << built.Ppqn
        << " ticks per quarter, " << built.Bpm << " beats per minute\n"
        << "     ticks status data1 data2    wait ms\n";
    const PassTotals totals = EachRecord(built, [&](const TimedEvent& event, std::int64_t wait) {
        out << Format("%10u     %.2X    %.2X    %.2X %10lld%s\n", event.Time, event.Status, event.Data1,
                      event.Data2, static_cast<long long>(wait), IsRest(event) ? "  rest" : "");
    });
    out << totals.Records << " records, " << totals.NoteCount << " notes, " << totals.TotalMs
        << " ms a pass\n";
}

// Builds the stream the selection plays and lists it.
void List(const AuditionOptions& options, LoadedFile& loaded, JsonLine& line, std::ostream& out) {
    Workspace& ws = *loaded.Ws;
    SelectInWindow(ws, loaded.Chosen);
    PlayableStream built = BuildSelectionStream(loaded, loaded.Chosen);
    const bool logged = std::holds_alternative<CkfSectionSelection>(loaded.Chosen);
    if (options.Json)
        PrintJson(line, options, loaded, built, logged ? ConversionLogLines(ws) : std::vector<std::string>{});
    else
        PrintText(out, options, loaded, built);
}

} // namespace

int RunAudition(const AuditionOptions& options, std::ostream& out, std::ostream& err) {
    LoadedFile loaded;
    const int status = LoadSelection(CommandName, options.Given, loaded, err);
    if (status != ExitOk)
        return status;
    JsonLine line(out);
    try {
        List(options, loaded, line, out);
        return ExitOk;
    } catch (const std::bad_alloc&) {
        line.CloseAfterFailure();
        ReportFileError(err, options.Given.File, "not enough memory to list its stream");
    } catch (const std::exception& error) {
        line.CloseAfterFailure();
        ReportFileError(err, options.Given.File, error.what());
    }
    return ExitFailed;
}

} // namespace vorelin::cli
