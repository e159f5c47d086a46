#include "app/MainWindow.h"

#include "app/Captions.h"
#include "app/CoreText.h"
#include "app/ListBox.h"
#include "app/LogWindow.h"
#include "app/SettingsEditor.h"
#include "app/StringGrid.h"
#include "ckf/CkfWriter.h"
#include "platform/FileIo.h"
#include "style/StyleLoader.h"
#include "workspace/ChannelListing.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QUrl>
#include <exception>

namespace vorelin {

namespace {
constexpr QSize OuterSize{795, 547};
// The client area the controls were laid out in: the outer size less a 4-pixel frame and a
// 30-pixel caption. Panel1 ends at its bottom edge.
constexpr QSize ControlsEnd{787, 513};
constexpr const char* StyleSuffix = "sty";

QString Text(const char* caption) {
    return QString::fromUtf8(caption);
}

GridButton GridButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return GridButton::Left;
    case Qt::RightButton:
        return GridButton::Right;
    default:
        return GridButton::Other;
    }
}

// The style file of a drag from a file manager: one local file named *.sty.
QString DroppedStyleFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().front();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    return QFileInfo(path).suffix().compare(Text(StyleSuffix), Qt::CaseInsensitive) == 0 ? path : QString();
}

void AcceptStyleFile(QDropEvent* event) {
    if (!DroppedStyleFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

// What the window's close releases: every stream of the style and of the CKF.
void ReleaseStreams(Workspace& ws) {
    for (auto& section : ws.ChannelStreams)
        for (auto& slot : section)
            slot.reset();
    for (auto& section : ws.PatternStreams)
        for (auto& slot : section)
            slot.reset();
}
} // namespace

FileDialogs StandardFileDialogs() {
    return {
        [](QWidget* parent, const QString& folder) {
            return QFileDialog::getOpenFileName(parent, QString(), folder, Text(Captions::OpenDialog1Filter));
        },
        [](QWidget* parent, const QString& path) {
            return QFileDialog::getSaveFileName(parent, QString(), path, Text(Captions::SaveDialog1Filter));
        }};
}

TForm1::TForm1(Workspace& ws, MidiOutput& midi, Clock& clock)
    : FixedWindow(OuterSize, ControlsEnd, std::nullopt), m_ws(ws),
      m_ui(this, [this](View view) { RefreshView(view); }), m_corePlayback(ws, m_ui, midi, clock),
      m_midi(midi) {
    setObjectName(QStringLiteral("Form1"));
    setAcceptDrops(true);
    CreateControls();
    FormCreate();
    Connect();
}

// The controls are deleted after this, by the window's base: none of them may call back into it.
TForm1::~TForm1() {
    for (QObject* control : findChildren<QObject*>())
        control->disconnect(this);
}

void TForm1::AttachWindows(TForm2& logWindow, TForm3& editor) {
    m_logWindow = &logWindow;
    m_editor = &editor;
}

void TForm1::Connect() {
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TForm1::ListBox1Click);
    connect(ListBox2, &QListWidget::itemSelectionChanged, this, &TForm1::ListBox2Click);
    connect(ListBox2, &QListWidget::itemDoubleClicked, this,
            [this] { Later([this] { PlayStyleChannel(); }); });
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(StringGrid2, &StringGrid::MouseDown, this, [this](Qt::MouseButton button, int column, int row) {
        Later([this, button, column, row] { PressGridCell(button, column, row); });
    });
    connect(StringGrid2, &StringGrid::ListLineDropped, this, [this](DragSource source, int column, int row) {
        Later([this, source, column, row] { StringGrid2DragDrop(source, column, row); });
    });
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TForm1::ComboBox1Change);
    connect(ComboBox1, &QComboBox::editTextChanged, this, &TForm1::ComboBox1Change);
    new QShortcut(QKeySequence::Open, this, this, &TForm1::Button1Click);
    new QShortcut(QKeySequence::Save, this, this, &TForm1::Button4Click);
}

void TForm1::FormCreate() {
    setWindowTitle(Text(Captions::Form1));
    ShowViews(); // the grid's corner and header texts, and the start texts of the fields
    m_ws.OutputDevice = 0;
    // The handlers are connected after this: selecting the first device runs no ComboBox1Change.
    for (int d = 0; d < m_midi.DeviceCount(); ++d)
        ComboBox1->addItem(QString::fromStdString(m_midi.DeviceName(d)));
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
}

void TForm1::FormClose() {
    m_playback->EndForClose();
    ReleaseStreams(m_ws);
    ShowRepeat();
    if (m_logWindow != nullptr)
        m_logWindow->close();
    if (m_editor != nullptr)
        m_editor->close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TForm1::RunCommand(const std::function<void()>& command, const char* fileMessage) {
    try {
        command();
    } catch (const FileError& error) {
        m_ui.ShowError(Text(fileMessage).arg(ShownPath(error.Path()), SystemText(error.Reason())));
    } catch (const std::exception& error) {
        m_ui.ShowError(Text(Captions::CommandFailed).arg(SystemText(error.what())));
    }
}

QString TForm1::StyleFolder() const {
    return m_ws.StyleFileName.empty() ? QString() : QFileInfo(ShownPath(m_ws.StyleFileName)).absolutePath();
}

void TForm1::Button1Click() {
    const QString path = m_dialogs.OpenStyle(this, StyleFolder());
    if (!path.isEmpty())
        LoadStyleFile(path);
}

void TForm1::LoadStyleFile(const QString& path) {
    RunCommand([&] { LoadStyle(m_ws, m_ui, CorePath(path)); });
    m_shownEdit1.clear(); // a load of the same file again writes it anew
    ShowViews();
}

void TForm1::ListBox1Click() {
    m_ws.SectionLineIndex = ListBox1->SelectedLine();
    ListSectionParts(m_ws);
    ShowLists();
}

void TForm1::ListBox2Click() {
    m_ws.ChannelLineIndex = ListBox2->SelectedLine();
    vorelin::ListBox2Click(m_ws);
}

void TForm1::PlayStyleChannel() {
    RunCommand([&] { m_playback->PlayChannel(); });
    ShowViews();
}

void TForm1::PressGridCell(Qt::MouseButton button, int column, int row) {
    RunCommand([&] { m_playback->GridMouseDown(GridButtonOf(button), column, row); });
    ShowViews();
    ShowLog();
}

void TForm1::Later(std::function<void()> command) {
    QMetaObject::invokeMethod(this, std::move(command), Qt::QueuedConnection);
}

void TForm1::StringGrid2DragDrop(DragSource source, int column, int row) {
    RunCommand([&] { vorelin::StringGrid2DragDrop(m_ws, m_ui, source, column, row); });
    ShowViews();
    ShowLog();
}

void TForm1::Button3Click() {
    m_playback->StopClicked();
    ShowViews();
}

std::optional<std::vector<std::uint8_t>> TForm1::BuildImage() {
    std::optional<std::vector<std::uint8_t>> image;
    RunCommand([&] { image = BuildCkfImage(m_ws, m_ui); }, Captions::CannotWrite);
    return image;
}

void TForm1::WriteImage(const QString& path, const std::vector<std::uint8_t>& image) {
    RunCommand([&] { WriteFileAtomically(CorePath(path), image); }, Captions::CannotWrite);
}

void TForm1::Button4Click() {
    const auto image = BuildImage();
    if (!image)
        return;
    const QString preset = QDir(StyleFolder()).filePath(ShownPath(PresetCkfFileName(m_ws)));
    const QString path = m_dialogs.SaveCkf(this, preset);
    if (!path.isEmpty())
        WriteImage(path, *image);
}

void TForm1::SaveCkfFile(const QString& path) {
    if (const auto image = BuildImage())
        WriteImage(path, *image);
}

void TForm1::Button5Click() {
    if (m_logWindow != nullptr)
        m_logWindow->ShowWithoutBlocking();
}

void TForm1::Button2Click() {
    if (m_editor != nullptr)
        m_editor->ShowWithoutBlocking();
}

void TForm1::Button6Click() {
    RunCommand([&] { ConvertStyle(m_ws, m_ui); });
    ShowViews();
    ShowLog();
}

void TForm1::CheckBox1Click() {
    m_ws.Repeat = CheckBox1->isChecked();
}

// The list position is the device number; a typed text that names no device selects none.
void TForm1::ComboBox1Change() {
    const int index = ComboBox1->currentIndex();
    m_ws.OutputDevice = index >= 0 && ComboBox1->currentText() == ComboBox1->itemText(index) ? index : -1;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    AcceptStyleFile(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    AcceptStyleFile(event);
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString path = DroppedStyleFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Later([this, path] { LoadStyleFile(path); });
}

void TForm1::ShowViews() {
    ShowEdits();
    ShowLists();
    ShowGrid();
    ShowRepeat();
}

void TForm1::RefreshView(View view) {
    switch (view) {
    case View::StylePath:
    case View::TimeSignatureText:
        ShowEdits();
        break;
    case View::SectionLines:
    case View::ChannelLines:
        ShowLists();
        break;
    case View::GridCells:
        ShowGrid();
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

void TForm1::ShowEdits() {
    // Edit1 holds a path, in the file system's encoding, and only a load writes it: what the
    // user types there stays until then. Edit4 holds a text of the core.
    if (m_ws.StylePath != m_shownEdit1) {
        Edit1->setText(ShownPath(m_ws.StylePath));
        m_shownEdit1 = m_ws.StylePath;
    }
    const QString timeSignature = ShownText(m_ws.TimeSignatureText);
    if (Edit4->text() != timeSignature)
        Edit4->setText(timeSignature);
}

void TForm1::ShowLists() {
    ListBox1->ShowLines(m_ws.SectionLines, m_ws.SectionLineIndex);
    ListBox2->ShowLines(m_ws.ChannelLines, m_ws.ChannelLineIndex);
}

void TForm1::ShowGrid() {
    for (int column = 0; column <= CkfSections; ++column)
        for (int row = 0; row <= CkfParts; ++row)
            StringGrid2->SetCell(column, row, ShownText(m_ws.GridCells[column][row]));
}

void TForm1::ShowRepeat() {
    const QSignalBlocker blocker(CheckBox1);
    CheckBox1->setChecked(m_ws.Repeat);
}

void TForm1::ShowLog() {
    if (m_logWindow != nullptr)
        m_logWindow->ShowLog();
}

} // namespace vorelin
