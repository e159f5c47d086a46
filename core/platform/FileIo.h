#pragma once
// Files: a failure of the platform is one exception type, caught at the edge of each command.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vorelin {

class FileError : public std::runtime_error {
public:
    FileError(std::string path, const std::string& reason)
        : std::runtime_error(path + ": " + reason), m_path(std::move(path)), m_reason(reason) {}
    const std::string& Path() const { return m_path; }
    const std::string& Reason() const { return m_reason; }

private:
    std::string m_path;
    std::string m_reason;
};

// A file larger than the caller allows; Reason() says "larger than ...", and MaxBytes() is the limit.
class FileTooLargeError : public FileError {
public:
    FileTooLargeError(std::string path, std::size_t maxBytes);
    std::size_t MaxBytes() const { return m_maxBytes; }

private:
    std::size_t m_maxBytes;
};

// What ends a folder's name in a path: only '/' on POSIX systems, '/' and '\\' on Windows.
#ifdef _WIN32
inline constexpr const char* PathSeparators = "/\\";
#else
inline constexpr const char* PathSeparators = "/";
#endif

// Far more than any style or CKF file, and little enough to hold in memory.
constexpr std::size_t DefaultMaxFileBytes = 64 * 1024 * 1024;

// Paths are UTF-8 everywhere in the program; on Windows they reach the system as UTF-16.

// Reads the regular file at path whole. Refuses, before reading anything, what is not a regular
// file (a folder, a device such as /dev/zero, a pipe, which it never waits on) and a file whose
// size is above maxBytes; a file that turns out longer while it is read (files of /proc report
// size 0) is refused after maxBytes + 1 bytes. Throws FileError, or FileTooLargeError for the size.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t maxBytes = DefaultMaxFileBytes);

// Writes to a temporary file beside the target and renames it over the target only when it is
// complete, so a failed write never destroys the file that was there. A new file gets the
// permissions any new file gets (0666 less the umask); a replaced file keeps its permissions and,
// where the process may, its owner and group. A target that exists but is not a regular file (a
// folder, a device, a pipe) is refused. Safe to call from several threads at once.
void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace vorelin
