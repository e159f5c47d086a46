/*
 * Keeps the interrupt state in two lock-free atomics; the handler touches nothing else before
 * _Exit, which runs no destructors or atexit handlers.
 */
#include "cli/Interrupts.h"

#include <cstdlib>

namespace vorelin::cli {

namespace {
constexpr int SignalExitBase = 128;
} // namespace

std::atomic<int> InterruptSignal{0};
std::atomic<bool> InterruptEndsAtOnce{false};

extern "C" void NoteInterrupt(int signal) {
    InterruptSignal.store(signal);
    if (InterruptEndsAtOnce.load())
        std::_Exit(InterruptedStatus(signal));
}

int InterruptedStatus(int signal) {
    return SignalExitBase + signal;
}

} // namespace vorelin::cli
