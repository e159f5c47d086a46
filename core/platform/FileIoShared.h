#pragma once
// What the POSIX and the Windows file code share; not for use outside them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileIo.h"

namespace vorelin::file_detail {

// A name for the temporary file of a save to path: beside it, never used before, and within the
// 255 bytes (or UTF-16 units) that a file name may have.
std::string TemporaryNameFor(const std::string& path);

// Reads a file whose size the system gave as sizeHint through read(buffer, wanted), which returns
// how many bytes it put in buffer (0 at the end of the file) or throws. The size can be wrong
// (files of /proc report 0) or grow while we read: at most one byte past maxBytes is read, which
// is enough to know that the file is too large.
template <typename Read>
std::vector<std::uint8_t> ReadAtMost(const std::string& path, std::size_t maxBytes, std::uintmax_t sizeHint,
                                     Read read) {
    if (sizeHint > maxBytes)
        throw FileTooLargeError(path, maxBytes);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(sizeHint));
    const std::size_t readLimit = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    std::uint8_t buffer[65536];
    while (bytes.size() < readLimit) {
        const std::size_t wanted = std::min(sizeof buffer, readLimit - bytes.size());
        const std::size_t count = read(buffer, wanted);
        if (count == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    if (bytes.size() > maxBytes)
        throw FileTooLargeError(path, maxBytes);
    return bytes;
}

} // namespace vorelin::file_detail
