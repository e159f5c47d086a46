// vorelin-cli: the program's commands without a window.
#include "cli/Commands.h"

#include <iostream>
#include <string>
#include <vector>

namespace {
void PrintUsage(std::ostream& out) {
    out << "usage: vorelin-cli info STYLE.sty... [--json]\n"
           "       vorelin-cli convert STYLE.sty... [-o OUT.ckf | -d DIR] [--force] [--json] [-j N]\n"
           "       vorelin-cli ckf-info FILE.ckf... [--json]\n";
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(std::cerr);
        return 2;
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "info")
        return vorelin::cli::RunInfo(args, std::cout, std::cerr);
    if (command == "convert")
        return vorelin::cli::RunConvert(args, std::cout, std::cerr);
    if (command == "ckf-info")
        return vorelin::cli::RunCkfInfo(args, std::cout, std::cerr);
    if (command == "--help" || command == "-h" || command == "help") {
        PrintUsage(std::cout);
        return 0;
    }
    std::cerr << "vorelin-cli: unknown command '" << command << "'\n";
    PrintUsage(std::cerr);
    return 2;
}
