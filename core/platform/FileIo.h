#pragma once
// Files: a failure of the platform is one exception type, caught at the edge of each command.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

// A file already at the path of a save that was not to replace one; Reason() says "exists already".
class FileExistsError : public FileError {
public:
    explicit FileExistsError(std::string path);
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

// What a save does with a file that is already at its path.
enum class ExistingFile {
    Replace, // replaced in one step
    Keep,    // kept: the save fails with FileExistsError, also when another program creates the
             // file while the save runs
};

// A save of contents that are written as they are made: the contents go to a temporary file,
// which takes the target's place in one step only when Commit is called, so a save that fails or
// is abandoned never destroys the file that was there and leaves no temporary file behind.
//
// Where the system allows (Linux, on most file systems) the temporary file has no name until it
// is complete, so that nothing is left even when the process is killed; elsewhere it is a file
// beside the target with a name of its own, which the writer removes when it is destroyed before
// Commit. A new file gets the permissions any new file gets (0666 less the umask); a replaced file
// keeps its permissions and, where the process may, its owner and group. A target that exists but
// is not a regular file (a folder, a device, a pipe) is refused. Writers of different files may
// run on several threads at once. Every failure throws FileError with the target's path.
class AtomicFileWriter {
public:
    // Checks the target and makes the temporary file. With ExistingFile::Keep a target that
    // exists already is refused here, before anything is written.
    explicit AtomicFileWriter(const std::string& path, ExistingFile existing = ExistingFile::Replace);
    // Without Commit: the temporary file is removed and the target stays as it was.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(const std::uint8_t* bytes, std::size_t count);
    void Write(const std::vector<std::uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
    // Makes what was written reach the disk, which Commit does first where it was not done since
    // the last Write: the file survives a crash once it is in place.
    void Sync();
    // Puts the complete file in the target's place (for ExistingFile::Keep only if no file is
    // there by then). The writer is done afterwards, whether it succeeded or threw.
    void Commit();

    const std::string& Path() const { return m_path; }

private:
    friend class GroupSync;
    // The file system the file is on, where the whole of it can be synced in one step (Linux's
    // syncfs); nothing elsewhere.
    std::optional<std::uint64_t> FileSystemId() const;
    // Makes everything written to that file system reach the disk, this file included.
    void SyncFileSystem();
    // A sync of the file's file system that began after its last Write has finished.
    void MarkSynced();

    struct Temporary; // the system's own part
    std::string m_path;
    std::unique_ptr<Temporary> m_temporary;
};

// Syncs the files that several threads save at once (a group commit): a thread asks for the
// files it has written, and waits for a sync of each file system they are on that began after
// that; one such sync serves every file written there before it began, so a batch pays one sync
// for the files that are ready together instead of one for each, and never waits for files that
// are not ready. A file alone in waiting is synced by itself; where the whole file system cannot be
// synced in one step (Windows), each file is. Throws FileError with the path of a file where the
// sync that was to serve it failed.
class GroupSync {
public:
    void Sync(const std::vector<AtomicFileWriter*>& files);

private:
    struct FileSystem {
        std::uint64_t Written = 0; // the files written there and waiting, or synced, so far
        std::uint64_t Synced = 0;  // how many of them the last sync served
        bool Syncing = false;
    };
    void SyncOn(std::uint64_t id, const std::vector<AtomicFileWriter*>& files);

    std::mutex m_mutex;
    std::condition_variable m_synced;
    std::map<std::uint64_t, FileSystem> m_fileSystems; // under m_mutex
};

// Saves bytes whole as an AtomicFileWriter does.
void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                         ExistingFile existing = ExistingFile::Replace);

} // namespace vorelin
