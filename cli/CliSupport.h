#pragma once
// Pieces the CLI's commands share: collecting the core's messages and printing its texts.
#include "platform/UiServices.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vorelin::cli {

// Keeps every message the core shows, in order, instead of a modal box.
class MessageLog : public UiServices {
public:
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    std::vector<std::string> Messages;
};

// A Windows-1252 text as UTF-8.
std::string Utf8(std::string_view text);
std::vector<std::string> Utf8(const std::vector<std::string>& texts);

// A message on one terminal line: its line breaks become " / ".
std::string OneLine(std::string_view text);

// Reports a file that could not be read or written: "vorelin-cli: PATH: REASON".
void ReportFileError(std::ostream& err, const std::string& path, const std::string& reason);

} // namespace vorelin::cli
