#pragma once
// What the CLI asks of the operating system, one file for POSIX systems and one for Windows.

namespace vorelin::cli {

// From now on SIGINT and SIGTERM (on Windows, Ctrl-C and Ctrl-Break) only set InterruptSignal,
// once: a second one ends the program at once, as if it had not been caught. Caught even where
// the shell started the program with them ignored (a background job), so that a script can stop
// a play the way Ctrl-C does.
void CatchInterrupts();

// The cores this process may run on, which can be fewer than the machine has.
unsigned AvailableCores();

} // namespace vorelin::cli
