#include "app/Playback.h"

namespace vorelin {

// STUB until playback/ lands: ListBox2DblClick(m_ws, m_ui, m_midi, m_clock). It reads the
// channel from m_ws.ListBox2ItemIndex and the section from m_ws.ListBox1ItemIndex, which the
// window keeps in step with its lists, and guards the -1 of a list without selection itself.
void CorePlayback::PlayChannel() {
    static_cast<void>(m_ui);
    static_cast<void>(m_midi);
    static_cast<void>(m_clock);
}

// STUB until playback/ lands: StringGrid2MouseDown(m_ws, m_ui, m_midi, m_clock, button, column,
// row), with GridButton mapped to the core's button type; it then erases as well, so Erase goes.
// column and row are -1 for a press outside every cell.
void CorePlayback::GridMouseDown(GridButton button, int column, int row) {
    if (button == GridButton::Right)
        Erase(column, row);
    // Left: PlayPatternPart(column, row) for a part cell, PlayPatternSection(column - 1) for a
    // section name, nothing in column 0.
}

// A right click: the cell's text goes, and a part cell's pattern is emptied to zero length; its
// settings and the section's bar count stay.
void CorePlayback::Erase(int column, int row) {
    if (column < 0 || column > CkfSections || row < 0 || row > CkfParts)
        return;
    m_ws.StringGrid2[column][row].clear();
    if (column >= 1 && row >= 1 && m_ws.PatternStreams[column - 1][row - 1])
        m_ws.PatternStreams[column - 1][row - 1]->Clear();
}

// STUB until playback/ lands: Button3Click(m_ws), which unticks Repeat and calls StopPlaying.
void CorePlayback::StopClicked() {
    m_ws.CheckBox1 = false;
    m_ws.StopRequested = true;
}

// The same as Stop: with Repeat off and the stop flag set, a running play (and a second one
// inside it) sends the event it waits for, ends its pass, pauses and closes its output, and the
// window's handler that started it returns; only then does the event loop quit. STUB until
// playback/ lands: Button3Click(m_ws).
void CorePlayback::EndForClose() {
    StopClicked();
}

} // namespace vorelin
