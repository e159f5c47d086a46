#pragma once
// Hearing what the workspace holds: one style channel, one CKF part, a whole CKF section; and the
// grid's right click that erases a part, and Stop. Each play command builds its own stream of
// TimedEvent records (a setup block of program, volume, pan, reverb and chorus for every part it
// plays, then the notes), plays it with PlayStream and frees it.
//
// The setup block sends a Volume of 0 as 100 and writes the 100 into the auditioned settings
// record. CKF part p plays on MIDI channel 9 + p. Before a style is loaded (no streams) the play
// and erase commands do nothing.
#include "platform/Clock.h"
#include "platform/MidiOutput.h"
#include "platform/UiServices.h"
#include "workspace/Workspace.h"

#include <cstdint>
#include <vector>

namespace vorelin {

// One message of a CKF section at its time from the section's start, in CKF ticks.
struct SectionEntry {
    std::uint32_t Time = 0;
    std::uint8_t Status = 0;
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0;

    bool operator==(const SectionEntry&) const = default;
};

// The merged list of CKF section j before sorting: for each part in order, its setup block at time
// 0 and then its notes at their times; rests only move the time on. Raises silent volumes.
std::vector<SectionEntry> SectionEntries(Workspace& ws, int j);

// Orders by time with the exchange sort whose order among equal times decides which of two
// simultaneous messages goes first: for each position from the first, every later entry with an
// earlier time is exchanged with it, in turn. It takes quadratic time and stays so, because no
// faster sort is known to leave the same order among equal times: about 20 ms for 5,000 entries
// (the densest section of the real styles has 4,715), 0.3 s for the 22,000 events a whole CKF
// file can hold.
void ExchangeSort(std::vector<SectionEntry>& list);

// The streams that the play commands build, with the same effects on the workspace; empty where
// the command plays nothing.
// Style channel c of section s: the setup block on c, then the notes on the part's destination
// channel (8 plays on 9) as delays, the first one at once. Empty for a part named "EMPTY".
MemoryStream StyleChannelStream(Workspace& ws, int s, int c);
// CKF part p of CKF section j: its setup block, then every pattern event; time extensions, the end
// event and the filler become rests.
MemoryStream PatternPartStream(Workspace& ws, int j, int p);
// The five parts of CKF section j merged: setup blocks and notes ordered by their time in the
// section, rests left out. Also rewrites the conversion log with the merged list.
MemoryStream PatternSectionStream(Workspace& ws, int j);

// A stream as a play command plays it: at Ppqn ticks per quarter note (the style's for a style
// channel, 96 for the CKF) and at Bpm, the low 16 bits of the style's tempo.
struct PlayableStream {
    MemoryStream Stream;
    std::uint16_t Ppqn = 0;
    std::uint16_t Bpm = 0;
    // For a style channel, what the built-in synthesizer plays in place of a style keyboard's own
    // voice (StandInTone, on the channel the notes play on); the stream stays as it is.
    ToneOverride SynthTone;
};
PlayableStream StyleChannelPlay(Workspace& ws, int s, int c);
PlayableStream CkfPartPlay(Workspace& ws, int j, int p);
PlayableStream CkfSectionPlay(Workspace& ws, int j);

// A double click on the channel list: plays channel ChannelLineIndex of the section the list
// shows (line SectionLineIndex + 1, section 0 for no line). Nothing plays for no selected channel
// (-1), an index outside the tables or a part named "EMPTY".
void PlayStyleChannel(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock);

// Plays CKF part y - 1 of CKF section x - 1 (the grid cell in column x, row y).
void PlayCkfPart(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock, int x, int y);

// Plays the five parts of CKF section j together, after writing their merged and sorted event
// list into the conversion log. All of the parts' events are played, however many there are.
void PlayCkfSection(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock, int j);

enum class MouseButton { Left, Right, Other };

// A mouse button pressed on the CKF grid cell in column (0 to 10) and row (0 to 5); the host finds
// the cell under the pointer and passes -1 outside every cell. Left plays a part cell or, on the
// header row, the whole section. Right clears the cell's text and, for a part cell, empties its
// pattern and forgets its source, so the part counts as placed no more (its settings and the
// section's bars stay).
void PressGridCell(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock, MouseButton button,
                   int column, int row);

} // namespace vorelin
