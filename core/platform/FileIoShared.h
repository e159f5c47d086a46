#pragma once
// What the POSIX and the Windows file code share; not for use outside them.
#include <string>

namespace vorelin::file_detail {

// A name for the temporary file of a save to path: beside it, never used before, and within the
// 255 bytes (or UTF-16 units) that a file name may have.
std::string TemporaryNameFor(const std::string& path);

} // namespace vorelin::file_detail
