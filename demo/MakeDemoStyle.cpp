// make-demo-style: writes the built-in demo style to a file.
#include "demo/DemoStyle.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

namespace {

// Scripts can tell the two apart: 2 means a wrong argument count, 1 means the style could not be
// built or written.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Returns an empty text on success, otherwise what went wrong.
std::string WriteFile(const std::filesystem::path& path, const vorelin::demo::Bytes& bytes) {
    if (path.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        // The error code decides, not the return value, because create_directories also returns
        // false when the folder is already there.
        if (error)
            return "cannot create folder " + path.parent_path().string() + ": " + error.message();
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return "cannot open " + path.string() + " for writing";
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a failure that shows only then, such as a full
    // disk, sets the stream's state before the test below. Without it the destructor would flush
    // too late for anyone to notice.
    out.close();
    if (!out)
        return "cannot write " + path.string();
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-demo-style OUTPUT.sty\n";
        return ExitUsage;
    }
    try {
        const std::string problem = WriteFile(argv[1], vorelin::demo::DemoStyle());
        if (!problem.empty()) {
            std::cerr << "make-demo-style: " << problem << '\n';
            return ExitFailure;
        }
    } catch (const std::exception& error) {
        std::cerr << "make-demo-style: " << error.what() << '\n';
        return ExitFailure;
    }
    return 0;
}
