/*
 * Starts programs with fork and execv and collects their exit statuses with waitpid. StartProgram
 * builds the argument array before the fork, the child sets itself up in BecomeProgram, and the
 * parent keeps only the child's number, in m_id. Started, Interrupt and the destructor go by that
 * number, and Wait clears it, so a child is waited for once and not signalled afterwards.
 */
#include "tests/support/TestSystem.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace vorelin::testing {

namespace {

constexpr int SignalExitBase = 128;

// In the child: its output, its folder, its memory limit and its variables, then the program.
[[noreturn]] void BecomeProgram(const ProgramRun& run, std::vector<char*>& argv) {
    // RLIM_INFINITY need not equal UINT64_MAX, so the header's "no limit" value is translated
    // instead of passed on.
    const rlim_t space = run.AddressSpace == UnlimitedAddressSpace ? RLIM_INFINITY : run.AddressSpace;
    const rlimit limit{space, space};
    const int err = ::open(run.Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || ::dup2(err, 2) < 0)
        ::_exit(127);
    if (run.OutClosed) {
        ::close(1);
    } else {
        const int out = ::open(run.Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || ::dup2(out, 1) < 0)
            ::_exit(127);
    }
    // The output files are opened before chdir, so relative Out and Err paths count from the
    // test's own folder; a relative program path is looked up after it, from run.Folder.
    if (::chdir(run.Folder.c_str()) != 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
        ::_exit(127);
    for (const auto& [name, value] : run.Variables)
        ::setenv(name.c_str(), value.c_str(), 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

} // namespace

RunningProgram::~RunningProgram() {
    if (!Started())
        return;
    ::kill(static_cast<pid_t>(m_id), SIGKILL);
    Wait();
}

int RunningProgram::Wait() {
    if (!Started())
        return -1;
    // m_id is cleared before the wait: once the child is reaped the system may give its number to
    // another process, which the destructor must not kill.
    const auto child = static_cast<pid_t>(std::exchange(m_id, 0));
    int status = 0;
    pid_t waited = 0;
    do
        waited = ::waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool RunningProgram::Interrupt(int signal) {
    return Started() && ::kill(static_cast<pid_t>(m_id), signal) == 0;
}

RunningProgram StartProgram(const ProgramRun& run) {
    std::vector<std::string> words = {run.Program};
    words.insert(words.end(), run.Arguments.begin(), run.Arguments.end());
    // argv points into the strings of words, so words must be complete first: adding to it later
    // could move them.
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    RunningProgram program;
    const pid_t child = ::fork();
    if (child == 0)
        BecomeProgram(run, argv);
    if (child > 0)
        program.m_id = static_cast<unsigned long>(child);
    return program;
}

int RunProgram(const ProgramRun& run) {
    // The temporary lives until Wait has returned, and its destructor then finds nothing left to
    // kill.
    return StartProgram(run).Wait();
}

int InterruptedExitStatus(int signal) {
    // For SIGINT, which is 2, this gives 130.
    return SignalExitBase + signal;
}

std::string MissingFileReason() {
    return std::strerror(ENOENT);
}

std::string MissingFolderReason() {
    return std::strerror(ENOENT);
}

std::string DevicePath() {
    return "/dev/zero";
}

std::string MakePipe(const std::filesystem::path& folder) {
    const std::filesystem::path pipe = folder / "pipe.sty";
    return ::mkfifo(pipe.c_str(), 0644) == 0 ? pipe.string() : std::string();
}

unsigned long ProcessId() {
    return static_cast<unsigned long>(::getpid());
}

} // namespace vorelin::testing
