#pragma once
// The real AC7 files beside the style collection, read in place.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vorelin::testing {

inline std::filesystem::path Ac7Folder() {
    return std::filesystem::path(VORELIN_STYLES_DIR).parent_path() / "ac7";
}

// Every *.AC7 file of the folder's subfolders, in a fixed order.
inline std::vector<std::filesystem::path> RealAc7Files() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Ac7Folder(), error)) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (entry.is_regular_file() && ext == ".AC7")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace vorelin::testing
