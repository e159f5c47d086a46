// vorelin-cli: the program's commands without a window (on Windows: MainWindows.cpp).
#include "cli/Commands.h"

#include <iostream>

int main(int argc, char** argv) {
    return vorelin::cli::RunCli(argc, argv, std::cout, std::cerr);
}
