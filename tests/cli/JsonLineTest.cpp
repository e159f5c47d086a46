// The JSON that the CLI prints piece by piece: the same bytes as the whole value printed at once,
// whatever it holds, and a line cut short by a failure still closed into JSON that parses.
#include "cli/JsonLine.h"
#include "cli/CliSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace vorelin::cli;
using json = nlohmann::ordered_json;

// Writes value through JsonLine, each array and object in pieces, each scalar whole.
void WriteInPieces(JsonLine& line, const json& value) {
    // Calls itself for each member and element, so nesting of any depth goes through the same
    // Begin and End calls. End takes no argument: it closes whichever array or object was begun
    // last.
    if (value.is_object()) {
        line.BeginObject();
        // The ordered JSON type keeps members in the order they were inserted, so the pieces come
        // out in the order of the whole print.
        for (const auto& [key, member] : value.items()) {
            line.Key(key);
            WriteInPieces(line, member);
        }
        line.End();
    } else if (value.is_array()) {
        line.BeginArray();
        for (const json& element : value)
            WriteInPieces(line, element);
        line.End();
    } else {
        line.Value(value);
    }
}

TEST(JsonLine, PrintsWhatTheWholeValuePrints) {
    const json values[] = {
        json::object(),
        json::array(),
        json(42),
        json("a \"quoted\" text\twith\x01 controls, caf\xC3\xA9 and a bad byte \xFF"),
        json::parse(
            R"({"file":"x.sty","messages":[],"ppqn":480,"sections":[{"line":"Main A","channels":["a","b"]}],
                        "error":null,"listing":[["1","001:1:0000","","",""],[]],"total_ms":-3,"ok":true,
                        "nested":{"empty":{},"deep":[[[]],[{}]]}})"),
    };
    for (const json& value : values) {
        // The bad byte \xFF would make a plain dump() throw, so the trace replaces what is not
        // UTF-8.
        SCOPED_TRACE(value.dump(-1, ' ', false, json::error_handler_t::replace));
        std::ostringstream whole;
        PrintJsonLine(whole, value);
        std::ostringstream pieces;
        JsonLine line(pieces);
        WriteInPieces(line, value);
        // Once the outermost value is complete the line counts as closed, with no further call.
        EXPECT_FALSE(line.Open());
        EXPECT_EQ(pieces.str(), whole.str());
    }
}

TEST(JsonLine, ALineCutShortIsClosedIntoJson) {
    const struct {
        const char* Name;
        void (*Write)(JsonLine& line);
        const char* Closed;
    } cases[] = {
        {"in an array of an object",
         [](JsonLine& line) {
             // Stops with two levels open, the object and the array, so closing must add "]" and
             // then "}".
             line.BeginObject();
             line.Member("file", "x.sty");
             line.Key("listing");
             line.BeginArray();
             line.Value(json::array({"1", "2"}));
         },
         R"({"file":"x.sty","listing":[["1","2"]]})"},
        {"after a key",
         [](JsonLine& line) {
             line.BeginObject();
             // A key without a value is not JSON, so closing fills in null before it ends the
             // object.
             line.Key("records");
         },
         R"({"records":null})"},
        {"nothing begun", [](JsonLine&) {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ostringstream out;
        JsonLine line(out);
        c.Write(line);
        line.CloseAfterFailure();
        EXPECT_FALSE(line.Open());
        // A line that was begun ends with a newline once closed; one never begun prints nothing at
        // all.
        EXPECT_EQ(out.str(), std::string(c.Closed) + (c.Closed[0] == '\0' ? "" : "\n"));
    }
}

} // namespace
