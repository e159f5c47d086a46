// Files on POSIX systems.
#include "platform/FileIo.h"
#include "platform/FileIoShared.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vorelin {

namespace {
// A new file asks for read and write for everyone; the kernel takes the umask off, exactly as for
// any other new file, so a save never reads or changes the process-wide umask.
constexpr mode_t NewFileMode = 0666;
constexpr mode_t PermissionBits = 0777;
// Enough tries that only a folder that refuses every new name ends the save.
constexpr int TemporaryNameAttempts = 100;
// Where Linux shows the process's open files under names that linkat can follow.
constexpr const char* ProcessDescriptors = "/proc/self/fd";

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

// The folder a file at path is made in, as open takes it.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(PathSeparators);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A file with no name in the target's folder (Linux's O_TMPFILE), which only a link gives a name:
// a save killed half way leaves nothing. It is linked through /proc, which an unprivileged process
// may do; -1 where the system or the file system has no such files, or /proc is not there.
int CreateUnnamed(const std::string& path) {
#ifdef O_TMPFILE
    static const bool linkable = ::access(ProcessDescriptors, X_OK) == 0;
    if (!linkable)
        return -1;
    return ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, NewFileMode);
#else
    (void)path;
    return -1;
#endif
}

// A replaced file keeps its permissions, and its owner and group where we may give them.
bool KeepOwnerAndMode(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only a privileged process may give a file away; the new file then stays ours.
    }
    return ::fchmod(fd, old.st_mode & PermissionBits) == 0;
}

// Puts a complete file with a name in the target's place without replacing what is there, in one
// step where the file system can (renameat2, else a hard link); only a file system with neither
// leaves a moment between the look and the rename. Removes the temporary file whatever happens.
void MoveIntoPlaceKeeping(const std::string& temp, const std::string& path) {
    auto fail = [&](int error) {
        ::unlink(temp.c_str());
        if (error == EEXIST)
            throw FileExistsError(path);
        throw FileError(path, std::strerror(error));
    };
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        fail(errno);
#endif
    if (::link(temp.c_str(), path.c_str()) == 0) {
        ::unlink(temp.c_str());
        return;
    }
    // A file system without hard links says so with EPERM or EOPNOTSUPP, or with EMLINK where a
    // file may have only the one link the new file has already (emscripten's).
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
        fail(errno);
    struct stat there {};
    if (::lstat(path.c_str(), &there) == 0)
        fail(EEXIST);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        fail(errno);
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(fd, bytes + written, size - written);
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

struct AtomicFileWriter::Temporary {
    int Fd = -1;
    std::string Name; // empty for a file without a name
    ExistingFile Existing = ExistingFile::Replace;
    bool Replacing = false; // a file was there when the save began
    bool Synced = false;    // nothing written since the last sync

    ~Temporary() {
        if (Fd >= 0)
            ::close(Fd);
        if (!Name.empty())
            ::unlink(Name.c_str());
    }

    // The unnamed file's name through /proc, for linkat.
    std::string DescriptorPath() const { return std::string(ProcessDescriptors) + "/" + std::to_string(Fd); }

    void LinkUnnamed(const std::string& path) {
        // A file that was there is most likely there still: no link is tried that would fail.
        if (Existing == ExistingFile::Keep || !Replacing) {
            if (::linkat(AT_FDCWD, DescriptorPath().c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return;
            if (errno != EEXIST)
                throw FileError(path, LastError());
            if (Existing == ExistingFile::Keep)
                throw FileExistsError(path);
        }
        // Only a rename replaces in one step, and only a file with a name can be renamed.
        for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
            const std::string temp = file_detail::TemporaryNameFor(path);
            if (::linkat(AT_FDCWD, DescriptorPath().c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                Name = temp;
                if (::rename(temp.c_str(), path.c_str()) != 0)
                    throw FileError(path, LastError());
                Name.clear();
                return;
            }
            if (errno != EEXIST)
                throw FileError(path, LastError());
        }
        throw FileError(path, std::strerror(EEXIST));
    }
};

AtomicFileWriter::AtomicFileWriter(const std::string& path, ExistingFile existing)
    : m_path(path), m_temporary(std::make_unique<Temporary>()) {
    struct stat old {};
    const bool there = ::stat(path.c_str(), &old) == 0;
    // Renaming over a device or a pipe would remove it: only a regular file is ever replaced.
    if (there && !S_ISREG(old.st_mode))
        throw FileError(path, NotRegularReason(old.st_mode));
    if (there && existing == ExistingFile::Keep)
        throw FileExistsError(path);
    m_temporary->Existing = existing;
    m_temporary->Replacing = there;
    m_temporary->Fd = CreateUnnamed(path);
    if (m_temporary->Fd < 0)
        m_temporary->Fd = CreateTemporary(path, m_temporary->Name);
    if (there && !KeepOwnerAndMode(m_temporary->Fd, old))
        throw FileError(path, LastError());
}

AtomicFileWriter::~AtomicFileWriter() = default;

void AtomicFileWriter::Write(const std::uint8_t* bytes, std::size_t count) {
    if (m_temporary == nullptr)
        throw FileError(m_path, "the file is written already");
    m_temporary->Synced = false;
    if (!WriteAll(m_temporary->Fd, bytes, count))
        throw FileError(m_path, LastError());
}

void AtomicFileWriter::Sync() {
    if (m_temporary == nullptr)
        throw FileError(m_path, "the file is written already");
    if (!m_temporary->Synced && ::fsync(m_temporary->Fd) != 0)
        throw FileError(m_path, LastError());
    m_temporary->Synced = true;
}

std::optional<std::uint64_t> AtomicFileWriter::FileSystemId() const {
#ifdef __linux__
    struct stat info {};
    if (m_temporary != nullptr && ::fstat(m_temporary->Fd, &info) == 0)
        return static_cast<std::uint64_t>(info.st_dev);
#endif
    return std::nullopt;
}

void AtomicFileWriter::SyncFileSystem() {
    if (m_temporary == nullptr)
        throw FileError(m_path, "the file is written already");
#ifdef __linux__
    if (::syncfs(m_temporary->Fd) != 0)
        throw FileError(m_path, LastError());
    m_temporary->Synced = true;
#else
    Sync();
#endif
}

void AtomicFileWriter::MarkSynced() {
    if (m_temporary != nullptr)
        m_temporary->Synced = true;
}

void AtomicFileWriter::Commit() {
    if (m_temporary == nullptr)
        throw FileError(m_path, "the file is written already");
    const std::unique_ptr<Temporary> temporary = std::move(m_temporary);
    if (!temporary->Synced && ::fsync(temporary->Fd) != 0)
        throw FileError(m_path, LastError());
    if (temporary->Name.empty()) {
        temporary->LinkUnnamed(m_path);
        return;
    }
    if (::close(std::exchange(temporary->Fd, -1)) != 0)
        throw FileError(m_path, LastError());
    if (temporary->Existing == ExistingFile::Keep) {
        MoveIntoPlaceKeeping(std::exchange(temporary->Name, std::string()), m_path);
        return;
    }
    if (::rename(temporary->Name.c_str(), m_path.c_str()) != 0)
        throw FileError(m_path, LastError());
    temporary->Name.clear();
}

} // namespace vorelin
