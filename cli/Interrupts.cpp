/*
 * Notes the latest signal and derives an exit status from it.
 */
#include "cli/Interrupts.h"

namespace vorelin::cli {

namespace {
constexpr int SignalExitBase = 128;
} // namespace

std::atomic<int> InterruptSignal{0};

extern "C" void NoteInterrupt(int signal) {
    // Relaxed order suffices: the number alone is passed on.
    InterruptSignal.store(signal, std::memory_order_relaxed);
}

int InterruptedStatus(int signal) {
    return SignalExitBase + signal;
}

} // namespace vorelin::cli
