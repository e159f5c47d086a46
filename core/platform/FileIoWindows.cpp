// Files on Windows, through the wide-character API: the program's UTF-8 paths reach the system
// as UTF-16, so a name in any script opens the file it names.
#include "platform/FileIo.h"
#include "platform/FileIoShared.h"
#include "platform/WindowsText.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vorelin {

namespace {
// Enough tries that only a folder that refuses every new name ends the save.
constexpr int TemporaryNameAttempts = 100;
// ReadFile and WriteFile take at most a DWORD at a time.
constexpr std::size_t MaxChunkBytes = 1u << 30;

std::string LastError() {
    return windows::ErrorText(::GetLastError());
}

std::wstring WidePath(const std::string& path) {
    std::wstring wide;
    if (!windows::WidenUtf8(path, wide))
        throw FileError(path, "the name is not valid UTF-8");
    return wide;
}

class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Close();
            m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    bool Close() {
        if (!Valid())
            return true;
        const bool closed = ::CloseHandle(m_handle) != 0;
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_handle;
};

// Empty for a regular file; else why it is not one.
std::string NotRegularReason(HANDLE file) {
    switch (::GetFileType(file)) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_CHAR:
        return "a device, not a file";
    case FILE_TYPE_PIPE:
        return "a pipe, not a file";
    default:
        return "not a regular file";
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file, &info) == 0)
        return LastError();
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return "a folder, not a file";
    return {};
}

// Opens what is at path to look at it; folders open too (backup semantics), so that they can be
// told apart from files. Any other program may go on reading, writing or deleting it meanwhile.
Handle OpenExisting(const std::wstring& path, DWORD access) {
    return Handle(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Creates a new, empty file beside path under a name nobody else uses.
Handle CreateTemporary(const std::string& path, std::wstring& temp) {
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        temp = WidePath(file_detail::TemporaryNameFor(path));
        const HANDLE file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return Handle(file);
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            throw FileError(path, windows::ErrorText(error));
    }
    throw FileError(path, windows::ErrorText(ERROR_FILE_EXISTS));
}

bool WriteAll(HANDLE file, const std::uint8_t* bytes, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const DWORD wanted = static_cast<DWORD>(std::min(size - written, MaxChunkBytes));
        DWORD count = 0;
        if (::WriteFile(file, bytes + written, wanted, &count, nullptr) == 0)
            return false;
        written += count;
    }
    return true;
}

// The whole path of a relative one: Wine's ReplaceFileW takes only those.
std::wstring FullPath(const std::wstring& path) {
    const DWORD units = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (units == 0)
        return path;
    std::wstring full(units, L'\0');
    const DWORD written = ::GetFullPathNameW(path.c_str(), units, full.data(), nullptr);
    if (written == 0 || written >= units)
        return path;
    full.resize(written);
    return full;
}

// Puts the complete temporary file in the target's place in one step. ReplaceFileW keeps the
// replaced file's attributes and security; where it cannot (another volume, say), MoveFileExW
// still replaces in one step. Without replacing, MoveFileExW fails for a file that is there by now.
bool MoveIntoPlace(const std::wstring& temp, const std::wstring& target, ExistingFile existing,
                   bool replacing) {
    if (replacing) {
        if (::ReplaceFileW(FullPath(target).c_str(), FullPath(temp).c_str(), nullptr,
                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0)
            return true;
        const DWORD error = ::GetLastError();
        if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
            return false;
    }
    const DWORD flags =
        MOVEFILE_WRITE_THROUGH | (existing == ExistingFile::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return ::MoveFileExW(temp.c_str(), target.c_str(), flags) != 0;
}

bool IsExistsError(DWORD error) {
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}
} // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    Handle file(OpenExisting(WidePath(path), GENERIC_READ));
    if (!file.Valid())
        throw FileError(path, LastError());
    if (const std::string reason = NotRegularReason(file.Get()); !reason.empty())
        throw FileError(path, reason);
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file.Get(), &size) == 0)
        throw FileError(path, LastError());
    auto read = [&](std::uint8_t* buffer, std::size_t wanted) -> std::size_t {
        DWORD count = 0;
        if (::ReadFile(file.Get(), buffer, static_cast<DWORD>(wanted), &count, nullptr) == 0)
            throw FileError(path, LastError());
        return count;
    };
    return file_detail::ReadAtMost(path, maxBytes, static_cast<std::uintmax_t>(size.QuadPart), read);
}

struct AtomicFileWriter::Temporary {
    std::wstring Target;
    std::wstring Name;
    Handle File{INVALID_HANDLE_VALUE};
    ExistingFile Existing = ExistingFile::Replace;
    bool Replacing = false; // a file was there when the save began
    bool Synced = false;    // nothing written since the last flush

    ~Temporary() {
        File.Close();
        if (!Name.empty())
            ::DeleteFileW(Name.c_str());
    }
};

AtomicFileWriter::AtomicFileWriter(const std::string& path, ExistingFile existing)
    : m_path(path), m_temporary(std::make_unique<Temporary>()) {
    Temporary& temporary = *m_temporary;
    temporary.Target = WidePath(path);
    temporary.Existing = existing;
    {
        Handle old(OpenExisting(temporary.Target, 0));
        if (old.Valid()) {
            // Replacing a folder or a device would remove it: only a regular file is ever replaced.
            if (const std::string reason = NotRegularReason(old.Get()); !reason.empty())
                throw FileError(path, reason);
            if (existing == ExistingFile::Keep)
                throw FileExistsError(path);
            temporary.Replacing = true;
        }
    }
    temporary.File = CreateTemporary(path, temporary.Name);
}

AtomicFileWriter::~AtomicFileWriter() = default;

void AtomicFileWriter::Write(const std::uint8_t* bytes, std::size_t count) {
    if (m_temporary == nullptr)
        throw FileError(m_path, "the file is written already");
    m_temporary->Synced = false;
    if (!WriteAll(m_temporary->File.Get(), bytes, count))
        throw FileError(m_path, LastError());
}

void AtomicFileWriter::Sync() {
    if (m_temporary == nullptr)
        throw FileError(m_path, "the file is written already");
    if (!m_temporary->Synced && ::FlushFileBuffers(m_temporary->File.Get()) == 0)
        throw FileError(m_path, LastError());
    m_temporary->Synced = true;
}

// Windows flushes one file at a time.
std::optional<std::uint64_t> AtomicFileWriter::FileSystemId() const {
    return std::nullopt;
}

void AtomicFileWriter::SyncFileSystem() {
    Sync();
}

void AtomicFileWriter::MarkSynced() {
    if (m_temporary != nullptr)
        m_temporary->Synced = true;
}

void AtomicFileWriter::Commit() {
    if (m_temporary == nullptr)
        throw FileError(m_path, "the file is written already");
    const std::unique_ptr<Temporary> temporary = std::move(m_temporary);
    if (!temporary->Synced && ::FlushFileBuffers(temporary->File.Get()) == 0)
        throw FileError(m_path, LastError());
    if (!temporary->File.Close())
        throw FileError(m_path, LastError());
    if (MoveIntoPlace(temporary->Name, temporary->Target, temporary->Existing, temporary->Replacing)) {
        temporary->Name.clear();
        return;
    }
    const DWORD error = ::GetLastError();
    if (temporary->Existing == ExistingFile::Keep && IsExistsError(error))
        throw FileExistsError(m_path);
    const std::string reason = windows::ErrorText(error);
    // ReplaceFileW can fail after it has removed the old file. The temporary file then holds the
    // only copy of the contents: it stays, and the message says where it is.
    if (temporary->Replacing && ::GetFileAttributesW(temporary->Target.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const std::string kept = windows::NarrowToUtf8(temporary->Name);
        temporary->Name.clear();
        throw FileError(m_path, reason + "; the new contents are in " + kept);
    }
    throw FileError(m_path, reason);
}

} // namespace vorelin
