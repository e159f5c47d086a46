// The page's side of the core: WebSession's calls as a JavaScript class, its results as plain
// objects, byte buffers as Uint8Array copies. Every failure of a call comes back as the result's
// error text, never as an exception in the page.
#include "WebSession.h"

#include "platform/FileIo.h"
#include "style/StyleLoader.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <exception>
#include <functional>
#include <new>

namespace vorelin::web {

namespace {

using emscripten::val;

constexpr const char* OutOfMemory = "not enough memory";

val Strings(const std::vector<std::string>& texts) {
    val array = val::array();
    for (const std::string& text : texts)
        array.call<void>("push", text);
    return array;
}

template <typename T> val Typed(const char* type, const std::vector<T>& values) {
    return val::global(type).new_(emscripten::typed_memory_view(values.size(), values.data()));
}

val Bytes(const std::vector<std::uint8_t>& bytes) {
    return Typed("Uint8Array", bytes);
}

val ErrorObject(const std::string& error) {
    val result = val::object();
    result.set("error", error);
    return result;
}

// Runs a call and turns whatever it throws into its error text.
val Guarded(const std::function<val()>& call) {
    try {
        return call();
    } catch (const FileError& error) {
        return ErrorObject(error.Path() + ": " + error.Reason());
    } catch (const std::bad_alloc&) {
        return ErrorObject(OutOfMemory);
    } catch (const std::exception& error) {
        return ErrorObject(error.what());
    }
}

val OpenObject(const OpenResult& result) {
    val object = val::object();
    object.set("loaded", result.Loaded);
    object.set("messages", Strings(result.Messages));
    object.set("warnings", Strings(result.Warnings));
    object.set("error", result.Error);
    return object;
}

val ConvertObject(const ConvertResult& result) {
    val object = val::object();
    object.set("bytes", result.Error.empty() ? Bytes(result.Bytes) : val::null());
    object.set("fileName", result.FileName);
    object.set("messages", Strings(result.Messages));
    object.set("warnings", Strings(result.Warnings));
    object.set("problems", Strings(result.Problems));
    object.set("error", result.Error);
    object.set("elements", Strings(result.Elements));
    return object;
}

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
    val Open(const std::string& name, const val& bytes) {
        return Guarded([&] {
            return OpenObject(
                m_session.Open(name, emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes)));
        });
    }
    void SelectSection(int line) { m_session.SelectSection(line); }
    void SelectChannel(int line) { m_session.SelectChannel(line); }
    val ConvertCkf() {
        return Guarded([&] { return ConvertObject(m_session.ConvertCkf()); });
    }
    val ConvertAc7(int elements) {
        return Guarded([&] { return ConvertObject(m_session.ConvertAc7(elements)); });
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
    val Views() const {
        val views = val::object();
        const Workspace& ws = m_session.Tables();
        views.set("sections", Strings(m_session.SectionLines()));
        views.set("sectionIndex", ws.SectionLineIndex);
        views.set("channels", Strings(m_session.ChannelLines()));
        views.set("channelIndex", ws.ChannelLineIndex);
        views.set("playLog", Strings(m_session.PlayLog()));
        views.set("hasCkf", m_session.HasCkf());
        views.set("ac7Elements", m_session.Ac7Elements());
        return views;
    }
    // The grid as rows of cells, the header row first; a part cell's source beside its text.
    val Grid() const {
        val rows = val::array();
        for (int row = 0; row <= CkfParts; ++row) {
            val cells = val::array();
            for (int column = 0; column <= CkfSections; ++column) {
                val cell = val::object();
                cell.set("text", m_session.GridCell(column, row));
                cell.set("source", row > 0 && column > 0 ? m_session.CellSource(column - 1, row - 1) : "");
                cells.call<void>("push", cell);
            }
            rows.call<void>("push", cells);
        }
        return rows;
    }

private:
    WebSession m_session;
};

double MaxStyleBytes() {
    return static_cast<double>(MaxStyleFileBytes);
}

} // namespace

EMSCRIPTEN_BINDINGS(vorelin) {
    emscripten::function("maxStyleFileBytes", &MaxStyleBytes);
    emscripten::class_<PageSession>("Session")
        .constructor<>()
        .function("open", &PageSession::Open)
        .function("selectSection", &PageSession::SelectSection)
        .function("selectChannel", &PageSession::SelectChannel)
        .function("convertCkf", &PageSession::ConvertCkf)
        .function("convertAc7", &PageSession::ConvertAc7)
        .function("styleChannel", &PageSession::StyleChannel)
        .function("ckfPart", &PageSession::CkfPart)
        .function("ac7Element", &PageSession::Ac7Element)
        .function("views", &PageSession::Views)
        .function("grid", &PageSession::Grid);
}

} // namespace vorelin::web
