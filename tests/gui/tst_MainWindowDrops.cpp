// Drops on the main window: section and channel lines on the CKF grid, made from the lists' own
// drag data and sent as the window system sends them; and style files from a file manager.
#include "app/CoreText.h"
#include "app/ListBox.h"
#include "app/StringGrid.h"
#include "convert/SectionAssignment.h"
#include "demo/DemoStyle.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/RecordingUi.h"

#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

namespace {

// What the core makes of the same drop on a workspace loaded alike.
std::unique_ptr<LoadedStyle> CoreDrop(const Bytes& style, int sectionLine, int channelLine, DragSource source,
                                      int column, int row) {
    // Loads its own workspace from the same bytes, so nothing the window does can leak into the
    // expected result. The line indexes are set by hand because no lists exist here to be clicked.
    auto expected = LoadBytes(style);
    expected->ws.SectionLineIndex = sectionLine;
    expected->ws.ChannelLineIndex = channelLine;
    DropOnGrid(expected->ws, expected->ui, source, column, row);
    return expected;
}

// A failed check returns from this helper only. Qt records the failure, but the calling test runs
// on.
void CompareCkf(const Workspace& actual, const Workspace& expected) {
    // The bounds are inclusive because row 0 and column 0 hold the headings, so a drop that
    // damaged a heading fails here too.
    for (int c = 0; c <= CkfSections; ++c)
        for (int r = 0; r <= CkfParts; ++r)
            QCOMPARE(actual.GridCells[c][r], expected.GridCells[c][r]);
    // Unlike the grid, the pattern arrays count from 0. Each workspace has its own stream objects,
    // so their bytes are compared, not the pointers.
    for (int j = 0; j < CkfSections; ++j) {
        QCOMPARE(actual.PatternBars[j], expected.PatternBars[j]);
        for (int p = 0; p < CkfParts; ++p)
            QVERIFY(actual.PatternStreams[j][p]->Bytes() == expected.PatternStreams[j][p]->Bytes());
    }
}

// Starts at 1 on both axes: the headings have text before any drop and would make this true for an
// empty grid.
bool AnyPartCell(const Workspace& ws) {
    for (int c = 1; c <= CkfSections; ++c)
        for (int r = 1; r <= CkfParts; ++r)
            if (!ws.GridCells[c][r].empty())
                return true;
    return false;
}

// The click goes to the viewport, since that is the widget of an item view that receives mouse
// events and whose coordinates its cells use.
void SelectLine(ListBox& list, int line) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, LineCentre(list, line));
}

std::unique_ptr<QMimeData> FileDrag(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

} // namespace

class TestMainWindowDrops : public QObject {
    Q_OBJECT
private slots:
    // Qt pairs this with the slot of the same name without "_data" and runs that slot once per
    // row.
    void SectionLineFillsColumn_data();
    void SectionLineFillsColumn();
    void ChannelLineFillsCell();
    void DropOnGridFrameIsTaken();
    void OtherDragsAreRefused();
    void StyleFileDroppedIsLoaded();
    void OtherFilesAreRefused();
};

void TestMainWindowDrops::SectionLineFillsColumn_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::newRow("Main A on Main A, a part cell") << 1 << 3 << 2;
    QTest::newRow("Main A on Ending B, its header") << 1 << 10 << 0;
    QTest::newRow("Fill In AA on Fill In BB, last row") << 3 << 7 << 5;
    QTest::newRow("on the part names: no CKF section") << 1 << 0 << 3;
}

void TestMainWindowDrops::SectionLineFillsColumn() {
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, row);
    GuiFixture fixture;
    QVERIFY(fixture.ShowMain());
    fixture.Load(FourSectionStyle());
    MainWindow& window = fixture.Main();
    SelectLine(*window.SectionList(), line);
    const auto data = LineDragData(*window.SectionList());
    StringGrid& grid = *window.CkfGrid();
    // The drop must be accepted in the column 0 case as well, although it fills nothing.
    QVERIFY(DragAndDrop(*grid.viewport(), CellCentre(grid, column, row), *data));
    const auto expected = CoreDrop(FourSectionStyle(), line, -1, DragSource::SectionList, column, row);
    CompareCkf(fixture.Ws(), expected->ws);
    // Column 0 must leave the part cells empty; columns 3, 10 and 7 must each gain at least one.
    QCOMPARE(AnyPartCell(fixture.Ws()), column > 0);
    // The workspace matching the core does not show that the widget was refreshed, so its cells
    // are checked separately.
    for (int c = 0; c <= CkfSections; ++c)
        for (int r = 0; r <= CkfParts; ++r)
            QCOMPARE(grid.Cell(c, r), ShownText(fixture.Ws().GridCells[c][r]));
    QCOMPARE(fixture.Windows->Log().LogText()->toPlainText(),
             Shown(ConversionLogLines(fixture.Ws())).join('\n'));
}

void TestMainWindowDrops::ChannelLineFillsCell() {
    GuiFixture fixture;
    QVERIFY(fixture.ShowMain());
    fixture.Load(FourSectionStyle());
    MainWindow& window = fixture.Main();
    SelectLine(*window.SectionList(), 1); // "Main A"
    SelectLine(*window.ChannelList(), 10);
    const auto data = LineDragData(*window.ChannelList());
    StringGrid& grid = *window.CkfGrid();
    QVERIFY(DragAndDrop(*grid.viewport(), CellCentre(grid, 5, 4), *data));
    // The literal text catches a mistake shared by the window and the core, which the comparison
    // below cannot reveal.
    QCOMPARE(grid.Cell(5, 4), QStringLiteral("Main A(10)"));
    const auto expected = CoreDrop(FourSectionStyle(), 1, 10, DragSource::ChannelList, 5, 4);
    CompareCkf(fixture.Ws(), expected->ws);
}

// The grid's frame is part of the grid: a section dropped on its lower edge fills that column.
void TestMainWindowDrops::DropOnGridFrameIsTaken() {
    GuiFixture fixture;
    QVERIFY(fixture.ShowMain());
    fixture.Load(FourSectionStyle());
    MainWindow& window = fixture.Main();
    SelectLine(*window.SectionList(), 1);
    StringGrid& grid = *window.CkfGrid();
    // The x comes from the viewport and is mapped into the grid's own coordinates; the y is the
    // last pixel row, 199 for a grid 200 high.
    const QPoint onFrame(grid.viewport()->mapTo(&grid, CellCentre(grid, 3, 0)).x(), grid.height() - 1);
    QVERIFY(grid.childAt(onFrame) == nullptr); // the frame, not the cells' viewport
    const auto data = LineDragData(*window.SectionList());
    QVERIFY(DragAndDrop(grid, onFrame, *data));
    QCOMPARE(grid.Cell(3, 2), QStringLiteral("Main A(10)"));
}

void TestMainWindowDrops::OtherDragsAreRefused() {
    GuiFixture fixture;
    QVERIFY(fixture.ShowMain());
    fixture.Load(FourSectionStyle());
    StringGrid& grid = *fixture.Main().CkfGrid();
    const QPoint cell = CellCentre(grid, 3, 1);
    QMimeData text;
    text.setText(QStringLiteral("Main A"));
    // The text equals a section's name but lacks the lists' own format, so the name alone must not
    // be enough.
    QVERIFY(!DragAndDrop(*grid.viewport(), cell, text));
    // A line of another running copy of the program names a list too, with its own process.
    QMimeData foreign;
    // The format is the one real lines use, so the refusal has to come from the content.
    foreign.setData(QString::fromLatin1(ListLineMimeType), "1 ListBox1");
    QVERIFY(!DragAndDrop(*grid.viewport(), cell, foreign));
    QVERIFY(!AnyPartCell(fixture.Ws()));
    QVERIFY(grid.Cell(3, 1).isEmpty());
}

void TestMainWindowDrops::StyleFileDroppedIsLoaded() {
    GuiFixture fixture;
    QVERIFY(fixture.ShowMain());
    const QString path = fixture.PathOf(QStringLiteral("Dropped.STY"));
    QVERIFY(WriteBytes(path, DemoStyle()));
    const auto data = FileDrag({path});
    QVERIFY(DragAndDrop(fixture.Main(), QPoint(700, 300), *data));
    QCOMPARE(fixture.Main().StylePathEdit()->text(), path);
    QCOMPARE(LinesOf(*fixture.Main().SectionList()), Shown(fixture.Ws().SectionLines));
    // Two empty lists would also pass the comparison above.
    QVERIFY(fixture.Main().SectionList()->count() > 0);
    // Over the grid too: the grid leaves it to the window.
    fixture.Main().LoadStyleFile(fixture.PathOf(QStringLiteral("None.sty")));
    fixture.Messages.clear();
    StringGrid& grid = *fixture.Main().CkfGrid();
    QVERIFY(DragAndDrop(*grid.viewport(), CellCentre(grid, 3, 1), *data));
    QVERIFY(fixture.Main().SectionList()->count() > 0);
    // A file released over a part cell must not be handled as a dropped line.
    QVERIFY(!AnyPartCell(fixture.Ws()));
}

void TestMainWindowDrops::OtherFilesAreRefused() {
    GuiFixture fixture;
    QVERIFY(fixture.ShowMain());
    const QString style = fixture.PathOf(QStringLiteral("A.sty"));
    const QString text = fixture.PathOf(QStringLiteral("A.txt"));
    // Both files get the same valid style bytes, so only the file name can explain the refusal of
    // the text file.
    QVERIFY(WriteBytes(style, DemoStyle()));
    QVERIFY(WriteBytes(text, DemoStyle()));
    QVERIFY(!DragOver(fixture.Main(), QPoint(700, 300), *FileDrag({text})));
    // One path given twice still counts as two files, though its extension is right.
    QVERIFY(!DragOver(fixture.Main(), QPoint(700, 300), *FileDrag({style, style})));
    QMimeData remote;
    // The extension is right here too, but the URL does not name a local file.
    remote.setUrls({QUrl(QStringLiteral("https://example.org/A.sty"))});
    QVERIFY(!DragOver(fixture.Main(), QPoint(700, 300), remote));
    QCOMPARE(fixture.Main().SectionList()->count(), 0);
}

// Supplies a main with the application object that widgets need. The moc include follows because
// the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestMainWindowDrops)
#include "tst_MainWindowDrops.moc"
