#pragma once
// The main window. Its handlers read the controls, call the core and show what the core left in
// the workspace; they decide nothing themselves. The views the window never shows (the PPQN text,
// the load log, the event listing, the play log) are workspace data only and have no widget.
#include "app/Captions.h"
#include "app/FixedWindow.h"
#include "app/Playback.h"
#include "app/QtUiServices.h"
#include "app/SaveDialog.h"
#include "convert/Ac7Conversion.h"
#include "convert/SectionAssignment.h"
#include "platform/Clock.h"
#include "platform/KeyboardPorts.h"
#include "platform/MidiOutput.h"
#include "workspace/Workspace.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorelin {

class ListBox;
class SendDialog;
class StringGrid;
class LogWindow;
class SettingsEditor;

// The file dialogs; tests answer them in place of the user. An empty answer is a cancel.
struct FileDialogs {
    // The open dialog for a style, starting in folder.
    std::function<QString(QWidget* parent, const QString& folder)> OpenStyle;
    // The save dialog for a CKF, proposing path; it asks before replacing a file.
    std::function<QString(QWidget* parent, const QString& path)> SaveCkf;
    // The same dialog with the AC7 file types too: the path and the type chosen (SaveType). When
    // set, "Save CKF" uses it instead of SaveCkf.
    std::function<std::pair<QString, int>(QWidget* parent, const QString& path)> SaveRhythm = {};
    // Whether a save may replace the file at path, which the save dialog did not name because
    // the type's extension was added after it; unset, the file is kept and nothing is written.
    std::function<bool(QWidget* parent, const QString& path)> ConfirmReplace = {};
    // The section each element of an AC7 file takes, asked once its file is chosen: false for a
    // cancel, which writes nothing. Unset, every element takes its default.
    std::function<bool(QWidget* parent, const Workspace& ws, Ac7Generation generation,
                       std::vector<Ac7ElementChoice>& choices)>
        ChooseAc7Sections = {};
};
FileDialogs StandardFileDialogs();

// The keyboard that "Send to keyboard..." talks to: its ports, listed each time the send dialog
// opens (the program gives the system's, MakeSystemKeyboardPorts; tests a stand-in), and the
// clock of the transfer, the window's when unset. No ports, no keyboard.
struct KeyboardAccess {
    std::function<std::unique_ptr<KeyboardPorts>()> MakePorts;
    Clock* Time = nullptr;
};

// When the window fills its output port list: as it is made, or once its first paint is on the
// screen, so the MIDI systems, which can take a while to answer, do not delay it.
enum class PortListing { AtCreation, AfterFirstPaint };

class MainWindow : public FixedWindow {
    Q_OBJECT
public:
    MainWindow(Workspace& ws, MidiOutput& midi, Clock& clock, PortListing ports = PortListing::AtCreation);
    ~MainWindow() override;

    // The log window and the editor, which the main window shows and closes with itself.
    void AttachWindows(LogWindow& logWindow, SettingsEditor& editor);

    // The commands, each with the control that starts it as the layout table names it.
    // "Load" (Button1): the open dialog, then LoadStyleFile.
    void OpenStyle();
    void LoadStyleFile(const QString& path);
    // Runs work once the window's first paint is on the screen (at once where it is already):
    // what can take a while, a load or the port listing, comes after the window is up.
    void AfterFirstPaint(std::function<void()> work);
    // A line selected in the section list (ListBox1) lists that section's channels; one selected
    // in the channel list (ListBox2) counts its pitch classes, and a double click there plays it.
    void SelectSection();
    void SelectChannel();
    void PlayStyleChannel();
    // A mouse button pressed on the CKF grid (StringGrid2), and a list line dropped on it.
    void PressGridCell(MouseButton button, int column, int row);
    void DropLineOnGrid(DragSource source, int column, int row);
    // "Stop" (Button3).
    void StopPlaying();
    // "Save CKF" (Button4): builds the image, then the save dialog, whose typed extension or
    // chosen type decides the format (SaveTargetOf), then writes that file. SaveCkfFile is the
    // CKF save to a path without the dialog. A CKF of rests only is refused, saying why; a save
    // with warnings lists them in a box and in the log window.
    void SaveCkf();
    void SaveCkfFile(const QString& path);
    // The loaded style converted for an AC7 file of a generation (a SaveType), checked, then
    // written to path.
    void SaveAc7File(const QString& path, int type);
    // "Send to keyboard..." (Button7): the file the AC7 save makes of the loaded style for 12
    // elements, its warnings shown, refused here where the core would not send it, then the send
    // dialog over the keyboard's ports; where no pair of them can be a keyboard, a box says so.
    void SendToKeyboard();
    // Button5 shows the log window; the settings editor's button (Button2) is never shown.
    void ShowLogWindow();
    void ShowSettingsEditor();
    // "Convert now!" (Button6), "Repeat" (CheckBox1) and the output port list (ComboBox1).
    void ConvertNow();
    void ChooseRepeat();
    void ChooseOutputPort();
    // The timing box (CheckBox2): how the conversions that follow time their notes, kept in the
    // workspace for the session; the parts already on the grid keep theirs.
    void ChooseTiming();

    QtUiServices& Ui() { return m_ui; }
    void SetFileDialogs(FileDialogs dialogs) { m_dialogs = std::move(dialogs); }
    void SetPlayback(Playback& playback) { m_playback = &playback; }
    void SetKeyboardAccess(KeyboardAccess access) { m_keyboard = std::move(access); }
    // The send dialog while it is open.
    SendDialog* OpenSendDialog() const;

    // The controls that the tests look at; each one's object name is its name in the layout table.
    QPushButton* LoadButton() const { return m_loadButton; }
    QLineEdit* StylePathEdit() const { return m_stylePathEdit; }
    QFrame* StylePanel() const { return m_stylePanel; }
    QLabel* BarLabel() const { return m_barLabel; }
    QLabel* SectionsLabel() const { return m_sectionsLabel; }
    QLabel* ChannelsLabel() const { return m_channelsLabel; }
    ListBox* SectionList() const { return m_sectionList; }
    ListBox* ChannelList() const { return m_channelList; }
    QLineEdit* TimeSignatureEdit() const { return m_timeSignatureEdit; }
    QPushButton* StopButton() const { return m_stopButton; }
    StringGrid* CkfGrid() const { return m_ckfGrid; }
    QPushButton* SaveButton() const { return m_saveButton; }
    QPushButton* SendButton() const { return m_sendButton; }
    QPushButton* LogButton() const { return m_logButton; }
    QPushButton* ConvertButton() const { return m_convertButton; }
    QCheckBox* RepeatBox() const { return m_repeatBox; }
    QCheckBox* TimingBox() const { return m_timingBox; }
    QComboBox* PortList() const { return m_portList; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A style file dropped from a file manager is loaded as if chosen in the open dialog.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void CreateStylePanel();
    void SetTabOrder();
    void Connect();
    // The caption and the start texts of the views, before any handler is connected.
    void Initialise();
    // The output devices in number order, the first selected; no ChooseOutputPort runs.
    void ListOutputPorts();
    // What closing the window does: the play ends, the streams go, the other windows close.
    void ShutDown();
    // True, after cancelling it, while a send runs: the window stays until it has ended.
    bool HoldCloseForSend();

    // Copies what the workspace holds into the widgets that show it.
    void ShowViews();
    void RefreshView(View view);
    void ShowStyleTexts();
    void ShowSectionsAndChannels();
    void ShowGridCells();
    void ShowRepeat();
    void ShowTiming();
    void ShowSendButton();
    void ShowLog();

    // Runs a command; a failure of a file or of the system ends it with the standard error box,
    // fileMessage (Captions::CannotRead, CannotWrite) naming the file and the reason.
    void RunCommand(const std::function<void()>& command, const char* fileMessage = Captions::CannotRead);
    std::optional<std::vector<std::uint8_t>> BuildImage();
    // The save dialog's answer as it is written; an empty path when the user cancels or keeps the
    // file it would replace.
    SaveTarget AskSaveTarget();
    void SaveCkfImage(const QString& path, const std::vector<std::uint8_t>& image);
    // The loaded style converted and checked for an AC7 file of generation, the element sections
    // asked first; nothing, after saying why, on a cancel or when the core refuses.
    struct Ac7Image {
        std::vector<std::uint8_t> Bytes;
        std::vector<std::string> Warnings;
    };
    std::optional<Ac7Image> BuildAc7Image(Ac7Generation generation);
    // False after the standard error box.
    bool WriteImage(const QString& path, const std::vector<std::uint8_t>& image);
    // A box headed heading with the first warnings, all of them in the log under logHeading.
    void ShowWarnings(const QString& heading, const char* logHeading,
                      const std::vector<std::string>& warnings);
    void ShowSaveWarnings(const QString& path, const std::vector<std::string>& warnings);
    QString StyleFolder() const;
    // Runs a command once the control's event handler that asks for it has returned: a drop once
    // the drag has ended, so a message box it shows does not open inside the drag; a play once
    // the press or double click is handled, so the player's message pump never runs inside a
    // control's own handler.
    void Later(std::function<void()> command);

    Workspace& m_ws;
    QtUiServices m_ui;
    CorePlayback m_corePlayback;
    Playback* m_playback = &m_corePlayback;
    FileDialogs m_dialogs = StandardFileDialogs();
    MidiOutput& m_midi;
    Clock& m_clock;
    KeyboardAccess m_keyboard;
    QPointer<SendDialog> m_sendDialog;
    std::string m_shownStylePath;
    bool m_partTableFound = false; // the last load found the style's part table
    bool m_loading = false;        // within a Load, once the file has been read
    bool m_painted = false;
    std::vector<std::function<void()>> m_afterFirstPaint;
    LogWindow* m_logWindow = nullptr;
    SettingsEditor* m_editor = nullptr;

    QPushButton* m_loadButton = nullptr;
    QLineEdit* m_stylePathEdit = nullptr;
    QFrame* m_stylePanel = nullptr;
    QLabel* m_barLabel = nullptr;
    QLabel* m_sectionsLabel = nullptr;
    QLabel* m_channelsLabel = nullptr;
    ListBox* m_sectionList = nullptr;
    ListBox* m_channelList = nullptr;
    QLineEdit* m_timeSignatureEdit = nullptr;
    QPushButton* m_stopButton = nullptr;
    StringGrid* m_ckfGrid = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_logButton = nullptr;
    QPushButton* m_convertButton = nullptr;
    QCheckBox* m_repeatBox = nullptr;
    QComboBox* m_portList = nullptr;
    QCheckBox* m_timingBox = nullptr;
};

} // namespace vorelin
