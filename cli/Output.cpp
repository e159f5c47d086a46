/*
 * Prepares text for a terminal, works out where converted files go and commits them, and buffers
 * output to a FILE. In StdioOutput, characters gather in its own buffer until overflow, sync, the
 * destructor or, on a terminal, a newline sends them on through WriteOut, the one place that calls
 * fwrite.
 */
#include "cli/Output.h"

#include "cli/CliSupport.h"
#include "cli/Interrupts.h"
#include "cli/System.h"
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
// Enough for most reports at once; a listing takes a few.
constexpr std::size_t OutputBufferSize = std::size_t{64} << 10;

constexpr unsigned char FirstPrintable = 0x20;
constexpr unsigned char Delete = 0x7F;
// U+0080..U+009F in UTF-8: this lead byte and a second byte of the same value.
constexpr unsigned char C1Lead = 0xC2;
constexpr unsigned char FirstC1 = 0x80;
constexpr unsigned char LastC1 = 0x9F;
constexpr const char* LineBreakShown = " / ";

bool IsControl(unsigned char byte) {
    return (byte < FirstPrintable && byte != '\t') || byte == Delete;
}

// For 0x1B the high half is 1 and the low half 11, which gives \x1b.
void AppendEscape(std::string& out, unsigned char byte) {
    constexpr const char* Digits = "0123456789abcdef";
    out += "\\x";
    out += Digits[byte >> 4];
    out += Digits[byte & 0x0F];
}
} // namespace

// A C1 control takes two bytes in UTF-8 and is shown by its second: C2 9B becomes \x9b, while in
// C2 A9 the second byte is above LastC1 and both pass unchanged.
std::string TerminalText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const unsigned char next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        if (IsControl(byte)) {
            AppendEscape(out, byte);
        } else if (byte == C1Lead && next >= FirstC1 && next <= LastC1) {
            AppendEscape(out, next);
            ++i;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

std::string LinesJoined(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR LF pair is one break, so "a\r\nb" gives "a / b" and not two separators.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += LineBreakShown;
            ++i;
        } else if (text[i] == '\n' || text[i] == '\r') {
            out += LineBreakShown;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The breaks are joined first; the other way round, TerminalText would already have turned them
// into \x0d and \x0a.
std::string TerminalLine(std::string_view utf8) {
    return TerminalText(LinesJoined(utf8));
}

std::string ExistsAlreadyText() {
    return "exists already (use --force to replace it)";
}

std::string NotEnoughMemoryText(const std::string& input) {
    return input + ": not enough memory to convert it; nothing was written";
}

// Output wins over Directory, and without either the file goes beside the input: in/a.sty with the
// file name a.ac7 gives in/a.ac7.
std::string ConvertOutputPath(const ConvertOptions& options, const std::string& input,
                              const std::string& fileName) {
    if (!options.Output.empty())
        return options.Output;
    const std::filesystem::path folder =
        options.Directory.empty() ? Utf8Path(input).parent_path() : Utf8Path(options.Directory);
    return PathUtf8(folder / Utf8Path(fileName));
}

bool MakeOutputFolder(const ConvertOptions& options, std::ostream& err) {
    if (options.Directory.empty())
        return true;
    std::error_code error;
    std::filesystem::create_directories(Utf8Path(options.Directory), error);
    if (error)
        ReportFileError(err, options.Directory, error.message());
    return !error;
}

ExistingFile ExistingFor(bool force) {
    return force ? ExistingFile::Replace : ExistingFile::Keep;
}

// Does nothing unless the variable names a file. Otherwise it creates that file and waits until
// the file is deleted, an interrupt is noted or a minute has passed, so a test can act while a
// save is pending.
void HoldSaveForTest() {
    const char* name = std::getenv(HoldVariable);
    if (name == nullptr || *name == '\0')
        return;
    const std::filesystem::path hold = Utf8Path(name);
    std::ofstream(hold, std::ios::binary).close();
    const auto until = std::chrono::steady_clock::now() + LongestHold;
    std::error_code ignored;
    while (std::filesystem::exists(hold, ignored) && InterruptSignal.load() == 0 &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(HoldPoll);
}

// Looks at the signal after the hold and just before the commit; false means that Commit was not
// called.
bool CommitUnlessInterrupted(AtomicFileWriter& file) {
    HoldSaveForTest();
    if (InterruptSignal.load() != 0)
        return false;
    file.Commit();
    return true;
}

StdioOutput::StdioOutput(std::FILE* file)
    : m_file(file), m_lineByLine(IsTerminal(file)), m_buffer(OutputBufferSize) {
    // Leaves m_buffer as the only buffer, so the count fwrite returns is not just what stdio has
    // stored for later.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

StdioOutput::~StdioOutput() {
    WriteOut();
}

StdioOutput::int_type StdioOutput::overflow(int_type c) {
    if (!WriteOut())
        return traits_type::eof();
    // An eof argument asks only for the buffer to be emptied; there is no character to store.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    if (m_lineByLine && traits_type::to_char_type(c) == '\n' && !WriteOut())
        return traits_type::eof();
    return c;
}

std::streamsize StdioOutput::xsputn(const char* text, std::streamsize count) {
    // The base class copies into the buffer and calls overflow when it is full; on a terminal, a
    // newline anywhere in the text then sends out all that is buffered.
    const std::streamsize taken = std::streambuf::xsputn(text, count);
    if (m_lineByLine && std::memchr(text, '\n', static_cast<std::size_t>(taken)) != nullptr && !WriteOut())
        return 0;
    return taken;
}

int StdioOutput::sync() {
    return WriteOut() ? 0 : -1;
}

// A write that a signal broke off is not a failure: the rest of the text goes on. What a failed
// write could not take is dropped, and every later write fails too.
bool StdioOutput::WriteOut() {
    const char* next = pbase();
    const char* const end = pptr();
    while (next < end && m_failure.empty()) {
        errno = 0;
        // If 10 bytes are due and a signal stops fwrite after 4, next moves on by 4 and the
        // following round writes the other 6.
        next += std::fwrite(next, 1, static_cast<std::size_t>(end - next), m_file);
        if (next == end)
            break;
        if (errno == EINTR)
            std::clearerr(m_file);
        else
            NoteFailure();
    }
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return m_failure.empty();
}

void StdioOutput::NoteFailure() {
    // The fallback text is needed because an empty m_failure means no failure: without it,
    // WriteOut's loop would try again after an error that left errno at 0.
    if (m_failure.empty())
        m_failure = errno != 0 ? std::strerror(errno) : "the write failed";
}

} // namespace vorelin::cli
