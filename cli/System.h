#pragma once
// What the CLI asks of the operating system, one file for POSIX systems and one for Windows.

namespace vorelin::cli {

// From now on SIGINT, SIGTERM and SIGHUP (on Windows, Ctrl-C and Ctrl-Break) only set
// InterruptSignal, once: a second one ends the program at once, as if it had not been caught.
// Caught even where the shell started the program with them ignored (a background job), so that a
// script can stop a play or a save the way Ctrl-C does.
void CatchInterrupts();

// A standard stream (input, output, error) that the program was started without is given a
// stand-in that refuses every write, so that no file the program opens takes its number and
// receives what is written to it: writes to standard output then fail as they would on a closed
// stream. Nothing to do on Windows, whose files never take the standard streams' places.
void GuardStandardStreams();

// For a batch: the heap keeps what is freed and grows in large steps. Otherwise each thread's share
// of the heap shrinks and grows again with every style, and on many threads each change of its size
// holds up the page faults of all the others. Nothing to do where the C library has no such
// settings.
void KeepHeapForBatch();

// Whether standard error is a terminal, where a progress bar can be drawn.
bool ErrorIsTerminal();

// The cores this process may run on, which can be fewer than the machine has.
unsigned AvailableCores();

} // namespace vorelin::cli
