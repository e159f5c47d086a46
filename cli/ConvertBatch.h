#pragma once
// The one driver of vorelin-cli convert, whatever format it writes: the inputs are converted on
// -j threads that each keep one workspace, the files ready together are synced as one group and
// then put in place, an interrupt stops new work and drops the saves not yet in place, and the
// reports are printed in input order, as text or as JSON lines. A format plugs in only what
// differs: how one input becomes the checked bytes of its file, what its report adds, and the
// name of its file.
#include "cli/Commands.h"
#include "workspace/Workspace.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vorelin::cli {

// The part of an input's report that only its format has, printed where the format's own lines
// and JSON members go.
class FormatReport {
public:
    virtual ~FormatReport() = default;
    // What follows the input's name on its "file:" line.
    virtual void AppendToFileLine(std::string& /*text*/) const {}
    // The lines between the messages and the warnings, each with its line break.
    virtual void AppendLines(std::string& text) const = 0;
    // The JSON members after "file", and those after "messages".
    virtual void AddLeadingMembers(nlohmann::ordered_json& /*line*/) const {}
    virtual void AddMembers(nlohmann::ordered_json& line) const = 0;
};

// What convert says of one input.
struct ConvertReport {
    std::string Input;
    std::string Output;                // set by the batch once the file is to be written
    std::vector<std::string> Messages; // UTF-8: what the core showed
    std::vector<std::string> Warnings; // UTF-8
    std::vector<std::string> Problems; // UTF-8: what a checker found in an input or in the file
    std::size_t Size = 0;              // of the file written
    std::string Error;                 // empty when the file was written
    std::unique_ptr<FormatReport> Details;
};

class ConvertFormat {
public:
    virtual ~ConvertFormat() = default;
    // The name of the file written of input, in -d DIR or beside the input.
    virtual std::string FileNameOf(const std::string& input) const = 0;
    // The format's part of the report of an input it did not convert (interrupted, or failed).
    virtual std::unique_ptr<FormatReport> EmptyDetails() const = 0;
    // Converts report.Input in ws into the bytes of its file, as the format's checker accepts
    // them; nothing, with the reason in report.Error, when no file may be written. Fills in the
    // report but for Output and Size. Runs on several threads at once, each with a workspace of
    // its own that it keeps from one input to the next. May throw FileError.
    virtual std::optional<std::vector<std::uint8_t>> Convert(Workspace& ws, ConvertReport& report) const = 0;
};

// Converts every input of options into format's files and prints the reports: the exit status.
int RunConvertBatch(const ConvertOptions& options, const ConvertFormat& format, std::ostream& out,
                    std::ostream& err);

} // namespace vorelin::cli
