#pragma once
// What the CLI writes: its output files, through the core's atomic writer as the command line
// asks, its standard output, whose failures it keeps to report, and the texts it shows there.
#include "cli/Commands.h"
#include "platform/FileIo.h"

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace vorelin::cli {

// A text as the terminal is given it in text output (--json escapes its own way): every control
// character but tab shows as \xNN, C0, DEL and C1 (U+0080..U+009F, which the five bytes
// Windows-1252 leaves undefined become), so a style's copyright or names cannot retitle the
// terminal, clear it or move its cursor. The text is UTF-8 (the core's texts after Utf8); any
// other byte is passed as it is.
std::string TerminalText(std::string_view utf8);

// A message on one terminal line: its line breaks become " / ", the rest is as TerminalText.
std::string TerminalLine(std::string_view utf8);

// The text with each line break (CR LF, LF or CR) as " / "; any bytes.
std::string LinesJoined(std::string_view text);

// What the CLI says of an output file that is there already and not to be replaced.
std::string ExistsAlreadyText();

// How a save treats a file that is there: --force replaces it, else it is kept.
ExistingFile ExistingFor(bool force);

// What convert says of a style it ran out of memory on.
std::string NotEnoughMemoryText(const std::string& input);

// Where convert writes the output named fileName of input: -o, or fileName in -d DIR or beside
// the input.
std::string ConvertOutputPath(const ConvertOptions& options, const std::string& input,
                              const std::string& fileName);

// Makes the -d folder where it is not there yet; false after saying why on err.
bool MakeOutputFolder(const ConvertOptions& options, std::ostream& err);

// For the tests of interrupts and races, which need a save stopped at a known point: where the
// environment variable VORELIN_TEST_HOLD_SAVE names a file, a save whose contents are complete
// makes that file and then waits, before the file is put in place, until the file is removed, an
// interrupt comes, or a minute has passed. Nothing otherwise.
void HoldSaveForTest();

// Puts the complete file in place, unless an interrupt came while it was written: false then,
// and the writer, once destroyed, leaves nothing.
bool CommitUnlessInterrupted(AtomicFileWriter& file);

// A stream buffer over a C file (standard output) that keeps the system's reason for the first
// write that failed, which a stream's state cannot say. It does the buffering itself, the file
// being made unbuffered, so that a write a signal breaks off goes on where it stopped: a C
// library's buffer may drop what it held when a write fails. On a terminal each line goes out as
// it ends, as a C library does it there.
class StdioOutput : public std::streambuf {
public:
    explicit StdioOutput(std::FILE* file);
    ~StdioOutput() override;
    StdioOutput(const StdioOutput&) = delete;
    StdioOutput& operator=(const StdioOutput&) = delete;
    // Empty while every write went through.
    const std::string& Failure() const { return m_failure; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Writes what the buffer holds and empties it; false once a write has failed.
    bool WriteOut();
    void NoteFailure();

    std::FILE* m_file;
    bool m_lineByLine;
    std::vector<char> m_buffer;
    std::string m_failure;
};
// The name the CLI gives its standard output in a message.
inline constexpr const char* StandardOutputName = "standard output";

} // namespace vorelin::cli
