/*
 * Helpers for tests that drive the real windows: a fixture that owns them, styles to load, texts
 * read back from widgets, and mouse and drag input. The fixture collects messages instead of
 * showing them, and its Load writes a style to disk and has the main window open it by path.
 * Clicks enter through the native window, so the window must be shown first, while drag events go
 * straight to the target widget. Clicks and completed drops then process pending events, so the
 * commands they queued have run when the helper returns.
 */
#include "tests/gui/GuiTestSupport.h"

#include "app/CoreText.h"
#include "app/StringGrid.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QTest>

namespace vorelin::testing {

// Midi is built from Clock and the windows from both, so the class has to declare the three in
// that order: members are built as declared, not as listed here.
GuiFixture::GuiFixture(std::vector<std::string> devices)
    : Midi(Clock, std::move(devices)), Windows(std::make_unique<AppWindows>(Midi, Clock)) {
    // The function keeps a pointer to this fixture, so the fixture must stay at its address as
    // long as the windows can report messages.
    Main().Ui().SetMessageShower([this](QWidget*, const Message& message) { Messages.push_back(message); });
}

GuiFixture::~GuiFixture() = default;

bool GuiFixture::ShowMain() {
    Main().show();
    // False means the window did not appear within Qt's time limit; clicks sent after that may
    // reach nothing.
    return QTest::qWaitForWindowExposed(&Main());
}

QString GuiFixture::Load(const Bytes& style, const QString& name) {
    const QString path = PathOf(name);
    // If the file cannot be written, nothing is loaded and the path is returned all the same.
    if (WriteBytes(path, style))
        Main().LoadStyleFile(path);
    return path;
}

QStringList GuiFixture::MessageTexts() const {
    QStringList texts;
    for (const Message& message : Messages)
        texts << message.Text;
    return texts;
}

namespace {
constexpr std::uint32_t Bar = 1920;

StyleBuilder FourSections() {
    struct Section {
        const char* Name;
        std::vector<std::uint8_t> Channels;
    };
    const Section sections[] = {
        {"Intro A", {9}}, {"Main A", {10}}, {"Main B", {11}}, {"Fill In AA", {9, 10, 12}}};
    StyleBuilder style(480);
    style.TimeSignature(0, 4, 2);
    for (const Section& section : sections) {
        style.Marker(0, section.Name);
        for (const std::uint8_t c : section.Channels)
            style.NoteOn(0, c, 60, 100);
        // True for Fill In AA alone, which gives channel 12 two notes there, 60 and 61, against
        // one on each of its other channels.
        if (section.Channels.back() == 12)
            style.NoteOn(0, 12, 61, 100);
        // Markers and notes all have a delta time of 0, so this controller event alone moves the
        // time on. The sections start at ticks 0, 1920, 3840 and 5760, and the last one also gets
        // its full bar.
        style.Event(Bar, {0xB0, 0x40, 0x00}); // a bar later, on to the next section
    }
    return style;
}
} // namespace

Bytes FourSectionStyle() {
    return FourSections()
        .Group("Intro A,Main A,Main B,Fill In AA",
               {Ctab(9, "Drums", 9), Ctab(10, "Bass", 10), Ctab(11, "Chord1", 11), Ctab(12, "Chord2", 12)})
        .EndOfTrack()
        .Build();
}

Bytes StyleWithoutPartTable() {
    return FourSections().EndOfTrack().Build();
}

bool WriteBytes(const QString& path, const Bytes& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

// A file that cannot be opened gives the same empty result as an empty file.
Bytes ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

// Passes the lines through the program's own conversion, so they can be compared with what LinesOf
// reads from a list.
QStringList Shown(const std::vector<std::string>& lines) {
    QStringList shown;
    for (const std::string& line : lines)
        shown << ShownText(line);
    return shown;
}

QStringList LinesOf(const QListWidget& list) {
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list.item(i)->text();
    return lines;
}

// Qt links the widgets of a window in a ring, so the walk ends when it is back at the first one,
// which is itself tested too. Widgets that Tab does not reach, hidden ones and those without a
// name are left out.
QStringList TabOrder(QWidget& first) {
    QStringList order;
    QWidget* widget = &first;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty() &&
            widget->isVisibleTo(first.window()))
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != &first);
    return order;
}

// The point is relative to the list's viewport, not to the list with its frame, so the viewport is
// the widget to click.
QPoint LineCentre(const QListWidget& list, int line) {
    return list.visualItemRect(list.item(line)).center();
}

QPoint CellCentre(const QWidget& grid, int column, int row) {
    // The cast is not checked, so the grid must be a QTableWidget. The model takes row before
    // column, the reverse of this function's parameters.
    const auto& table = static_cast<const QTableWidget&>(grid);
    return table.visualRect(table.model()->index(row, column)).center();
}

namespace {
// Overwrites the point, turning widget coordinates into window coordinates. The handle is null
// until the window has been created natively.
QWindow* WindowOf(QWidget& widget, QPoint& point) {
    point = widget.mapTo(widget.window(), point);
    return widget.window()->windowHandle();
}

void SendDrag(QWidget& target, QDropEvent& event) {
    QApplication::sendEvent(&target, &event);
}
} // namespace

// Qt picks the widget under the point, so one that is covered by another does not get the click,
// just as with a real mouse.
void ClickThroughWindow(QWidget& widget, QPoint point, Qt::MouseButton button) {
    QWindow* window = WindowOf(widget, point);
    QTest::mouseClick(window, button, Qt::NoModifier, point);
    QCoreApplication::processEvents(); // the command the click queued
}

void DoubleClickThroughWindow(QWidget& widget, QPoint point) {
    QWindow* window = WindowOf(widget, point);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, point);
    QCoreApplication::processEvents();
}

// The data describes the selected lines, so the line to drag has to be selected first. The caller
// owns the result and must keep it until the drag is over.
std::unique_ptr<QMimeData> LineDragData(const QListWidget& list) {
    return std::unique_ptr<QMimeData>(list.model()->mimeData(list.selectionModel()->selectedIndexes()));
}

// Enter and move are both asked, in the order Qt sends them: a target may accept the drag as such
// and still refuse it at this point.
bool DragOver(QWidget& target, QPoint point, const QMimeData& data) {
    constexpr Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
    SendDrag(target, enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
    SendDrag(target, move);
    return move.isAccepted();
}

// The drop is sent only where the drag was accepted, as in a real one, so false can mean a refusal
// at any of the three steps.
bool DragAndDrop(QWidget& target, QPoint point, const QMimeData& data) {
    if (!DragOver(target, point, data))
        return false;
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    SendDrag(target, drop);
    QCoreApplication::processEvents(); // the command the drop queued
    return drop.isAccepted();
}

} // namespace vorelin::testing
