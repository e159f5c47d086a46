#include "platform/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vorelin {

namespace {
// A new file asks for read and write for everyone; the kernel takes the umask off, exactly as for
// any other new file, so a save never reads or changes the process-wide umask.
constexpr mode_t NewFileMode = 0666;
constexpr mode_t PermissionBits = 0777;
// Enough tries that only a folder that refuses every new name ends the save.
constexpr int TemporaryNameAttempts = 100;
// The temporary name is the target's name cut to this length plus a random suffix, so that it
// stays within the 255 bytes a file name may have.
constexpr std::size_t TemporaryStemBytes = 200;

std::string LastError() {
    return std::strerror(errno);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

std::string NotRegularReason(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device, not a file";
    if (S_ISFIFO(mode))
        return "a pipe, not a file";
    return "not a regular file";
}

// "32 MB" for whole megabytes, else the exact number of bytes.
std::string SizeText(std::size_t bytes) {
    constexpr std::size_t Megabyte = 1024 * 1024;
    if (bytes >= Megabyte && bytes % Megabyte == 0)
        return std::to_string(bytes / Megabyte) + " MB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// Opens without waiting for a writer (a pipe) or taking a terminal, and refuses what is not a
// regular file before anything is read from it.
Descriptor OpenRegularFile(const std::string& path, struct stat& info) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.Get() < 0)
        throw FileError(path, LastError());
    if (::fstat(file.Get(), &info) != 0)
        throw FileError(path, LastError());
    if (!S_ISREG(info.st_mode))
        throw FileError(path, NotRegularReason(info.st_mode));
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw FileError(path, LastError());
    return Descriptor(file.Release());
}

std::string RandomSuffix() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

std::string TemporaryNameFor(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t nameBytes = std::min(path.size() - nameAt, TemporaryStemBytes);
    return path.substr(0, nameAt + nameBytes) + "." + RandomSuffix() + ".tmp";
}

// Creates a new, empty file beside path under a name nobody else uses; returns its descriptor.
int CreateTemporary(const std::string& path, std::string& temp) {
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        temp = TemporaryNameFor(path);
        const int fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, NewFileMode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            throw FileError(path, LastError());
    }
    throw FileError(path, std::strerror(EEXIST));
}

// A replaced file keeps its permissions, and its owner and group where we may give them.
bool KeepOwnerAndMode(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only a privileged process may give a file away; the new file then stays ours.
    }
    return ::fchmod(fd, old.st_mode & PermissionBits) == 0;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}
} // namespace

FileTooLargeError::FileTooLargeError(std::string path, std::size_t maxBytes)
    : FileError(std::move(path), "larger than " + SizeText(maxBytes)), m_maxBytes(maxBytes) {}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    struct stat info {};
    Descriptor file(OpenRegularFile(path, info));
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        throw FileTooLargeError(path, maxBytes);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    // The size can be wrong (files of /proc report 0) or grow while we read: read at most one
    // byte past the limit, which is enough to know the file is too large.
    const std::size_t readLimit = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    std::uint8_t buffer[65536];
    while (bytes.size() < readLimit) {
        const std::size_t wanted = std::min(sizeof buffer, readLimit - bytes.size());
        const ssize_t count = ::read(file.Get(), buffer, wanted);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(path, LastError());
        }
        if (count == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    if (bytes.size() > maxBytes)
        throw FileTooLargeError(path, maxBytes);
    return bytes;
}

void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    // Renaming over a device or a pipe would remove it: only a regular file is ever replaced.
    if (replacing && !S_ISREG(old.st_mode))
        throw FileError(path, NotRegularReason(old.st_mode));
    std::string temp;
    Descriptor file(CreateTemporary(path, temp));
    auto fail = [&](const std::string& reason) {
        ::unlink(temp.c_str());
        throw FileError(path, reason);
    };
    if (replacing && !KeepOwnerAndMode(file.Get(), old))
        fail(LastError());
    if (!WriteAll(file.Get(), bytes))
        fail(LastError());
    if (::fsync(file.Get()) != 0)
        fail(LastError());
    if (::close(file.Release()) != 0)
        fail(LastError());
    if (::rename(temp.c_str(), path.c_str()) != 0)
        fail(LastError());
}

} // namespace vorelin
