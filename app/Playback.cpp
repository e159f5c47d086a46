#include "app/Playback.h"

#include "playback/Audition.h"
#include "playback/Player.h"

namespace vorelin {

namespace {
MouseButton CoreButton(GridButton button) {
    switch (button) {
    case GridButton::Left:
        return MouseButton::Left;
    case GridButton::Right:
        return MouseButton::Right;
    case GridButton::Other:
        break;
    }
    return MouseButton::Other;
}
} // namespace

void CorePlayback::PlayChannel() {
    PlayStyleChannel(m_ws, m_ui, m_midi, m_clock);
}

void CorePlayback::GridMouseDown(GridButton button, int column, int row) {
    PressGridCell(m_ws, m_ui, m_midi, m_clock, CoreButton(button), column, row);
}

void CorePlayback::StopClicked() {
    StopPlaying(m_ws);
}

// With Repeat off and a stop requested, a running play (and a second one inside it) sends the
// event it waits for, ends its pass, pauses and closes its output; the window's handler that
// started it then returns, and only then does the event loop quit.
void CorePlayback::EndForClose() {
    StopPlaying(m_ws);
}

} // namespace vorelin
