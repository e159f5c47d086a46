// Files on POSIX systems.
#include "platform/FileIo.h"
#include "platform/FileIoShared.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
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

// Creates a new, empty file beside path under a name nobody else uses; returns its descriptor.
int CreateTemporary(const std::string& path, std::string& temp) {
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        temp = file_detail::TemporaryNameFor(path);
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

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    struct stat info {};
    Descriptor file(OpenRegularFile(path, info));
    auto read = [&](std::uint8_t* buffer, std::size_t wanted) -> std::size_t {
        for (;;) {
            const ssize_t count = ::read(file.Get(), buffer, wanted);
            if (count >= 0)
                return static_cast<std::size_t>(count);
            if (errno != EINTR)
                throw FileError(path, LastError());
        }
    };
    return file_detail::ReadAtMost(path, maxBytes, static_cast<std::uintmax_t>(info.st_size), read);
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
