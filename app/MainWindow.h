#pragma once
// TForm1, the main window. Its handlers read the controls, call the core and show what the core
// left in the workspace; they decide nothing themselves. The diagnostic views that are never
// shown (Memo1, Memo2, StringGrid1, Edit3) are workspace data only and have no widget.
#include "app/Captions.h"
#include "app/FixedWindow.h"
#include "app/Playback.h"
#include "app/QtUiServices.h"
#include "convert/SectionAssignment.h"
#include "platform/Clock.h"
#include "platform/MidiOutput.h"
#include "workspace/Workspace.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorelin {

class ListBox;
class StringGrid;
class TForm2;
class TForm3;

// The file dialogs; tests answer them in place of the user. An empty answer is a cancel.
struct FileDialogs {
    // The open dialog for a style, starting in folder.
    std::function<QString(QWidget* parent, const QString& folder)> OpenStyle;
    // The save dialog for a CKF, proposing path; it asks before replacing a file.
    std::function<QString(QWidget* parent, const QString& path)> SaveCkf;
};
FileDialogs StandardFileDialogs();

class TForm1 : public FixedWindow {
    Q_OBJECT
public:
    TForm1(Workspace& ws, MidiOutput& midi, Clock& clock);
    ~TForm1() override;

    // The log window and the editor, which the main window shows and closes with itself.
    void AttachWindows(TForm2& logWindow, TForm3& editor);

    // The commands, named after the control and event that start them.
    void Button1Click(); // "Load": the open dialog, then LoadStyleFile
    void LoadStyleFile(const QString& path);
    void ListBox1Click();
    void ListBox2Click();
    void PlayStyleChannel();
    void PressGridCell(Qt::MouseButton button, int column, int row);
    void StringGrid2DragDrop(DragSource source, int column, int row);
    void Button3Click(); // "Stop"
    void Button4Click(); // "Save CKF": builds the image, then the save dialog, then SaveImage
    void SaveCkfFile(const QString& path);
    void Button5Click(); // shows the log window
    void Button2Click(); // shows the settings editor; its button is never shown
    void Button6Click(); // "Convert now!"
    void CheckBox1Click();
    void ComboBox1Change();

    QtUiServices& Ui() { return m_ui; }
    void SetFileDialogs(FileDialogs dialogs) { m_dialogs = std::move(dialogs); }
    void SetPlayback(Playback& playback) { m_playback = &playback; }

    // The controls, named as the handlers know them.
    QPushButton* Button1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QFrame* Panel1;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    ListBox* ListBox1;
    ListBox* ListBox2;
    QLineEdit* Edit4;
    QPushButton* Button3;
    StringGrid* StringGrid2;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QCheckBox* CheckBox1;
    QLabel* Label6;
    QComboBox* ComboBox1;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A style file dropped from a file manager is loaded as if chosen in the open dialog.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void CreatePanel();
    void SetTabOrder();
    void Connect();
    void FormCreate();
    void FormClose();

    // Copies what the workspace holds into the widgets that show it.
    void ShowViews();
    void RefreshView(View view);
    void ShowEdits();
    void ShowLists();
    void ShowGrid();
    void ShowRepeat();
    void ShowLog();

    // Runs a command; a failure of a file or of the system ends it with the standard error box,
    // fileMessage (Captions::CannotRead, CannotWrite) naming the file and the reason.
    void RunCommand(const std::function<void()>& command, const char* fileMessage = Captions::CannotRead);
    std::optional<std::vector<std::uint8_t>> BuildImage();
    void WriteImage(const QString& path, const std::vector<std::uint8_t>& image);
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
    std::string m_shownEdit1;
    TForm2* m_logWindow = nullptr;
    TForm3* m_editor = nullptr;
};

} // namespace vorelin
