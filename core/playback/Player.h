#pragma once
// The player: a stream of TimedEvent records sent to the chosen MIDI output, each after its delay,
// over and over while Repeat is checked. The play runs inside the command that started it and
// handles the window's messages while it waits, so any command, Stop or a second play included,
// can run in the middle of it.
//
// Its state is the workspace's: OutputDevice (the port to open), MidiOutHandle (the output the
// current or last play opened), StopRequested, Repeat (Repeat, read after each pass) and PlayLog
// (a count line after each pass).
#include "platform/Clock.h"
#include "platform/MidiOutput.h"
#include "platform/UiServices.h"
#include "workspace/Workspace.h"

#include <cstdint>

namespace vorelin {

// Plays stream from its start (delays in ticks since the previous record, at ppqn ticks per
// quarter note and bpm quarter notes per minute) and returns when the play has ended. Records with
// Data1 0xFF or 0xFC are rests: they wait Time + 256 x Data2 ticks and send nothing. A trailing
// piece shorter than a record is not played.
//
// - A port that will not open shows "ERROR OPENNING", with the output's OpenFailure as its
//   reason (UiServices::ShowFailure); a message that cannot be sent shows
//   "ERROR PLAYING" and ends the play at once, leaving the port open for the next play to close.
// - A ppqn or bpm of 0 gives no wait length: every record then waits 0 ms.
// - A second play started while this one waits closes this one's port and plays on its own. This
//   play then finds MidiOutHandle changed and returns at once, quietly: nothing more is sent, no
//   count line, no reset and no close (the second play has closed the port).
// - A stream whose waits add up to 0 ms (a setup block without notes, a stream without a whole
//   record, a ppqn of 0) is played once, Repeat or not: repeated, it would go to the port at full
//   speed until Stop.
void PlayStream(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock, MemoryStream& stream,
                std::uint16_t ppqn, std::uint16_t bpm);

// Whether the player treats a record as a rest: Data1 0xFF or 0xFC, the time extensions and end
// events of CKF patterns.
bool IsRest(const TimedEvent& event);
// A record's delay in ticks: its Time, plus 256 x Data2 for a rest.
std::uint64_t DelayTicks(const TimedEvent& event);
// The tempo the player plays a bpm of 0 at: the default tempo of MIDI files.
constexpr std::uint16_t DefaultTempoBpm = 120;
constexpr std::uint16_t PlayedBpm(std::uint16_t bpm) {
    return bpm == 0 ? DefaultTempoBpm : bpm;
}

// The wait before a record of the given delay, in whole milliseconds as the player waits it:
// ticks x 60000 / (ppqn x bpm), halves to the even neighbour; a bpm of 0 plays at 120, a ppqn of 0
// gives no wait.
std::int64_t WaitMs(std::uint64_t ticks, std::uint16_t ppqn, std::uint16_t bpm);

// What the waits of one pass over stream add up to, in milliseconds as the player waits them.
std::int64_t PassMs(const MemoryStream& stream, std::uint16_t ppqn, std::uint16_t bpm);
// How many of passes passes the player plays with Repeat checked for that many: one where a pass
// has no wait.
int PlayedPasses(const MemoryStream& stream, std::uint16_t ppqn, std::uint16_t bpm, int passes);

// Asks the running play to stop, leaving Repeat as it is: the event it waits for is sent at once
// and the pass ends. The next play clears the request.
void RequestStop(Workspace& ws);

// "Stop", and what a closing host does (the window being closed, Ctrl-C in the CLI): unchecks
// Repeat and asks for a stop. The play sends the event it waits for, pauses, turns its notes off,
// closes its port and returns; a play that a second one started inside ends with it. A closing
// host calls this where the close request reaches it, which during a play is inside its message
// pump (UiServices::ProcessMessages; the CLI's signal handler only sets a flag that its pump reads),
// and finishes closing once the command that plays has returned: the workspace, the MIDI output,
// the clock and the UiServices must outlive the play. With nothing playing it only unchecks Repeat,
// because the next play clears the stop request.
void StopPlaying(Workspace& ws);

} // namespace vorelin
