// vorelin-cli: the program's commands without a window.
#include "cli/Commands.h"

#include <iostream>

#ifdef _WIN32
#include "platform/WindowsText.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <string>
#include <vector>

// Windows gives the command line in UTF-16; the program works in UTF-8 and writes UTF-8, which
// the console shows as such once its code page says so. Output is written as it is, with the
// same line ends as on other systems, so scripts and tests see the same bytes everywhere.
int wmain(int argc, wchar_t** wargv) {
    ::SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> texts;
    for (int i = 0; i < argc; ++i)
        texts.push_back(vorelin::windows::NarrowToUtf8(wargv[i]));
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    return vorelin::cli::RunCli(argc, argv.data(), std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    return vorelin::cli::RunCli(argc, argv, std::cout, std::cerr);
}
#endif
