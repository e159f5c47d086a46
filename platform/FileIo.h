#pragma once
// Files: a failure of the platform is one exception type, caught at the edge of each command.
#include <cstdint>
#include <stdexcept>
#include <string>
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

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Writes to a temporary file beside the target and renames it over the target only when it is
// complete, so a failed write never destroys the file that was there. A new file gets the
// permissions any new file gets (0666 less the umask); a replaced file keeps its permissions and,
// where the process may, its owner and group. A target that exists but is not a regular file (a
// folder, a device, a pipe) is refused. Safe to call from several threads at once.
void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace vorelin
