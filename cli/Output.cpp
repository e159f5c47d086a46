/*
 * Turns convert's options into an output path, a folder and the writer's keep-or-replace mode,
 * puts a finished file in place, and lets a C++ stream write to a C file. A save's contents are
 * complete before CommitUnlessInterrupted runs, which holds for a test, looks at InterruptSignal
 * and then commits. The stream buffer sets up no put area, so text goes straight on to the C file,
 * whose own buffering is the only one.
 */
#include "cli/Output.h"

#include "cli/CliSupport.h"
#include "cli/Interrupts.h"
#include "platform/Utf8Path.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

namespace vorelin::cli {

namespace {
constexpr const char* HoldVariable = "VORELIN_TEST_HOLD_SAVE";
constexpr auto HoldPoll = std::chrono::milliseconds(5);
constexpr auto LongestHold = std::chrono::minutes(1);
} // namespace

std::string ExistsAlreadyText() {
    return "exists already (use --force to replace it)";
}

std::string NotEnoughMemoryText(const std::string& input) {
    return input + ": not enough memory to convert it; nothing was written";
}

std::string ConvertOutputPath(const ConvertOptions& options, const std::string& input,
                              const std::string& fileName) {
    if (!options.Output.empty())
        return options.Output;
    // The parent of a bare file name is an empty path, so an input without a folder puts its
    // output in the current folder.
    const std::filesystem::path folder =
        options.Directory.empty() ? Utf8Path(input).parent_path() : Utf8Path(options.Directory);
    return PathUtf8(folder / Utf8Path(fileName));
}

bool MakeOutputFolder(const ConvertOptions& options, std::ostream& err) {
    if (options.Directory.empty())
        return true;
    std::error_code error;
    // The return value is false for a folder that exists already, so success is judged by the
    // error code.
    std::filesystem::create_directories(Utf8Path(options.Directory), error);
    if (error)
        ReportFileError(err, options.Directory, error.message());
    return !error;
}

ExistingFile ExistingFor(bool force) {
    return force ? ExistingFile::Replace : ExistingFile::Keep;
}

void HoldSaveForTest() {
    const char* name = std::getenv(HoldVariable);
    if (name == nullptr || *name == '\0')
        return;
    const std::filesystem::path hold = Utf8Path(name);
    // Making the file tells the test that the save has got this far.
    std::ofstream(hold, std::ios::binary).close();
    const auto until = std::chrono::steady_clock::now() + LongestHold;
    std::error_code ignored;
    // With an error code, a failing exists gives false instead of throwing, which ends the wait.
    while (std::filesystem::exists(hold, ignored) && InterruptSignal.load() == 0 &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(HoldPoll);
}

bool CommitUnlessInterrupted(AtomicFileWriter& file) {
    HoldSaveForTest();
    // Read after the hold, so that an interrupt during it still stops the commit.
    if (InterruptSignal.load() != 0)
        return false;
    file.Commit();
    return true;
}

StdioOutput::int_type StdioOutput::overflow(int_type c) {
    // An eof argument carries no character: it asks for a flush, and not_eof turns it into a value
    // that means success.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    if (std::fputc(traits_type::to_char_type(c), m_file) == EOF) {
        NoteFailure();
        return traits_type::eof();
    }
    return c;
}

std::streamsize StdioOutput::xsputn(const char* text, std::streamsize count) {
    const std::size_t written = std::fwrite(text, 1, static_cast<std::size_t>(count), m_file);
    if (written < static_cast<std::size_t>(count))
        NoteFailure();
    return static_cast<std::streamsize>(written);
}

int StdioOutput::sync() {
    if (std::fflush(m_file) == 0)
        return 0;
    NoteFailure();
    return -1;
}

void StdioOutput::NoteFailure() {
    // The first reason stays; later failures do not overwrite it.
    if (m_failure.empty())
        m_failure = errno != 0 ? std::strerror(errno) : "the write failed";
}

} // namespace vorelin::cli
