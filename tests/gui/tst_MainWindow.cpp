// The main window as it is made: its controls, the port list, and the two lists that follow the
// user's selection.
#include "app/CoreText.h"
#include "app/ListBox.h"
#include "app/StringGrid.h"
#include "tests/gui/GuiTestSupport.h"
#include "workspace/ChannelListing.h"
#include "workspace/NameTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace vorelin;
using namespace vorelin::testing;

namespace {

// What one control must look like. Name is the object name it is found by, and Kind a Qt class
// that it must be or derive from.
struct ControlRow {
    const char* Name;
    const char* Kind;
    QRect Place; // in the window's client area
    const char* Text;
    const char* Hint;
};

// Kind, place, size, start text and hint of every control that is shown.
const ControlRow Controls[] = {
    {"Button1", "QPushButton", {232, 8, 75, 25}, "Load", "Open style to convert"},
    {"Edit1", "QLineEdit", {360, 8, 225, 21}, " ", ""},
    {"ListBox1",
     "QListWidget",
     {16, 240, 145, 265},
     "",
     "Click to show parts. Draganddrop on ckf sections when converting manually."},
    {"ListBox2",
     "QListWidget",
     {168, 240, 361, 225},
     "",
     "Click to play. Draganddrop on ckf sectionpart when converting manually."},
    {"Button3", "QPushButton", {136, 8, 75, 25}, "Stop", "Stop playing"},
    {"StringGrid2",
     "QTableWidget",
     {0, 40, 785, 155},
     "",
     "Leftclick to play. Rightclick to erase. Clik on the name of the section to play all parts."},
    {"Button4", "QPushButton", {688, 208, 75, 25}, "Save CKF", "Save converted file"},
    {"Button5", "QPushButton", {568, 424, 75, 25}, "button5", ""},
    {"Edit4", "QLineEdit", {440, 216, 49, 21}, " ", ""},
    {"Button6", "QPushButton", {576, 208, 75, 25}, "Convert now!", "Automatic conversion of style"},
    {"CheckBox1", "QCheckBox", {600, 8, 97, 17}, "Repeat", "Repeat continusly"},
    {"Panel1", "QFrame", {8, 208, 529, 305}, "", ""},
    {"ComboBox1", "QComboBox", {552, 392, 169, 21}, "", ""},
    {"Label1", "QLabel", {320, 8, 25, 13}, "Fitxer", ""},
    {"Label3", "QLabel", {400, 224, 19, 13}, "Bar:", ""},
    {"Label4", "QLabel", {48, 224, 59, 13}, "PSR section", ""},
    {"Label5", "QLabel", {240, 224, 48, 13}, "PSR parts", ""},
    {"Label6", "QLabel", {576, 376, 56, 13}, "Output port:", ""},
};

// The text a control shows, whatever its class calls it. QAbstractButton covers push buttons and
// check boxes alike. Lists, the grid, the frame and the combo box have no branch and give a null
// QString, which Qt compares as equal to an empty one.
QString TextOf(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    return {};
}

// The lines the channel list should show for section s, one for each MIDI channel from 0 up.
// Sections count from 1 here while lines of the section list count from 0, so callers pass line +
// 1. The text comes from the same ChannelLine the core offers, so the tests compare the window
// with the core and not with fixed words.
QStringList ChannelLinesOf(const Workspace& ws, int s) {
    QStringList lines;
    for (int n = 0; n < MidiChannels; ++n)
        lines << ShownText(ChannelLine(ws, s, n));
    return lines;
}

// Marks the workspace when the window first asks for a device name, which it does after setting
// OutputDevice to 0 and before it fills the list: a ChooseOutputPort run by filling or selecting
// the list would put a 0 back.
class MarkingMidiOutput : public RecordingMidiOutput {
public:
    // A value that no port choice can produce here: two devices give 0 or 1, and no selection
    // gives -1. Any run of ChooseOutputPort after the mark is therefore seen.
    static constexpr std::int32_t Mark = 7;
    MarkingMidiOutput(Clock& clock, Workspace& ws)
        : RecordingMidiOutput(clock, {"Synth A", "Synth B"}), m_ws(ws) {}
    std::string DeviceName(std::int32_t device) override {
        // The mark is set on the first call alone. Set again at the second device's name, it would
        // cover up a 0 stored between the two calls, which is just what the tests look for.
        if (!m_marked)
            m_ws.OutputDevice = Mark;
        m_marked = true;
        return RecordingMidiOutput::DeviceName(device);
    }

private:
    // Held by reference, so the workspace has to outlive this output. The tests declare it first,
    // and locals are destroyed in reverse order.
    Workspace& m_ws;
    bool m_marked = false;
};

} // namespace

// Qt Test runs the private slots as test functions, in the order declared. Each makes its own
// window, so none depends on what another left behind. A new test has to be declared here as a
// slot, or it will not run.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void ControlsAsTabled();
    void HiddenControlsAreNoWidgets();
    void TabOrderAsTabled();
    void WindowCaptionSizeAndPlace();
    void GridHeadersAndCells();
    void PanelBehindListsHoldsLabels();
    void PortListWithTwoDevices();
    void PortListWithoutDevices();
    void FillingPortListRunsNoPortChoice();
    void ChoosingPortStoresItsNumber();
    void PortsListedAfterTheFirstPaint();
    void PortFieldShowsTheStartOfALongName();
    void LoadShowsSectionsAndFourthSectionsChannels();
    void SectionClickListsItsChannels();
    void SectionKeysListTheirChannels();
    void ChannelClickListsPitchClasses();
};

void TestMainWindow::ControlsAsTabled() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    for (const ControlRow& row : Controls) {
        // findChild searches the whole tree under the window, so controls that sit on the panel
        // are found as well as direct children.
        const auto* control = window.findChild<QWidget*>(QString::fromLatin1(row.Name));
        // A failed QVERIFY2 returns from the test function, so the lines below do not use a null
        // pointer.
        QVERIFY2(control != nullptr, row.Name);
        // inherits() goes by class name and accepts derived classes, so the project's own list and
        // grid widgets pass as the Qt classes in the table.
        QVERIFY2(control->inherits(row.Kind), row.Name);
        // Places in the table count from the window's corner, but a child's own position counts
        // from its parent's. Label3 at (400, 224) lies at (392, 16) on a panel placed at (8, 208),
        // so the corner is mapped to the window before comparing.
        const QRect place(control->mapTo(&window, QPoint(0, 0)), control->size());
        if (control->inherits("QLabel")) {
            // A label grows to its text in a wider font, as a label that sizes itself does.
            QCOMPARE(place.topLeft(), row.Place.topLeft());
            QCOMPARE(place.height(), row.Place.height());
            QVERIFY2(place.width() >= row.Place.width(), row.Name);
        } else {
            QCOMPARE(place, row.Place);
        }
        QCOMPARE(TextOf(control), QString::fromUtf8(row.Text));
        QCOMPARE(control->toolTip(), QString::fromUtf8(row.Hint));
        // The window is not shown in this test, so isVisible() would be false for every control.
        // isHidden() tells whether the control itself was hidden, and so whether it will appear
        // with the window.
        QVERIFY2(!control->isHidden(), row.Name);
    }
    // The time signature is output for the user to read, while the path and the port can be typed.
    // The lists are empty because no style has been loaded yet.
    QVERIFY(window.TimeSignatureEdit()->isReadOnly());
    QVERIFY(!window.StylePathEdit()->isReadOnly());
    QVERIFY(window.PortList()->isEditable());
    QVERIFY(!window.RepeatBox()->isChecked());
    QCOMPARE(window.SectionList()->count(), 0);
    QCOMPARE(window.ChannelList()->count(), 0);
}

void TestMainWindow::HiddenControlsAreNoWidgets() {
    GuiFixture fixture;
    // Searched as QObject and not as QWidget, so a helper object of any type under one of these
    // names would be found too.
    for (const char* name : {"Memo1", "Memo2", "StringGrid1", "Edit3", "Label2", "Button2"})
        QVERIFY2(fixture.Main().findChild<QObject*>(QString::fromLatin1(name)) == nullptr, name);
}

void TestMainWindow::TabOrderAsTabled() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    // Labels and the panel are missing since Tab does not stop at them. The order is not that of
    // the places on the window: Button3 stands left of Button1 but comes after both lists.
    const QStringList expected = {
        "Button1", "Edit1",   "ListBox1",  "ListBox2",  "Button3",   "StringGrid2", "Button4", "Button5",
        "Edit4",   "Button6", "CheckBox1", "ComboBox1", "CheckBox2", "Button7"}; // the timing box and the
                                                                                 // send button, ours, after
                                                                                 // the tabled controls
    QCOMPARE(TabOrder(*window.LoadButton()), expected);
}

void TestMainWindow::WindowCaptionSizeAndPlace() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    // The frame belongs to the window system and has its size only once the window is on the
    // screen, so the window is shown before frameGeometry() is read.
    QVERIFY(fixture.ShowMain());
    // The frame may arrive a little after the window is exposed, so the comparison is tried again
    // for a while instead of once.
    QTRY_COMPARE(window.frameGeometry().size(), QSize(795, 547));
    QCOMPARE(window.windowTitle(), QStringLiteral("VORELIN 1.2"));
    // Measured against the available area, which leaves out task bars and the like, and not the
    // full screen.
    const QPoint offCentre = window.frameGeometry().center() - window.screen()->availableGeometry().center();
    // The two distances are added, so (1, 1) passes and (2, 1) does not. That leaves room for the
    // rounding of centres in whole pixels when a size is even.
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
}

void TestMainWindow::GridHeadersAndCells() {
    GuiFixture fixture;
    StringGrid& grid = *fixture.Main().CkfGrid();
    // Column 0 and row 0 are headers made of ordinary cells, so section j stands in column j + 1
    // and part p in row p + 1.
    QCOMPARE(grid.columnCount(), 11);
    QCOMPARE(grid.rowCount(), 6);
    QVERIFY(fixture.ShowMain());
    // The last column and row take what the others leave: the cells fill the grid's box.
    int width = 0;
    for (int c = 0; c < 11; ++c) {
        // Ten columns of 70 take 700 of the grid's 785 pixels, so the last has up to 85, less any
        // frame. In the same way five rows of 24 take 120 of 155 and leave the last up to 35.
        if (c < 10)
            QCOMPARE(grid.columnWidth(c), 70);
        width += grid.columnWidth(c);
    }
    int height = 0;
    for (int r = 0; r < 6; ++r) {
        if (r < 5)
            QCOMPARE(grid.rowHeight(r), 24);
        height += grid.rowHeight(r);
    }
    // Compared with the viewport, which is the grid without its frame. Any difference would show
    // as a bare strip beside the cells or as a cell cut off, and the scroll bars are switched off,
    // so a cut part could not be reached.
    QCOMPARE(QSize(width, height), grid.viewport()->size());
    QVERIFY(grid.columnWidth(10) >= 70);
    QVERIFY(grid.rowHeight(5) >= 24);
    QCOMPARE(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(grid.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // A double click or a key must not open an editor in a cell: the grid shows what the workspace
    // holds and is not a place to type.
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid.Cell(0, 0), QStringLiteral("CKF"));
    for (int j = 0; j < CkfSections; ++j)
        QCOMPARE(grid.Cell(j + 1, 0), QString::fromLatin1(CkfSectionNames[j]));
    for (int p = 0; p < CkfParts; ++p)
        QCOMPARE(grid.Cell(0, p + 1), QString::fromLatin1(CkfPartNames[p]));
    for (int c = 1; c <= CkfSections; ++c) {
        for (int r = 1; r <= CkfParts; ++r) {
            QVERIFY(grid.Cell(c, r).isEmpty());
            // Mind the order: Cell() takes column then row, while Qt's item() takes row then
            // column. Both name the same cell here.
            QVERIFY(grid.item(r, c)->flags() & Qt::ItemIsSelectable);
        }
    }
    // The headers are fixed: they cannot be selected.
    QVERIFY(!(grid.item(0, 3)->flags() & Qt::ItemIsSelectable));
    QVERIFY(!(grid.item(2, 0)->flags() & Qt::ItemIsSelectable));
}

void TestMainWindow::PanelBehindListsHoldsLabels() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    // A plain child widget does not paint its background by itself. Without this flag the palette
    // colour compared below would be set but not seen.
    QVERIFY(window.StylePanel()->autoFillBackground());
    // Windows has the colour as a system colour, which each machine may set.
#ifdef Q_OS_WIN
    const COLORREF caption = GetSysColor(COLOR_GRADIENTACTIVECAPTION);
    // A COLORREF keeps red in its lowest byte, the reverse of the usual RGB notation, so it is
    // taken apart with the Windows macros instead of being given to QColor as one number.
    const QColor panelColour(GetRValue(caption), GetGValue(caption), GetBValue(caption));
#else
    const QColor panelColour(0xB9, 0xD1, 0xEA);
#endif
    QCOMPARE(window.StylePanel()->palette().color(QPalette::Window), panelColour);
    // A child is painted over its parent, so labels that belong to the panel cannot be covered by
    // it.
    for (QLabel* label : {window.BarLabel(), window.SectionsLabel(), window.ChannelsLabel()})
        QCOMPARE(label->parentWidget(), window.StylePanel());
    // Siblings listed later lie on top.
    const QObjectList& stack = window.children();
    // These lie within the panel's rectangle but are children of the window, as the panel is.
    // Between siblings the order decides, and if the panel came later it would hide them and take
    // their clicks.
    for (QWidget* above :
         {static_cast<QWidget*>(window.SectionList()), static_cast<QWidget*>(window.ChannelList()),
          static_cast<QWidget*>(window.TimeSignatureEdit())}) {
        // Positions in the stack can be compared between siblings only, so the parent is checked
        // first.
        QCOMPARE(above->parentWidget(), &window);
        QVERIFY(stack.indexOf(window.StylePanel()) < stack.indexOf(above));
    }
}

void TestMainWindow::PortListWithTwoDevices() {
    GuiFixture fixture({"Synth A", "Synth B"});
    QComboBox& ports = *fixture.Main().PortList();
    QCOMPARE(ports.count(), 2);
    QCOMPARE(ports.itemText(0), QStringLiteral("Synth A"));
    QCOMPARE(ports.itemText(1), QStringLiteral("Synth B"));
    // The first device is selected from the start, in agreement with the 0 in OutputDevice, so a
    // user with one device has nothing to choose.
    QCOMPARE(ports.currentIndex(), 0);
    QCOMPARE(ports.currentText(), QStringLiteral("Synth A"));
    QCOMPARE(fixture.Ws().OutputDevice, 0);
}

// Without devices nothing is selected; had ChooseOutputPort run, it would have stored -1.
void TestMainWindow::PortListWithoutDevices() {
    // The empty list has to be passed: without an argument the fixture makes one device, "Test
    // Synth".
    GuiFixture fixture(std::vector<std::string>{});
    QComboBox& ports = *fixture.Main().PortList();
    QCOMPARE(ports.count(), 0);
    QCOMPARE(ports.currentIndex(), -1);
    QCOMPARE(fixture.Ws().OutputDevice, 0);
}

void TestMainWindow::FillingPortListRunsNoPortChoice() {
    // Built by hand because GuiFixture brings its own MIDI output, which does not mark. The window
    // comes last, so it is destroyed before the clock, workspace and output it was given.
    ManualClock clock;
    Workspace ws;
    MarkingMidiOutput midi(clock, ws);
    MainWindow window(ws, midi, clock);
    QCOMPARE(window.PortList()->currentIndex(), 0);
    // The list is filled and its first entry selected, yet the mark is still there. A stored 0
    // would mean that filling the list had counted as a choice by the user, writing over whatever
    // OutputDevice held.
    QCOMPARE(ws.OutputDevice, MarkingMidiOutput::Mark);
    window.PortList()->setCurrentIndex(1); // a change by the user runs it
    QCOMPARE(ws.OutputDevice, 1);
}

void TestMainWindow::ChoosingPortStoresItsNumber() {
    GuiFixture fixture({"Synth A", "Synth B", "Synth C"});
    QComboBox& ports = *fixture.Main().PortList();
    // The last entry is taken first and then the first, so both calls change the index. Choosing
    // the entry that is already selected would not signal a change.
    ports.setCurrentIndex(2);
    QCOMPARE(fixture.Ws().OutputDevice, 2);
    ports.setCurrentIndex(0);
    QCOMPARE(fixture.Ws().OutputDevice, 0);
    // The field is editable: a typed name of no device selects none.
    ports.setEditText(QStringLiteral("Synth D"));
    // OutputDevice follows the typed text, so a name that fits no device gives -1 and not the
    // device chosen before.
    QCOMPARE(fixture.Ws().OutputDevice, -1);
    // Typing the full name of a device has the same effect as picking it from the list.
    ports.setEditText(QStringLiteral("Synth A"));
    QCOMPARE(fixture.Ws().OutputDevice, 0);
}

// The MIDI systems are not asked for their ports until the window is on the screen.
void TestMainWindow::PortsListedAfterTheFirstPaint() {
    ManualClock clock;
    Workspace ws;
    MarkingMidiOutput midi(clock, ws);
    MainWindow window(ws, midi, clock, PortListing::AfterFirstPaint);
    // Right after construction the list is empty and OutputDevice is still 0. Had a device name
    // been asked for already, the output would have put its mark of 7 there.
    QCOMPARE(window.PortList()->count(), 0);
    QCOMPARE(ws.OutputDevice, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Being exposed does not mean that the ports are listed: that happens in a later turn of the
    // event loop. QTRY_COMPARE keeps the loop running until the count is 2 or the time is up.
    QTRY_COMPARE(window.PortList()->count(), 2);
    QCOMPARE(window.PortList()->currentIndex(), 0);
    QCOMPARE(ws.OutputDevice, MarkingMidiOutput::Mark); // filling the list ran no ChooseOutputPort
    window.PortList()->setCurrentIndex(1);
    QCOMPARE(ws.OutputDevice, 1);
}

void TestMainWindow::PortFieldShowsTheStartOfALongName() {
    // Much longer than the field, which is 169 pixels wide. Qt's line edit puts its cursor at the
    // end of a text that is set and scrolls there, which would leave the end of the name in view
    // instead of its start.
    const std::string name = "VORELIN built-in synthesizer on a sound card with a long name";
    GuiFixture fixture({name});
    QComboBox& ports = *fixture.Main().PortList();
    QVERIFY(fixture.ShowMain());
    QCOMPARE(ports.currentText(), QString::fromStdString(name));
    QCOMPARE(ports.lineEdit()->cursorPosition(), 0);
    // Shown from its first letter: the cursor stands at the field's left edge.
    const QRect cursor = ports.lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // A few pixels are allowed for the margin inside the field. A field scrolled along the text
    // would report the cursor elsewhere even at position 0.
    QVERIFY2(cursor.left() <= 4, qPrintable(QString::number(cursor.left())));
}

void TestMainWindow::LoadShowsSectionsAndFourthSectionsChannels() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    const QString path = fixture.Load(FourSectionStyle());
    // The style has its part table, so loading gives no cause for a message. Any box the window
    // had opened would be recorded here instead of holding up the test.
    QVERIFY(fixture.Messages.empty());
    QCOMPARE(window.StylePathEdit()->text(), path);
    QCOMPARE(window.TimeSignatureEdit()->text(), QStringLiteral("4/4"));
    QCOMPARE(LinesOf(*window.SectionList()), Shown(fixture.Ws().SectionLines));
    QCOMPARE(window.SectionList()->count(), 4);
    QCOMPARE(window.SectionList()->SelectedLine(), 3);
    QCOMPARE(LinesOf(*window.ChannelList()), ChannelLinesOf(fixture.Ws(), 4));
    // A new list of channels starts without a selection, so no channel is chosen until the user
    // clicks one.
    QCOMPARE(window.ChannelList()->SelectedLine(), -1);
}

void TestMainWindow::SectionClickListsItsChannels() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    QVERIFY(fixture.ShowMain());
    fixture.Load(FourSectionStyle());
    // The list as loading leaves it, for "Fill In AA". None of the sections clicked below may show
    // the same.
    const QStringList fillIn = LinesOf(*window.ChannelList());
    for (int line : {1, 0, 2}) {
        // The click goes to the viewport, the inner widget that receives the mouse in Qt's
        // scrolling views, and the line's centre is given in its coordinates.
        QTest::mouseClick(window.SectionList()->viewport(), Qt::LeftButton, {},
                          LineCentre(*window.SectionList(), line));
        QCOMPARE(fixture.Ws().SectionLineIndex, line);
        QCOMPARE(LinesOf(*window.ChannelList()), ChannelLinesOf(fixture.Ws(), line + 1));
        QVERIFY(LinesOf(*window.ChannelList()) != fillIn);
        // Line numbers of the former section mean nothing in the new list, so a selection must not
        // be carried over.
        QCOMPARE(window.ChannelList()->SelectedLine(), -1);
    }
}

void TestMainWindow::SectionKeysListTheirChannels() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    QVERIFY(fixture.ShowMain());
    fixture.Load(FourSectionStyle());
    window.SectionList()->setFocus();
    const struct {
        Qt::Key Key;
        int Line;
    } steps[] = {{Qt::Key_Up, 2}, {Qt::Key_Up, 1}, {Qt::Key_Home, 0}, {Qt::Key_End, 3}};
    QStringList previous = LinesOf(*window.ChannelList());
    for (const auto& step : steps) {
        QTest::keyClick(window.SectionList(), step.Key);
        QCOMPARE(fixture.Ws().SectionLineIndex, step.Line);
        QCOMPARE(LinesOf(*window.ChannelList()), ChannelLinesOf(fixture.Ws(), step.Line + 1));
        // Compared with the step before and not with the first list, because End returns to the
        // section that was shown at the start. Neighbouring steps differ in section, and the
        // sections all list differently.
        QVERIFY(LinesOf(*window.ChannelList()) != previous);
        previous = LinesOf(*window.ChannelList());
    }
}

void TestMainWindow::ChannelClickListsPitchClasses() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    QVERIFY(fixture.ShowMain());
    fixture.Load(FourSectionStyle()); // "Fill In AA" is listed
    QTest::mouseClick(window.ChannelList()->viewport(), Qt::LeftButton, {},
                      LineCentre(*window.ChannelList(), 12));
    QCOMPARE(fixture.Ws().ChannelLineIndex, 12);
    const std::vector<std::string> pitchClasses = {"C: 1", "C#: 1"};
    // One line for each pitch class that sounds on the channel, with the number of its notes. The
    // play log is where the window puts this listing, though nothing has been played.
    QCOMPARE(fixture.Ws().PlayLog, pitchClasses);
    QTest::mouseClick(window.ChannelList()->viewport(), Qt::LeftButton, {},
                      LineCentre(*window.ChannelList(), 3));
    // Channel 3 has no notes in this section. The log is empty, so a click replaces the former
    // listing and does not add to it.
    QVERIFY(fixture.Ws().PlayLog.empty());
    QVERIFY(fixture.Midi.Calls.empty()); // a single click plays nothing
}

// Makes the main function with the application object that widgets need, and runs the class above.
// The include below it brings in Qt's generated code for Q_OBJECT, which a class defined in a
// source file needs in that same file.
QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
