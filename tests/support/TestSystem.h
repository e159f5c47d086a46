#pragma once
// What the tests ask of the system, one file for POSIX systems and one for Windows: starting a
// program as a user's shell does (no shell in between, its own working folder, its output in
// files), while the test waits for it or acts on it, and the system's own words for a file that
// is not there.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vorelin::testing {

// Variables set in the program's environment, on top of the test's own.
using Environment = std::vector<std::pair<std::string, std::string>>;

// No limit on the memory the program may map.
constexpr std::uint64_t UnlimitedAddressSpace = UINT64_MAX;
// Whether RunProgram can limit it; Windows has no such limit for one process.
#ifdef _WIN32
constexpr bool CanLimitAddressSpace = false;
#else
constexpr bool CanLimitAddressSpace = true;
#endif

struct ProgramRun {
    std::string Program;                // UTF-8 path
    std::vector<std::string> Arguments; // UTF-8, each passed whole
    std::filesystem::path Folder;       // the working folder
    std::filesystem::path Out, Err;     // where stdout and stderr go
    std::uint64_t AddressSpace = UnlimitedAddressSpace;
    Environment Variables;
    bool OutClosed = false; // started without a standard output at all (Out is then not used)
};

// Runs the program to its end; its exit status, or -1 when it could not be started or did not
// exit by itself.
int RunProgram(const ProgramRun& run);

// A program started by StartProgram. One still running when the object goes is killed.
class RunningProgram {
public:
    RunningProgram() = default;
    RunningProgram(RunningProgram&& other) noexcept { *this = std::move(other); }
    // A program still running here is waited for first.
    RunningProgram& operator=(RunningProgram&& other) noexcept {
        if (this != &other) {
            if (Started())
                Wait();
            m_process = std::exchange(other.m_process, 0);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    ~RunningProgram();

    bool Started() const { return m_id != 0; }
    // Its number, as the system knows it; 0 for none.
    unsigned long Id() const { return m_id; }
    // Waits for its end: as RunProgram's result.
    int Wait();
    // Sends it SIGINT, SIGTERM or SIGHUP as a terminal or a script would; on Windows any of them is
    // Ctrl-C in the program's own console. False when it could not be sent.
    bool Interrupt(int signal);

private:
    friend RunningProgram StartProgram(const ProgramRun& run);
    std::intptr_t m_process = 0; // the process handle on Windows
    unsigned long m_id = 0;      // its number; 0 for none
};

// Starts the program and returns at once.
RunningProgram StartProgram(const ProgramRun& run);

// The exit status that the program reports after Interrupt(signal) ended it as it should: 128 + the
// signal; on Windows that of SIGINT, the signal Ctrl-C raises.
int InterruptedExitStatus(int signal);

// The reason the system gives for a file that does not exist, as a FileError carries it.
std::string MissingFileReason();
// The same for a file whose folder does not exist (Windows tells the two apart).
std::string MissingFolderReason();

// A device that reads as endless zeros or nothing: /dev/zero, or Windows' NUL.
std::string DevicePath();
// A pipe that nobody writes to, made for the test (in folder on POSIX systems, among Windows'
// named pipes there); its path, or empty when it could not be made.
std::string MakePipe(const std::filesystem::path& folder);

// This process's number, to keep the folders of tests that run at once apart.
unsigned long ProcessId();

} // namespace vorelin::testing
