#include "tests/support/TestSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorelin::testing {

int RunProgram(const ProgramRun& run) {
    std::vector<std::string> words = {run.Program};
    words.insert(words.end(), run.Arguments.begin(), run.Arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const rlim_t space = run.AddressSpace == UnlimitedAddressSpace ? RLIM_INFINITY : run.AddressSpace;
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(run.Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(run.Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const rlimit limit{space, space};
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(run.Folder.c_str()) != 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(127);
        for (const auto& [name, value] : run.Variables)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string MissingFileReason() {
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
