#include "cli/System.h"

#include "cli/Interrupts.h"

#include <windows.h>

#include <algorithm>
#include <bitset>
#include <csignal>
#include <thread>

namespace vorelin::cli {

// The C runtime puts the default action back before it calls the handler, so a second Ctrl-C
// ends the program as on POSIX systems.
void CatchInterrupts() {
    for (const int signal : {SIGINT, SIGTERM, SIGBREAK})
        std::signal(signal, NoteInterrupt);
}

void GuardStandardStreams() {}

void KeepHeapForBatch() {}

unsigned AvailableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) != 0 && process != 0)
        return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
    return std::max(1u, std::thread::hardware_concurrency());
}

bool ErrorIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

} // namespace vorelin::cli
