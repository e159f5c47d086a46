#pragma once
// Pieces the CLI's commands share: collecting the core's messages, printing its texts, and
// the exit statuses.
#include "platform/FileIo.h"
#include "platform/UiServices.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <new>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vorelin::cli {

// The name the program gives itself in every message.
inline constexpr const char* ProgramName = "vorelin-cli";

constexpr int ExitOk = 0;     // every file went well
constexpr int ExitFailed = 1; // a file could not be read, converted or written, or has a problem
constexpr int ExitUsage = 2;  // a wrong command line

// Keeps every message the core shows, in order, instead of a modal box.
class MessageLog : public UiServices {
public:
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    std::vector<std::string> Messages;
};

// A Windows-1252 text as UTF-8.
std::string Utf8(std::string_view text);
std::vector<std::string> Utf8(const std::vector<std::string>& texts);

// The text with its ASCII letters in lower case: names and file endings are compared in any case.
std::string Lower(std::string text);

// A Windows-1252 message as UTF-8 on one line: its line breaks become " / ". Text output shows
// a message with TerminalLine (cli/Output.h).
std::string OneLine(std::string_view text);

// Reports a file that could not be read or written: "vorelin-cli: PATH: REASON".
void ReportFileError(std::ostream& err, const std::string& path, const std::string& reason);

// Prints one JSON value on a line of its own. The core's texts reach it as UTF-8; file names
// are bytes as the system gave them, and a byte that is not part of valid UTF-8 is printed as
// U+FFFD, so the line is valid JSON whatever the name.
void PrintJsonLine(std::ostream& out, const nlohmann::ordered_json& value);
// The line PrintJsonLine prints, with its newline.
std::string JsonLineText(const nlohmann::ordered_json& value);
// A text, or null where it is empty (an output that was not written, an error that did not happen).
nlohmann::ordered_json TextOrNull(const std::string& text);

// A number in decimal digits only, no sign and nothing after it; -1 for anything else.
int DecimalNumber(const std::string& text);

// What the CLI says of a load that did not find a style's track and part table.
std::string UnreadableStyleText();
std::string NoPartTableText();

// What ckf-info and ac7-info do with each file in turn: read it whole, check it with read and print
// its report, as one JSON line or as text with a blank line between files. A file that cannot be
// read is its error and one with problems makes the exit 1; the other files still follow.
template <typename Read, typename PrintJson, typename PrintText>
int ReportEachFile(const std::vector<std::string>& files, bool json, std::ostream& out, std::ostream& err,
                   Read read, PrintJson printJson, PrintText printText) {
    int status = ExitOk;
    bool first = true;
    for (const auto& path : files) {
        decltype(read(std::vector<std::uint8_t>())) report;
        try {
            report = read(ReadWholeFile(path));
        } catch (const FileError& error) {
            ReportFileError(err, error.Path(), error.Reason());
            status = ExitFailed;
            continue;
        } catch (const std::bad_alloc&) {
            ReportFileError(err, path, "not enough memory to read it");
            status = ExitFailed;
            continue;
        }
        if (!report.Valid())
            status = ExitFailed;
        if (json) {
            printJson(out, path, report);
        } else {
            out << (first ? "" : "\n");
            printText(out, path, report);
        }
        first = false;
    }
    return status;
}

} // namespace vorelin::cli
