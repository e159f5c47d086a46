#include "midi/SharedLibrary.h"

#include <dlfcn.h>

#include <system_error>

namespace vorelin {

std::filesystem::path ProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

void* LoadLibrarySymbol(const std::filesystem::path& library, const char* name, std::string& reason) {
    // Its own symbols first, so that the program's copies of the same names do not stand in.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        reason = why != nullptr ? why : library.string() + ": cannot be loaded";
        return nullptr;
    }
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr)
        reason = library.string() + ": no " + name + " in it";
    return symbol;
}

} // namespace vorelin
