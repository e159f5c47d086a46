#pragma once
// Loading a shared library of the program's own at run time: dlopen on POSIX systems
// (SharedLibraryPosix.cpp), LoadLibrary on Windows (SharedLibraryWindows.cpp).
#include <filesystem>
#include <string>

namespace vorelin {

// The folder of the running program's file; empty when the system does not say.
std::filesystem::path ProgramFolder();

// Loads the library and returns its symbol name, or nullptr with the system's reason. The library
// is never unloaded: what it made may live until the program ends.
void* LoadLibrarySymbol(const std::filesystem::path& library, const char* name, std::string& reason);

} // namespace vorelin
