#pragma once
// What the window tests share: the three windows over a recording MIDI output and a hand-moved
// clock, with every message box recorded instead of shown; a recorder of the calls into the
// player; and input as the window system would deliver it.
#include "app/AppWindows.h"
#include "app/Playback.h"
#include "app/QtUiServices.h"
#include "demo/StyleBuilder.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingMidiOutput.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QMimeData;
class QWidget;

namespace vorelin::testing {

using demo::Bytes;
using demo::Ctab;
using demo::StyleBuilder;

// One call into the player, with the list selections it found in the workspace.
struct PlaybackCall {
    enum Kind { PlayStyleChannel, PressGridCell, StopPlaying, EndForClose } What = PlayStyleChannel;
    MouseButton Button = MouseButton::Other;
    int Column = -1;
    int Row = -1;
    int SectionLine = -1;
    int ChannelLine = -1;
};

class RecordingPlayback : public Playback {
public:
    explicit RecordingPlayback(const Workspace& ws) : m_ws(ws) {}
    void PlayStyleChannel() override { Record({PlaybackCall::PlayStyleChannel}); }
    void PressGridCell(MouseButton button, int column, int row) override {
        Record({PlaybackCall::PressGridCell, button, column, row});
    }
    void StopPlaying() override { Record({PlaybackCall::StopPlaying}); }
    void EndForClose() override { Record({PlaybackCall::EndForClose}); }

    std::vector<PlaybackCall> Calls;

private:
    void Record(PlaybackCall call) {
        call.SectionLine = m_ws.SectionLineIndex;
        call.ChannelLine = m_ws.ChannelLineIndex;
        Calls.push_back(call);
    }
    const Workspace& m_ws;
};

struct GuiFixture {
    explicit GuiFixture(std::vector<std::string> devices = {"Test Synth"});
    ~GuiFixture();

    Workspace& Ws() { return Windows->Ws; }
    MainWindow& Main() { return Windows->Main; }
    // Shows the main window and waits until it can take input.
    bool ShowMain();
    // Writes a style file into the fixture's folder and loads it as the open dialog would.
    QString Load(const Bytes& style, const QString& name = QStringLiteral("Demo.sty"));
    QString PathOf(const QString& name) const { return Folder.filePath(name); }
    QStringList MessageTexts() const;

    ManualClock Clock;
    RecordingMidiOutput Midi;
    std::unique_ptr<AppWindows> Windows;
    std::vector<Message> Messages;
    QTemporaryDir Folder;
};

// Four sections of one bar, each with notes on channels of its own, so each lists differently:
// "Intro A" on 9, "Main A" on 10, "Main B" on 11, "Fill In AA" on 9, 10 and 12 (C and C# on 12).
// The part table sends each channel to the destination of the same number.
Bytes FourSectionStyle();
// The same without its part table, which the loader reports.
Bytes StyleWithoutPartTable();

// Writes bytes to path; false when it could not.
bool WriteBytes(const QString& path, const Bytes& bytes);
Bytes ReadBytes(const QString& path);

// The core's Windows-1252 lines as the widgets show them, and the lines a list shows.
QStringList Shown(const std::vector<std::string>& lines);
QStringList LinesOf(const QListWidget& list);

// The named controls that Tab moves to, in order, once round from first.
QStringList TabOrder(QWidget& first);

// Centres of a list's line and a grid's cell in their viewports' coordinates.
QPoint LineCentre(const QListWidget& list, int line);
QPoint CellCentre(const QWidget& grid, int column, int row);

// Mouse input at point of widget, sent through its window as the window system sends it; the
// command it queued has run when they return.
void ClickThroughWindow(QWidget& widget, QPoint point, Qt::MouseButton button = Qt::LeftButton);
void DoubleClickThroughWindow(QWidget& widget, QPoint point);

// The data a drag of list's selected line carries, made by the list itself.
std::unique_ptr<QMimeData> LineDragData(const QListWidget& list);

// Drags data over target to point and drops it there: enter, move, drop. Returns whether the
// drop was taken; the command a drop queues has run when it returns.
bool DragAndDrop(QWidget& target, QPoint point, const QMimeData& data);
// Only enter and move: whether target would take the drop.
bool DragOver(QWidget& target, QPoint point, const QMimeData& data);

} // namespace vorelin::testing
