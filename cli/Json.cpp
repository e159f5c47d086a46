/*
 * Writes JSON to a stream piece by piece, holding no tree in memory. Values, keys and opening
 * brackets first go through Separate, which places commas from a stack with one flag per open
 * container. Callers must pair each Begin with its End and write a key before each value in an
 * object.
 */
#include "cli/Json.h"

#include <cstdio>

namespace vorelin::cli {

std::string JsonEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char ch : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would compare below 0x20; as unsigned
        // they pass through unchanged.
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
                out += buffer;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

void JsonWriter::Separate() {
    // The key already placed the comma for its pair, so its value takes none.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasItem.empty()) {
        // For [1,2], 1 finds false and sets it; 2 finds true and writes the comma.
        if (m_hasItem.back())
            m_out << ',';
        m_hasItem.back() = true;
    }
}

void JsonWriter::BeginObject() {
    Separate();
    m_out << '{';
    // Pushed after Separate, which must see the parent's flag.
    m_hasItem.push_back(false);
}

void JsonWriter::EndObject() {
    m_hasItem.pop_back();
    m_out << '}';
}

void JsonWriter::BeginArray() {
    Separate();
    m_out << '[';
    m_hasItem.push_back(false);
}

void JsonWriter::EndArray() {
    m_hasItem.pop_back();
    m_out << ']';
}

void JsonWriter::Key(std::string_view key) {
    Separate();
    m_out << JsonEscape(key) << ':';
    m_afterKey = true;
}

void JsonWriter::String(std::string_view text) {
    Separate();
    m_out << JsonEscape(text);
}

void JsonWriter::Number(std::int64_t value) {
    Separate();
    m_out << value;
}

void JsonWriter::Bool(bool value) {
    Separate();
    m_out << (value ? "true" : "false");
}

void JsonWriter::Null() {
    Separate();
    m_out << "null";
}

void JsonWriter::Strings(const std::vector<std::string>& texts) {
    BeginArray();
    for (const auto& text : texts)
        String(text);
    EndArray();
}

} // namespace vorelin::cli
