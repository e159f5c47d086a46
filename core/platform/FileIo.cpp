/*
 * Holds the parts of saving files that do not depend on the system: the wording of size errors,
 * one-call saves, temporary names and the sharing of disk syncs between threads. A group sync
 * sorts the writers by file system, then the threads on one file system agree through counters
 * under a mutex which of them syncs for the rest.
 */
#include "platform/FileIo.h"
#include "platform/FileIoShared.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>

namespace vorelin {

namespace {
// The temporary name is the target's name cut to this length plus a random suffix.
constexpr std::size_t TemporaryStemBytes = 200;

// "32 MB" for whole megabytes, else the exact number of bytes.
std::string SizeText(std::size_t bytes) {
    constexpr std::size_t Megabyte = 1024 * 1024;
    if (bytes >= Megabyte && bytes % Megabyte == 0)
        return std::to_string(bytes / Megabyte) + " MB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string RandomSuffix() {
    // One generator for each thread, so savers on several threads need no lock here.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

bool IsUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}
} // namespace

void GroupSync::Sync(const std::vector<AtomicFileWriter*>& files) {
    std::map<std::uint64_t, std::vector<AtomicFileWriter*>> bySystem;
    for (AtomicFileWriter* file : files) {
        if (const std::optional<std::uint64_t> id = file->FileSystemId())
            bySystem[*id].push_back(file);
        else
            file->Sync();
    }
    for (const auto& [id, group] : bySystem)
        SyncOn(id, group);
}

// Works like numbered tickets: a thread is served once Synced reaches the Written count it saw
// after adding its files. If A adds 2 files and starts a sync, upTo is 2; B adding 1 meanwhile
// gets 3, waits, finds Synced at 2 and runs the next sync itself. The list must not be empty, as
// its first file does the syncing.
void GroupSync::SyncOn(std::uint64_t id, const std::vector<AtomicFileWriter*>& files) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The reference outlives the unlocking below, since a std::map never moves its entries on
    // insertion.
    FileSystem& system = m_fileSystems[id];
    system.Written += files.size();
    const std::uint64_t mine = system.Written;
    while (system.Synced < mine) {
        if (system.Syncing) {
            m_synced.wait(lock);
            continue;
        }
        // Every file counted so far was written before this sync begins.
        system.Syncing = true;
        const std::uint64_t upTo = system.Written;
        // A difference of 1 can only be this thread's own single file.
        const bool alone = upTo - system.Synced == 1;
        // Unlocked during the slow sync, so that other threads can add their files and wait.
        lock.unlock();
        try {
            alone ? files.front()->Sync() : files.front()->SyncFileSystem();
        } catch (const FileError&) {
            lock.lock();
            system.Syncing = false;
            m_synced.notify_all(); // the others try a sync of their own
            throw;
        }
        lock.lock();
        system.Syncing = false;
        system.Synced = upTo;
        m_synced.notify_all();
    }
    for (AtomicFileWriter* file : files)
        file->MarkSynced();
}

FileTooLargeError::FileTooLargeError(std::string path, std::size_t maxBytes)
    : FileError(std::move(path), "larger than " + SizeText(maxBytes)), m_maxBytes(maxBytes) {}

FileExistsError::FileExistsError(std::string path) : FileError(std::move(path), "exists already") {}

void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                         ExistingFile existing) {
    AtomicFileWriter file(path, existing);
    file.Write(bytes);
    file.Commit();
}

namespace file_detail {

std::string TemporaryNameFor(const std::string& path) {
    const std::size_t slash = path.find_last_of(PathSeparators);
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    std::size_t nameEnd = nameAt + std::min(path.size() - nameAt, TemporaryStemBytes);
    // Never cut a letter in two: Windows takes only whole UTF-8 letters as a name.
    while (nameEnd > nameAt && nameEnd < path.size() && IsUtf8Continuation(path[nameEnd]))
        --nameEnd;
    // Keeps the target's folder, so the final rename stays within it; the suffix adds 21 bytes,
    // giving a name of at most 221.
    return path.substr(0, nameEnd) + "." + RandomSuffix() + ".tmp";
}

} // namespace file_detail

} // namespace vorelin
