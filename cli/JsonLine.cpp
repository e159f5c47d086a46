#include "cli/JsonLine.h"

#include <string>

namespace vorelin::cli {

namespace {

using json = nlohmann::ordered_json;

// As PrintJsonLine prints: no spaces, the core's texts as UTF-8, each byte of a name that is not
// part of valid UTF-8 as U+FFFD.
std::string Dumped(const json& value) {
    constexpr int OneLineIndent = -1;
    return value.dump(OneLineIndent, ' ', false, json::error_handler_t::replace);
}

} // namespace

void JsonLine::Begin(char opener, char closer) {
    BeforeValue();
    m_out << opener;
    m_closers.push_back(closer);
    m_empty = true;
}

void JsonLine::End() {
    if (m_closers.empty())
        return;
    m_out << m_closers.back();
    m_closers.pop_back();
    m_empty = false;
    m_afterKey = false;
    if (m_closers.empty())
        m_out << '\n';
}

void JsonLine::Key(std::string_view key) {
    if (!m_empty)
        m_out << ',';
    m_out << Dumped(json(std::string(key))) << ':';
    m_empty = false;
    m_afterKey = true;
}

void JsonLine::Value(const json& value) {
    BeforeValue();
    m_out << Dumped(value);
    if (m_closers.empty())
        m_out << '\n';
}

void JsonLine::BeforeValue() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_empty)
        m_out << ',';
    m_empty = false;
}

void JsonLine::CloseAfterFailure() {
    if (m_afterKey)
        m_out << "null";
    m_afterKey = false;
    while (Open())
        End();
}

} // namespace vorelin::cli
