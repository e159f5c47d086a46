#include "cli/System.h"

#include "cli/PlayHost.h"

#include <algorithm>
#include <sched.h>
#include <signal.h>
#include <thread>

namespace vorelin::cli {

void CatchInterrupts() {
    struct sigaction action = {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND); // a 32-bit flag in an int
    for (const int signal : {SIGINT, SIGTERM})
        sigaction(signal, &action, nullptr);
}

unsigned AvailableCores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace vorelin::cli
