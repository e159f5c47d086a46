#include "cli/System.h"

#include "cli/Interrupts.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sched.h>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace vorelin::cli {

namespace {
constexpr int StandardStreams = 3; // input, output, error
} // namespace

void CatchInterrupts() {
    struct sigaction action = {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND); // a 32-bit flag in an int
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// /dev/null opened for reading takes the lowest free number, which is the missing stream's.
void GuardStandardStreams() {
    for (int fd = 0; fd < StandardStreams; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int standIn = ::open("/dev/null", O_RDONLY);
        if (standIn >= 0 && standIn != fd) {
            ::dup2(standIn, fd);
            ::close(standIn);
        }
    }
}

void KeepHeapForBatch() {
#if defined(__GLIBC__)
    constexpr int MB = 1 << 20;
    // Blocks of up to 32 MB (a style's image, its streams) come from the heap, which grows 16 MB
    // at a time and gives back only what exceeds 64 MB free at its top. The mmap threshold is set
    // too, as the library stops adjusting it by itself once either of the others is set.
    ::mallopt(M_MMAP_THRESHOLD, 32 * MB);
    ::mallopt(M_TOP_PAD, 16 * MB);
    ::mallopt(M_TRIM_THRESHOLD, 64 * MB);
#endif
}

unsigned AvailableCores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

bool ErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace vorelin::cli
