#include "app/MainWindow.h"

#include "app/Ac7ElementDialog.h"
#include "app/Captions.h"
#include "app/CoreText.h"
#include "app/FileDialogLayout.h"
#include "app/ListBox.h"
#include "app/LogWindow.h"
#include "app/SettingsEditor.h"
#include "app/StringGrid.h"
#include "ckf/CkfFile.h"
#include "ckf/CkfWriter.h"
#include "convert/Ac7Conversion.h"
#include "convert/KeyboardReadiness.h"
#include "platform/FileIo.h"
#include "style/StyleLoader.h"
#include "workspace/ChannelListing.h"
#include "workspace/Texts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <exception>
#include <tuple>
#include <utility>

namespace vorelin {

namespace {
constexpr QSize OuterSize{795, 547};
// The client area the controls were laid out in: the outer size less a 4-pixel frame and a
// 30-pixel caption. The style panel ends at its bottom edge.
constexpr QSize ControlsEnd{787, 513};
constexpr const char* StyleSuffix = "sty";

// The style file of a drag from a file manager: one local file named *.sty.
QString DroppedStyleFile(const QMimeData* data) {
    // Exactly one URL: a drag of two styles is refused as a whole, not opened at its first file.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().front();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    // The suffix is what follows the last dot, in either case: song.v2.STY passes, song.sty.bak
    // does not. Only the name is looked at; whether the file can be read shows when it is loaded.
    return QFileInfo(path).suffix().compare(Text(StyleSuffix), Qt::CaseInsensitive) == 0 ? path : QString();
}

// Why a save writes nothing: the core's refusal, and what the checker found, one a line.
void ShowRefusal(UiServices& ui, const std::string& refusal, const std::vector<std::string>& problems) {
    std::string text = refusal;
    for (const std::string& problem : problems)
        text += Texts::LineBreak + problem;
    ui.ShowMessage(text);
}

void AcceptStyleFile(QDropEvent* event) {
    if (!DroppedStyleFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

// What the window's close releases: every stream of the style and of the CKF.
void ReleaseStreams(Workspace& ws) {
    // The slots are emptied one by one; the containers around them keep their size.
    for (auto& section : ws.ChannelStreams)
        for (auto& slot : section)
            slot.reset();
    for (auto& section : ws.PatternStreams)
        for (auto& slot : section)
            slot.reset();
}
} // namespace

FileDialogs StandardFileDialogs() {
    return {[](QWidget* parent, const QString& folder) {
                const auto dialog = MakeOpenStyleDialog(parent, folder);
                return dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()
                           ? dialog->selectedFiles().front()
                           : QString();
            },
            [](QWidget* parent, const QString& path) {
                QFileDialog dialog(parent, QString(), path, Text(Captions::SaveDialog1Filter));
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                dialog.setDefaultSuffix(Text(Captions::CkfSuffix)); // asks before replacing the name it makes
                dialog.selectFile(path);
                return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                           ? dialog.selectedFiles().front()
                           : QString();
            },
            AskRhythmFile, ConfirmReplace, AskAc7Sections};
}

MainWindow::MainWindow(Workspace& ws, MidiOutput& midi, Clock& clock, PortListing ports)
    : FixedWindow(OuterSize, ControlsEnd, std::nullopt), m_ws(ws),
      m_ui(
          this, [this](View view) { RefreshView(view); }, [this] { ShowViews(); }),
      m_corePlayback(ws, m_ui, midi, clock), m_midi(midi), m_clock(clock) {
    setObjectName(QStringLiteral("Form1"));
    setAcceptDrops(true);
    CreateControls();
    Initialise();
    if (ports == PortListing::AfterFirstPaint)
        AfterFirstPaint([this] { ListOutputPorts(); });
    else
        ListOutputPorts();
    Connect();
}

// The controls are deleted after this, by the window's base: none of them may call back into it.
MainWindow::~MainWindow() {
    // The search is recursive, so controls nested in panels are reached too. Without the
    // disconnect, a list losing its lines while it is deleted could call SelectSection on a window
    // whose own members are already gone.
    for (QObject* control : findChildren<QObject*>())
        control->disconnect(this);
}

void MainWindow::AttachWindows(LogWindow& logWindow, SettingsEditor& editor) {
    m_logWindow = &logWindow;
    m_editor = &editor;
    // Under the log the failure's command wrote, so it stays until the next log replaces it.
    m_ui.SetFailureLog([this](const QString& line) {
        ShowLog();
        m_logWindow->AddNote(line);
    });
}

void MainWindow::Connect() {
    connect(m_loadButton, &QPushButton::clicked, this, &MainWindow::OpenStyle);
    connect(m_sectionList, &QListWidget::itemSelectionChanged, this, &MainWindow::SelectSection);
    connect(m_channelList, &QListWidget::itemSelectionChanged, this, &MainWindow::SelectChannel);
    connect(m_channelList, &QListWidget::itemDoubleClicked, this,
            [this] { Later([this] { PlayStyleChannel(); }); });
    connect(m_stopButton, &QPushButton::clicked, this, &MainWindow::StopPlaying);
    connect(m_ckfGrid, &StringGrid::MouseDown, this, [this](MouseButton button, int column, int row) {
        Later([this, button, column, row] { PressGridCell(button, column, row); });
    });
    connect(m_ckfGrid, &StringGrid::ListLineDropped, this, [this](DragSource source, int column, int row) {
        Later([this, source, column, row] { DropLineOnGrid(source, column, row); });
    });
    connect(m_saveButton, &QPushButton::clicked, this, &MainWindow::SaveCkf);
    connect(m_sendButton, &QPushButton::clicked, this, &MainWindow::SendToKeyboard);
    connect(m_logButton, &QPushButton::clicked, this, &MainWindow::ShowLogWindow);
    connect(m_convertButton, &QPushButton::clicked, this, &MainWindow::ConvertNow);
    connect(m_repeatBox, &QCheckBox::toggled, this, &MainWindow::ChooseRepeat);
    connect(m_timingBox, &QCheckBox::toggled, this, &MainWindow::ChooseTiming);
    connect(m_portList, &QComboBox::currentIndexChanged, this, &MainWindow::ChooseOutputPort);
    connect(m_portList, &QComboBox::editTextChanged, this, &MainWindow::ChooseOutputPort);
    new QShortcut(QKeySequence::Open, this, this, &MainWindow::OpenStyle);
    new QShortcut(QKeySequence::Save, this, this, &MainWindow::SaveCkf);
}

void MainWindow::Initialise() {
    setWindowTitle(Text(Captions::Form1));
    ShowViews(); // the grid's corner and header texts, and the start texts of the fields
    // The number of the entry that ListOutputPorts selects; its signals are blocked, so nothing
    // there would write it.
    m_ws.OutputDevice = 0;
}

void MainWindow::ListOutputPorts() {
    const QSignalBlocker blocker(m_portList); // selecting the first device runs no ChooseOutputPort
    for (int d = 0; d < m_midi.DeviceCount(); ++d)
        m_portList->addItem(QString::fromStdString(m_midi.DeviceName(d)));
    m_portList->setCurrentIndex(m_portList->count() > 0 ? 0 : -1);
    // A name longer than the field shows its beginning, as a choice is read.
    m_portList->lineEdit()->setCursorPosition(0);
}

// The work is put off in both cases and does not run inside this call. Before the paint it joins a
// queue that is run in the order it was filled: at start the constructor's port listing comes
// ahead of the making of the hidden windows.
void MainWindow::AfterFirstPaint(std::function<void()> work) {
    if (m_painted)
        QTimer::singleShot(0, this, std::move(work));
    else
        m_afterFirstPaint.push_back(std::move(work));
}

// The paint and its flush to the window system are over when the event loop runs again.
void MainWindow::paintEvent(QPaintEvent* /*event*/) {
    if (m_painted)
        return;
    m_painted = true;
    QTimer::singleShot(0, this, [this] {
        // The exchange hands the queue to the loop and leaves the member empty, so each piece of
        // work runs once and is released when the loop ends.
        for (const auto& work : std::exchange(m_afterFirstPaint, {}))
            work();
    });
}

void MainWindow::ShutDown() {
    // Playback ends before the streams are released, as it may still be using them. The other two
    // windows are closed as well, because Qt by default ends the program only when its last
    // visible window has closed.
    m_playback->EndForClose();
    ReleaseStreams(m_ws);
    ShowRepeat();
    if (m_logWindow != nullptr)
        m_logWindow->close();
    if (m_editor != nullptr)
        m_editor->close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (HoldCloseForSend()) {
        event->ignore();
        return;
    }
    ShutDown();
    event->accept();
}

// fileMessage is a caption with %1 for the path and %2 for the reason. A command that throws stops
// where it was and nothing is rolled back here, so the handlers redraw afterwards to show the
// state it left.
void MainWindow::RunCommand(const std::function<void()>& command, const char* fileMessage) {
    try {
        command();
    } catch (const FileError& error) {
        // Both values go into one arg call, which fills the two markers in a single pass. With two
        // calls in a row, a file named 50%2.sty would have the reason written into its name.
        m_ui.ShowError(Text(fileMessage).arg(ShownPath(error.Path()), SystemText(error.Reason())));
    } catch (const std::exception& error) {
        m_ui.ShowError(Text(Captions::CommandFailed).arg(SystemText(error.what())));
    }
}

QString MainWindow::StyleFolder() const {
    return m_ws.StyleFileName.empty() ? QString() : QFileInfo(ShownPath(m_ws.StyleFileName)).absolutePath();
}

void MainWindow::OpenStyle() {
    const QString path = m_dialogs.OpenStyle(this, StyleFolder());
    if (!path.isEmpty())
        LoadStyleFile(path);
}

void MainWindow::LoadStyleFile(const QString& path) {
    RunCommand([&] {
        // A file that cannot be read leaves everything as it was: the grid's highlight goes only
        // once the core has reset for the new style, before any message of its load.
        const QScopedValueRollback loading(m_loading, true);
        const QtUiServices::FileInQuestion file(m_ui, path);
        m_partTableFound = LoadStyle(m_ws, m_ui, CorePath(path)).PartTableFound;
        m_ckfGrid->ClearHighlight();
    });
    m_shownStylePath.clear(); // a load of the same file again writes it anew
    ShowViews();
}

void MainWindow::SelectSection() {
    m_ws.SectionLineIndex = m_sectionList->SelectedLine();
    ListSectionParts(m_ws);
    // Runs inside the list's own selection signal. ShowLines blocks the signals, so this handler
    // is not entered again, and it leaves lines that have not changed in place.
    ShowSectionsAndChannels();
}

void MainWindow::SelectChannel() {
    m_ws.ChannelLineIndex = m_channelList->SelectedLine();
    SelectChannelLine(m_ws);
}

void MainWindow::PlayStyleChannel() {
    RunCommand([&] { m_playback->PlayStyleChannel(); });
    ShowViews();
}

void MainWindow::PressGridCell(MouseButton button, int column, int row) {
    RunCommand([&] { m_playback->PressGridCell(button, column, row); });
    ShowViews();
    // The log is not among the views of ShowViews, so commands that may write it bring it up to
    // date separately.
    ShowLog();
}

// Queues the command until control is back in the event loop. The widget that sent the signal has
// then finished its mouse or drag handling, so a message box or a refilled list does not get in
// the way of it. If the window is destroyed first, Qt drops the queued call.
void MainWindow::Later(std::function<void()> command) {
    QMetaObject::invokeMethod(this, std::move(command), Qt::QueuedConnection);
}

void MainWindow::DropLineOnGrid(DragSource source, int column, int row) {
    RunCommand([&] { DropOnGrid(m_ws, m_ui, source, column, row); });
    ShowViews();
    ShowLog();
}

void MainWindow::StopPlaying() {
    m_playback->StopPlaying();
    ShowViews();
}

// The file the core builds and checks; nothing, after saying why, when it refuses to make one.
std::optional<std::vector<std::uint8_t>> MainWindow::BuildImage() {
    std::optional<CkfFileResult> file;
    RunCommand([&] { file = CkfFileOf(m_ws, m_ui); }, Captions::CannotWrite);
    if (!file)
        return std::nullopt;
    if (!file->Ok()) {
        if (!file->Shown)
            ShowRefusal(m_ui, file->Refusal, file->Problems);
        return std::nullopt;
    }
    return std::move(file->Bytes);
}

bool MainWindow::WriteImage(const QString& path, const std::vector<std::uint8_t>& image) {
    bool written = false;
    RunCommand(
        [&] {
            WriteFileAtomically(CorePath(path), image);
            written = true;
        },
        Captions::CannotWrite);
    return written;
}

void MainWindow::SaveCkf() {
    if (!m_ws.HasStreams()) {
        m_ui.ShowInformation(Text(Captions::NothingToSave));
        return;
    }
    const auto image = BuildImage();
    if (!image)
        return;
    const SaveTarget target = AskSaveTarget();
    if (target.Path.isEmpty())
        return;
    if (target.Type == SaveAsCkf)
        SaveCkfImage(target.Path, *image);
    else
        SaveAc7File(target.Path, target.Type);
}

SaveTarget MainWindow::AskSaveTarget() {
    const QString preset = QDir(StyleFolder()).filePath(ShownPath(PresetCkfFileName(m_ws)));
    QString typed;
    int type = SaveAsCkf;
    if (m_dialogs.SaveRhythm)
        std::tie(typed, type) = m_dialogs.SaveRhythm(this, preset);
    else
        typed = m_dialogs.SaveCkf(this, preset);
    if (typed.isEmpty())
        return {};
    const SaveTarget target = SaveTargetOf(typed, type);
    // The dialog asked before replacing the name typed, not the one with the extension added.
    if (target.Path != typed && QFileInfo::exists(target.Path) &&
        !(m_dialogs.ConfirmReplace && m_dialogs.ConfirmReplace(this, target.Path)))
        return {};
    return target;
}

void MainWindow::SaveCkfImage(const QString& path, const std::vector<std::uint8_t>& image) {
    if (const std::string refusal = AllRestsRefusal(m_ws, m_partTableFound); !refusal.empty()) {
        m_ui.ShowMessage(refusal);
        return;
    }
    if (!WriteImage(path, image))
        return;
    std::vector<std::string> warnings;
    for (const ReadinessWarning& warning : KeyboardReadiness(m_ws))
        warnings.push_back(warning.Text);
    ShowSaveWarnings(path, warnings);
}

std::optional<MainWindow::Ac7Image> MainWindow::BuildAc7Image(Ac7Generation generation) {
    Ac7ConvertOptions options{generation};
    if (m_dialogs.ChooseAc7Sections && !m_dialogs.ChooseAc7Sections(this, m_ws, generation, options.Sections))
        return std::nullopt;
    Ac7Conversion conversion = ConvertStyleToAc7(m_ws, options);
    Ac7FileResult file = Ac7FileOf(conversion);
    if (!file.Ok()) {
        ShowRefusal(m_ui, file.Refusal, file.Problems);
        return std::nullopt;
    }
    return Ac7Image{std::move(file.Bytes), std::move(conversion.Warnings)};
}

void MainWindow::SaveAc7File(const QString& path, int type) {
    const auto file = BuildAc7Image(type == SaveAsAc7Six ? Ac7Generation::Six : Ac7Generation::Twelve);
    if (file && WriteImage(path, file->Bytes))
        ShowSaveWarnings(path, file->Warnings);
}

void MainWindow::SaveCkfFile(const QString& path) {
    if (const auto image = BuildImage())
        SaveCkfImage(path, *image);
}

// The warnings the CLI prints for the same file: the first few in a box, all in the log window,
// which comes up once the box is closed when the box could not list them all.
void MainWindow::ShowWarnings(const QString& heading, const char* logHeading,
                              const std::vector<std::string>& warnings) {
    if (warnings.empty())
        return;
    ClearConversionLog(m_ws);
    AppendConversionLogLine(m_ws, logHeading);
    for (const std::string& warning : warnings)
        AppendConversionLogLine(m_ws, warning);
    ShowLog();
    m_ui.ShowInformation(WarningsText(heading, warnings));
    if (warnings.size() > ListedSaveWarnings)
        ShowLogWindow();
}

void MainWindow::ShowSaveWarnings(const QString& path, const std::vector<std::string>& warnings) {
    ShowWarnings(Text(Captions::SavedWithWarnings).arg(QFileInfo(path).fileName()),
                 Captions::SaveWarningsHeading, warnings);
}

void MainWindow::ShowLogWindow() {
    if (m_logWindow != nullptr)
        m_logWindow->ShowWithoutBlocking();
}

void MainWindow::ShowSettingsEditor() {
    if (m_editor != nullptr)
        m_editor->ShowWithoutBlocking();
}

void MainWindow::ConvertNow() {
    if (!m_ws.HasStreams()) {
        m_ui.ShowInformation(Text(Captions::NothingToConvert));
        return;
    }
    RunCommand([&] { ConvertStyle(m_ws, m_ui); });
    ShowViews();
    ShowLog();
}

void MainWindow::ChooseRepeat() {
    m_ws.Repeat = m_repeatBox->isChecked();
}

void MainWindow::ChooseTiming() {
    m_ws.Timing = m_timingBox->isChecked() ? CkfTiming::Exact : CkfTiming::PerGap;
}

// The list position is the device number; a typed text that names no device selects none.
void MainWindow::ChooseOutputPort() {
    const int index = m_portList->currentIndex();
    // Typing over an entry can leave the old index in place, so the text is compared as well: with
    // entry 1 named Synth chosen, typing Synt gives -1, not 1.
    m_ws.OutputDevice = index >= 0 && m_portList->currentText() == m_portList->itemText(index) ? index : -1;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    AcceptStyleFile(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    AcceptStyleFile(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = DroppedStyleFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    // The drag is answered at once and the load queued, so the program the file came from does not
    // wait for it. The path is copied into the command, since the drag's data may be gone by then.
    event->acceptProposedAction();
    Later([this, path] { LoadStyleFile(path); });
}

void MainWindow::ShowViews() {
    ShowStyleTexts();
    ShowSectionsAndChannels();
    ShowGridCells();
    ShowRepeat();
    ShowTiming();
    ShowSendButton();
}

void MainWindow::RefreshView(View view) {
    // There is no default branch, so a compiler can warn when a new View value is not handled
    // here.
    switch (view) {
    case View::StylePath:
    case View::TimeSignatureText:
        ShowStyleTexts();
        break;
    case View::SectionLines:
    case View::ChannelLines:
        ShowSectionsAndChannels();
        break;
    case View::GridCells:
        ShowGridCells();
        break;
    case View::Repeat:
        ShowRepeat();
        break;
    case View::ConversionLog:
        ShowLog();
        break;
    case View::PpqnText:
    case View::LoadLog:
    case View::EventListing:
    case View::PlayLog:
        break; // never shown
    case View::PatternSettings:
        break; // the editor shows the settings only when a section is chosen in it
    }
}

void MainWindow::ShowStyleTexts() {
    // The style path is a path, in the file system's encoding, and only a load writes it: what the
    // user types there stays until then. The time signature is a text of the core.
    if (m_ws.StylePath != m_shownStylePath) {
        m_stylePathEdit->setText(ShownPath(m_ws.StylePath));
        m_shownStylePath = m_ws.StylePath;
    }
    const QString timeSignature = ShownText(m_ws.TimeSignatureText);
    // setText moves the cursor to the end and drops the undo history, so it is called only for a
    // different text. Unlike the style path, text typed here lasts only until the next redraw.
    if (m_timeSignatureEdit->text() != timeSignature)
        m_timeSignatureEdit->setText(timeSignature);
}

void MainWindow::ShowSectionsAndChannels() {
    m_sectionList->ShowLines(m_ws.SectionLines, m_ws.SectionLineIndex);
    m_channelList->ShowLines(m_ws.ChannelLines, m_ws.ChannelLineIndex);
}

void MainWindow::ShowGridCells() {
    // Set only while LoadStyleFile runs, so the first redraw of the grid during a load takes the
    // old highlight away.
    if (m_loading)
        m_ckfGrid->ClearHighlight();
    // Both loops include the upper bound, because index 0 is the header: the grid has CkfSections
    // + 1 columns and CkfParts + 1 rows.
    for (int column = 0; column <= CkfSections; ++column)
        for (int row = 0; row <= CkfParts; ++row)
            m_ckfGrid->SetCell(column, row, ShownText(m_ws.GridCells[column][row]));
}

void MainWindow::ShowRepeat() {
    // Without the blocker, setChecked would emit toggled and send the value back through
    // ChooseRepeat.
    const QSignalBlocker blocker(m_repeatBox);
    m_repeatBox->setChecked(m_ws.Repeat);
}

void MainWindow::ShowTiming() {
    const QSignalBlocker blocker(m_timingBox);
    m_timingBox->setChecked(m_ws.Timing == CkfTiming::Exact);
}

void MainWindow::ShowLog() {
    if (m_logWindow != nullptr)
        m_logWindow->ShowLog();
}

} // namespace vorelin
