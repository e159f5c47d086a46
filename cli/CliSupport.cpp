/*
 * Converts the core's Windows-1252 texts to UTF-8, gives error and JSON lines their one form, and
 * reads plain numbers from arguments. Printed JSON goes through the same function that returns the
 * line as text, so the two cannot differ. Nothing here keeps state between calls.
 */
#include "cli/CliSupport.h"

#include "cli/Output.h"
#include "workspace/Cp1252.h"
#include "workspace/Texts.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vorelin::cli {

std::string Utf8(std::string_view text) {
    return Cp1252ToUtf8(text);
}

std::vector<std::string> Utf8(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const auto& text : texts)
        out.push_back(Cp1252ToUtf8(text));
    return out;
}

std::string Lower(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // byte above 127 may be as a plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string OneLine(std::string_view text) {
    return Cp1252ToUtf8(LinesJoined(text));
}

void ReportFileError(std::ostream& err, const std::string& path, const std::string& reason) {
    err << ProgramName << ": " << path << ": " << reason << '\n';
}

std::string JsonLineText(const nlohmann::ordered_json& value) {
    constexpr int OneLineIndent = -1;
    // With the default strict handler, dump would throw on a byte that is not UTF-8.
    return value.dump(OneLineIndent, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
}

void PrintJsonLine(std::ostream& out, const nlohmann::ordered_json& value) {
    out << JsonLineText(value);
}

nlohmann::ordered_json TextOrNull(const std::string& text) {
    return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

int DecimalNumber(const std::string& text) {
    int value = -1;
    const char* end = text.data() + text.size();
    // The digit test refuses "-5", which from_chars would take. A number too large for int leaves
    // value at -1.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) ||
        std::from_chars(text.data(), end, value).ptr != end)
        return -1;
    return value;
}

std::string UnreadableStyleText() {
    return std::string("not a readable style: its track cannot be read to its end (\"") +
           Texts::ErrorReadingFile + "\")";
}

std::string NoPartTableText() {
    return std::string("the style has no part table (\"") + Texts::CasmNotFound + "\")";
}

} // namespace vorelin::cli
