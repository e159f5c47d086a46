// vorelin-cli: the program's commands without a window (on Windows: MainWindows.cpp).
#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/System.h"

#include <cstdio>
#include <iostream>
#include <ostream>

int main(int argc, char** argv) {
    vorelin::cli::GuardStandardStreams();
    vorelin::cli::StdioOutput output(stdout);
    std::ostream out(&output);
    return vorelin::cli::RunCli(argc, argv, out, std::cerr);
}
