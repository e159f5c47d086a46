#include "app/Playback.h"

#include "playback/Player.h"

namespace vorelin {

void CorePlayback::PlayStyleChannel() {
    vorelin::PlayStyleChannel(m_ws, m_ui, m_midi, m_clock);
}

void CorePlayback::PressGridCell(MouseButton button, int column, int row) {
    vorelin::PressGridCell(m_ws, m_ui, m_midi, m_clock, button, column, row);
}

void CorePlayback::StopPlaying() {
    vorelin::StopPlaying(m_ws);
}

// With Repeat off and a stop requested, a running play (and a second one inside it) sends the
// event it waits for, ends its pass, pauses and closes its output; the window's handler that
// started it then returns, and only then does the event loop quit.
void CorePlayback::EndForClose() {
    vorelin::StopPlaying(m_ws);
}

} // namespace vorelin
