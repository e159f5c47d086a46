#pragma once
// The subcommands of vorelin-cli, each on the options its command line gave. Each prints to
// out and err and returns the exit status.
#include <ostream>
#include <string>
#include <vector>

namespace vorelin::cli {

struct InfoOptions {
    std::vector<std::string> Files;
    bool Json = false;
    bool Listing = false; // the event listing the window keeps hidden
    bool LoadLog = false; // the load log the window keeps hidden
};

struct ConvertOptions {
    std::vector<std::string> Inputs;
    std::string Output;    // -o: the one style's CKF file
    std::string Directory; // -d: the folder of every CKF file
    bool Force = false;
    bool Json = false;
    unsigned Jobs = 0; // 0: the cores this process may run on
};

struct CkfInfoOptions {
    std::vector<std::string> Files;
    bool Json = false;
};

int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err);
int RunConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err);
int RunCkfInfo(const CkfInfoOptions& options, std::ostream& out, std::ostream& err);

// The whole program: parses the command line and runs its command.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace vorelin::cli
