#include "platform/FileIo.h"
#include "platform/FileIoShared.h"

#include <algorithm>
#include <cstdio>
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
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

bool IsUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}
} // namespace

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
    return path.substr(0, nameEnd) + "." + RandomSuffix() + ".tmp";
}

} // namespace file_detail

} // namespace vorelin
