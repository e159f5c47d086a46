/*
 * The Windows side of the library loader finds the running program's folder and looks up a named
 * symbol in a library, turning a failed system call into an empty path, or into nullptr with a
 * reason text.
 */
#include "midi/SharedLibrary.h"

#include "platform/Utf8Path.h"

#include <windows.h>

#include <vector>

namespace vorelin {
namespace {

constexpr DWORD LongestPath = 32768;

std::string LastErrorText() {
    return "Windows error " + std::to_string(GetLastError());
}

} // namespace

std::filesystem::path ProgramFolder() {
    std::vector<wchar_t> name(LongestPath);
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), LongestPath);
    // GetModuleFileNameW returns 0 on failure and the full buffer size when the path was cut
    // short, so neither is taken for a folder.
    if (length == 0 || length >= LongestPath)
        return {};
    // Built from the returned length, so the buffer's unused zeros stay out of the path.
    return std::filesystem::path(std::wstring(name.data(), length)).parent_path();
}

void* LoadLibrarySymbol(const std::filesystem::path& library, const char* name, std::string& reason) {
    // Its own folder first for the libraries it needs, as beside the program.
    HMODULE module = LoadLibraryExW(library.c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module == nullptr) {
        reason = PathUtf8(library) + ": cannot be loaded (" + LastErrorText() + ")";
        return nullptr;
    }
    FARPROC symbol = GetProcAddress(module, name);
    if (symbol == nullptr) {
        reason = PathUtf8(library) + ": no " + name + " in it";
        return nullptr;
    }
    return reinterpret_cast<void*>(symbol);
}

} // namespace vorelin
