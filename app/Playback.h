#pragma once
// Every call of the main window into the player and the audition commands, in one place. The
// window knows only this interface; CorePlayback calls the core, and the window's tests put a
// recorder in its place to see which control leads to which call.
#include "platform/Clock.h"
#include "platform/MidiOutput.h"
#include "platform/UiServices.h"
#include "playback/Audition.h"
#include "workspace/Workspace.h"

namespace vorelin {

class Playback {
public:
    virtual ~Playback() = default;
    // A double click on the channel list: plays the channel selected there.
    virtual void PlayStyleChannel() = 0;
    // A mouse button pressed on the CKF grid over cell (column, row), -1 outside every cell:
    // the left button plays a part or a section, the right one erases.
    virtual void PressGridCell(MouseButton button, int column, int row) = 0;
    // "Stop": Repeat off, and the running play ends after the event it waits for.
    virtual void StopPlaying() = 0;
    // The main window closes: a running play ends as by Stop and never starts another pass.
    virtual void EndForClose() = 0;
};

// The player runs inside these calls and handles window messages while it waits, through ui;
// a second play can start inside a first one.
class CorePlayback : public Playback {
public:
    CorePlayback(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock)
        : m_ws(ws), m_ui(ui), m_midi(midi), m_clock(clock) {}

    void PlayStyleChannel() override;
    void PressGridCell(MouseButton button, int column, int row) override;
    void StopPlaying() override;
    void EndForClose() override;

private:
    Workspace& m_ws;
    UiServices& m_ui;
    MidiOutput& m_midi;
    Clock& m_clock;
};

} // namespace vorelin
