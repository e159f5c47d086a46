#pragma once
// The signals that ask the program to end, as the commands that write files or play see them: a
// flag that the handler sets and the long loops read, so that a command stops where it can clean
// up (a save removes its temporary file, a play turns its notes off) and then exits as the signal
// would have ended it.
#include <atomic>

namespace vorelin::cli {

// 0, or the signal that asked the program to end (SIGINT, SIGTERM, SIGHUP; on Windows also
// SIGBREAK). Only the handler that CatchInterrupts installs sets it; any thread may read it.
extern std::atomic<int> InterruptSignal;
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

// While it is set, an interrupt ends the program at once, as the signal would have: for a wait
// that nothing needs cleaning up after and that a signal may not end, the opening of a MIDI port
// (a MIDI server that does not answer holds it up for as long as it likes).
extern std::atomic<bool> InterruptEndsAtOnce;
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

// The handler that CatchInterrupts installs: it notes the signal in InterruptSignal, and ends the
// program where InterruptEndsAtOnce says so.
extern "C" void NoteInterrupt(int signal);

// The exit status of a program that a signal ended: 128 + the signal.
int InterruptedStatus(int signal);

} // namespace vorelin::cli
