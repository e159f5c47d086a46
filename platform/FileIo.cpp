/*
 * Reads whole files and replaces files in one step, over POSIX calls. Failures are thrown as
 * FileError with the caller's path and the system's text for errno, and a Descriptor closes the
 * file on the way out. New content is written to a temporary file, flushed, closed and renamed, in
 * that order, so that path never names a half-written file.
 */
#include "platform/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vorelin {

namespace {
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
    // Gives up ownership: the destructor then sees -1 and closes nothing.
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};
} // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        throw FileError(path, LastError());
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        throw FileError(path, LastError());
    // A directory can be opened for reading, so it is refused here.
    if (S_ISDIR(info.st_mode))
        throw FileError(path, std::strerror(EISDIR));
    std::vector<std::uint8_t> bytes;
    // The size only saves reallocations; the loop reads until read returns 0, so a file that grows
    // or reports size 0 is still read whole.
    if (info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(path, LastError());
        }
        if (count == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    return bytes;
}

void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::string temp = path + ".XXXXXX";
    Descriptor file(::mkstemp(temp.data()));
    if (file.Get() < 0)
        throw FileError(path, LastError());
    // Throws, so nothing after a call to it runs. The reason is built before unlink, which can
    // change errno.
    auto fail = [&](const std::string& reason) {
        ::unlink(temp.c_str());
        throw FileError(path, reason);
    };
    // Keep the permissions a plain new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(file.Get(), 0666 & ~mask);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(file.Get(), bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            fail(LastError());
        }
        // write may take less than it was given: after 4096 of 10000 bytes the next round starts
        // at 4096.
        written += static_cast<std::size_t>(count);
    }
    if (::fsync(file.Get()) != 0)
        fail(LastError());
    // Released first, so that the destructor does not close the same number a second time.
    if (::close(file.Release()) != 0)
        fail(LastError());
    if (::rename(temp.c_str(), path.c_str()) != 0)
        fail(LastError());
}

} // namespace vorelin
