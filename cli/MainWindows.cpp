// vorelin-cli on Windows. Windows gives the command line in UTF-16; the program works in UTF-8
// and writes UTF-8, which the console shows as such once its code page says so. Output is written
// as it is, with the same line ends as on other systems, so scripts and tests see the same bytes
// everywhere.
#include "cli/Commands.h"
#include "cli/Output.h"
#include "platform/WindowsText.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** wargv) {
    ::SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> texts;
    for (int i = 0; i < argc; ++i)
        texts.push_back(vorelin::windows::NarrowToUtf8(wargv[i]));
    std::vector<const char*> argv;
    for (const std::string& text : texts)
        argv.push_back(text.c_str());
    argv.push_back(nullptr);
    vorelin::cli::StdioOutput output(stdout);
    std::ostream out(&output);
    return vorelin::cli::RunCli(argc, argv.data(), out, std::cerr);
}
