#pragma once
// One JSON value on a line of its own, written to the output piece by piece: a listing of millions
// of rows never has to be held whole. The text is exactly what PrintJsonLine prints for the same
// value; each piece given whole (a number, a text, a small object) is printed by it.
#include <nlohmann/json.hpp>

#include <ostream>
#include <string_view>
#include <vector>

namespace vorelin::cli {

class JsonLine {
public:
    explicit JsonLine(std::ostream& out) : m_out(out) {}

    // An array or object begins where a value goes; End closes the innermost one, and the line
    // once the outermost is closed.
    void BeginObject() { Begin('{', '}'); }
    void BeginArray() { Begin('[', ']'); }
    void End();
    // The name of the next member of the object being written.
    void Key(std::string_view key);
    // A whole value where a value goes.
    void Value(const nlohmann::ordered_json& value);
    void Member(std::string_view key, const nlohmann::ordered_json& value) {
        Key(key);
        Value(value);
    }

    // Whether the line has begun and is not yet ended.
    bool Open() const { return !m_closers.empty(); }
    // After a failure half way: closes what is open and ends the line, so that what was printed
    // still parses, and the next line begins on a line of its own.
    void CloseAfterFailure();

private:
    void Begin(char opener, char closer);
    void BeforeValue();

    std::ostream& m_out;
    std::vector<char> m_closers;
    bool m_empty = true;     // the innermost array or object has nothing in it yet
    bool m_afterKey = false; // a member's name is printed and its value is to follow
};

} // namespace vorelin::cli
