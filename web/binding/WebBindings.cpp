// The page's side of the core: WebSession's calls as a JavaScript class, its results as plain
// objects (WebValues.h).
#include "WebSession.h"
#include "WebValues.h"

#include "style/StyleLoader.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

namespace vorelin::web {

namespace {

using emscripten::val;

val OpenObject(const OpenResult& result) {
    val object = val::object();
    object.set("loaded", result.Loaded);
    object.set("messages", Strings(result.Messages));
    object.set("warnings", Strings(result.Warnings));
    object.set("problems", Strings(result.Problems));
    object.set("error", result.Error);
    object.set("elements", Strings(result.Elements));
    return object;
}

// The word the page reads as "kind" in Views; a kind other than these three gives an empty text.
const char* KindName(InputKind kind) {
    switch (kind) {
    case InputKind::Style:
        return "style";
    case InputKind::Ckf:
        return "ckf";
    case InputKind::Ac7:
        return "ac7";
    default:
        return "";
    }
}

val ConvertObject(const ConvertResult& result) {
    val object = val::object();
    // A failed conversion hands over null instead of an array, so the page can tell "no file" from
    // a file without bytes. The messages, warnings and problems are set either way.
    object.set("bytes", result.Error.empty() ? Bytes(result.Bytes) : val::null());
    object.set("fileName", result.FileName);
    object.set("messages", Strings(result.Messages));
    object.set("warnings", Strings(result.Warnings));
    object.set("problems", Strings(result.Problems));
    object.set("error", result.Error);
    object.set("elements", Strings(result.Elements));
    return object;
}

val SendFileObject(const SendFile& send) {
    val object = val::object();
    object.set("rhythm", send.Rhythm);
    // Null under the same rule as in ConvertObject: bytes are there only when error is empty.
    object.set("bytes", send.Error.empty() ? Bytes(send.Bytes) : val::null());
    object.set("fileName", send.FileName);
    object.set("warnings", Strings(send.Warnings));
    object.set("error", send.Error);
    return object;
}

// Unlike the conversion results, the arrays are set even when error has text, so the page has to
// look at error before it plays anything.
val ScheduleObject(const PlaySchedule& schedule) {
    val object = val::object();
    object.set("error", schedule.Error);
    object.set("title", schedule.Title);
    object.set("timesMs", Typed("Float64Array", schedule.TimesMs));
    object.set("bytes", Bytes(schedule.Bytes));
    object.set("lengths", Bytes(schedule.Lengths));
    object.set("passMs", schedule.PassMs);
    object.set("midiFile", Bytes(schedule.MidiFile));
    return object;
}

// The session as the page holds it.
class PageSession {
public:
    // The work is passed to Guarded as a lambda, so that copying the page's bytes in, the
    // session's call and the building of the result object all run inside it. The other calls that
    // return a result object do the same.
    val Open(const std::string& name, const val& bytes) {
        return Guarded([&] { return OpenObject(m_session.Open(name, BytesOf(bytes))); });
    }
    // Nothing is returned from a selection: the page calls Views afterwards to get the lines and
    // indexes that now hold.
    void SelectSection(int line) { m_session.SelectSection(line); }
    void SelectChannel(int line) { m_session.SelectChannel(line); }
    val ConvertCkf() {
        return Guarded([&] { return ConvertObject(m_session.ConvertCkf()); });
    }
    val ConvertAc7(int elements) {
        return Guarded([&] { return ConvertObject(m_session.ConvertAc7(elements)); });
    }
    // What new KeyboardSend(prepared, verify) takes to user rhythm slot, or why nothing may go.
    val PrepareSend(const std::string& slot) const {
        return Guarded([&] { return SendFileObject(m_session.PrepareSend(slot)); });
    }
    val StyleChannel() {
        return Guarded([&] { return ScheduleObject(m_session.StyleChannel()); });
    }
    val CkfPart(int j, int p) {
        return Guarded([&] { return ScheduleObject(m_session.CkfPart(j, p)); });
    }
    val Ac7Element(int e, int p) {
        return Guarded([&] { return ScheduleObject(m_session.Ac7Element(e, p)); });
    }
    // A snapshot, built anew on each call: an object the page already holds does not follow later
    // changes to the session, so it must be fetched again after an open, a selection or a
    // conversion.
    val Views() const {
        val views = val::object();
        const Workspace& ws = m_session.Tables();
        views.set("sections", Strings(m_session.SectionLines()));
        views.set("sectionIndex", ws.SectionLineIndex);
        views.set("channels", Strings(m_session.ChannelLines()));
        views.set("channelIndex", ws.ChannelLineIndex);
        views.set("playLog", Strings(m_session.PlayLog()));
        views.set("kind", std::string(KindName(m_session.Kind())));
        views.set("convertsToCkf", m_session.ConvertsToCkf());
        views.set("convertsToAc7", m_session.ConvertsToAc7());
        views.set("hasCkf", m_session.HasCkf());
        views.set("ac7Elements", m_session.Ac7Elements());
        return views;
    }
    // The grid as rows of cells, the header row first; a part cell's source beside its text.
    val Grid() const {
        val rows = val::array();
        // Both loops run to and including the count, because row 0 and column 0 come on top of the
        // parts and sections. The result has CkfParts + 1 rows of CkfSections + 1 cells.
        for (int row = 0; row <= CkfParts; ++row) {
            val cells = val::array();
            for (int column = 0; column <= CkfSections; ++column) {
                val cell = val::object();
                cell.set("text", m_session.GridCell(column, row));
                // CellSource counts sections and parts from 0 without the header row and first
                // column, hence the minus one: the cell at column 1, row 1 asks for CellSource(0,
                // 0). Header cells get an empty source, and the check keeps -1 from being passed.
                cell.set("source", row > 0 && column > 0 ? m_session.CellSource(column - 1, row - 1) : "");
                cells.call<void>("push", cell);
            }
            rows.call<void>("push", cells);
        }
        return rows;
    }

private:
    // Held by value, so each JavaScript Session has its own state. It lives until the page calls
    // delete() on that object, as embind does not tie a C++ object's life to a variable going out
    // of scope.
    WebSession m_session;
};

// A double arrives in JavaScript as an ordinary number, whatever the width of the constant's type,
// and is exact for whole numbers up to 2^53.
double MaxStyleBytes() {
    return static_cast<double>(MaxStyleFileBytes);
}

} // namespace

// The quoted names are what the page's scripts call, so changing one breaks its callers without an
// error in the C++ build. A new PageSession method can be reached from JavaScript only once it is
// listed here.
EMSCRIPTEN_BINDINGS(vorelin) {
    emscripten::function("maxStyleFileBytes", &MaxStyleBytes);
    emscripten::class_<PageSession>("Session")
        .constructor<>()
        .function("open", &PageSession::Open)
        .function("selectSection", &PageSession::SelectSection)
        .function("selectChannel", &PageSession::SelectChannel)
        .function("convertCkf", &PageSession::ConvertCkf)
        .function("convertAc7", &PageSession::ConvertAc7)
        .function("prepareSend", &PageSession::PrepareSend)
        .function("styleChannel", &PageSession::StyleChannel)
        .function("ckfPart", &PageSession::CkfPart)
        .function("ac7Element", &PageSession::Ac7Element)
        .function("views", &PageSession::Views)
        .function("grid", &PageSession::Grid);
}

} // namespace vorelin::web
