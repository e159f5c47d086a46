#pragma once
// The program's UTF-8 path texts as std::filesystem paths and back. A path made from a plain
// std::string takes it in the system's narrow encoding, which on Windows is not UTF-8.
#include <filesystem>
#include <string>
#include <string_view>

namespace vorelin {

inline std::filesystem::path Utf8Path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string PathUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace vorelin
