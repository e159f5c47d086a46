// The Load command as the user meets it: a style gives the CKF it gives after a fresh start
// whatever was loaded before it, and a load's message box opens over the new style's views.
#include "app/CoreText.h"
#include "app/ListBox.h"
#include "app/StringGrid.h"
#include "ckf/CkfWriter.h"
#include "demo/DemoStyle.h"
#include "tests/gui/GuiTestSupport.h"
#include "workspace/Texts.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <functional>

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

namespace {

// What the window shows at one moment: the path field, both lists and the grid's part cells.
struct ShownViews {
    QString Path;
    QStringList Sections;
    QStringList Channels;
    QStringList PartCells;

    bool operator==(const ShownViews&) const = default;
};

ShownViews ViewsOf(MainWindow& window) {
    ShownViews views{
        window.StylePathEdit()->text(), LinesOf(*window.SectionList()), LinesOf(*window.ChannelList()), {}};
    for (int c = 1; c <= CkfSections; ++c)
        for (int r = 1; r <= CkfParts; ++r)
            views.PartCells << window.CkfGrid()->Cell(c, r);
    return views;
}

// The same as the workspace holds it.
ShownViews ViewsIn(const Workspace& ws) {
    ShownViews views{ShownPath(ws.StylePath), Shown(ws.SectionLines), Shown(ws.ChannelLines), {}};
    for (int c = 1; c <= CkfSections; ++c)
        for (int r = 1; r <= CkfParts; ++r)
            views.PartCells << ShownText(ws.GridCells[c][r]);
    return views;
}

struct MessageCase {
    const char* Name;
    Bytes Before; // the style loaded and converted before
    Bytes Style;
    const char* Message; // the start of the load's first message
};

} // namespace

class TestMainWindowLoads : public QObject {
    Q_OBJECT
private slots:
    void SavesTheCliBytesWhateverWasLoadedBefore();
    void MessageOpensOverTheNewStylesViews();
    void GridCellsStayUnhighlighted();
};

// Every real style loaded one after another into one window, converted and saved: each file is
// byte for byte what vorelin-cli writes for the style on its own, and nothing where it writes none.
void TestMainWindowLoads::SavesTheCliBytesWhateverWasLoadedBefore() {
    const QDir styles(QString::fromUtf8(VORELIN_STYLES_DIR));
    const QStringList names = styles.entryList({QStringLiteral("*.sty")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        QSKIP("no style collection in VORELIN_STYLES_DIR");
    GuiFixture fixture;
    QDir folder(fixture.Folder.path());
    QVERIFY(folder.mkdir(QStringLiteral("cli")) && folder.mkdir(QStringLiteral("window")));
    QStringList arguments = {QStringLiteral("convert"), QStringLiteral("--force"), QStringLiteral("-d"),
                             folder.filePath(QStringLiteral("cli"))};
    for (const QString& name : names)
        arguments << styles.filePath(name);
    QProcess cli;
    cli.start(QString::fromUtf8(VORELIN_CLI_PATH), arguments);
    QVERIFY(cli.waitForFinished(60000));
    int compared = 0;
    for (const QString& name : names) {
        fixture.Main().LoadStyleFile(styles.filePath(name));
        fixture.Main().ConvertNow();
        const QString ckf = ShownPath(PresetCkfFileName(fixture.Ws()));
        const QString cliFile = folder.filePath(QStringLiteral("cli/") + ckf);
        const QString windowFile = folder.filePath(QStringLiteral("window/") + ckf);
        fixture.Main().SaveCkfFile(windowFile);
        // A style the CLI writes no CKF for, the window refuses too.
        QCOMPARE(QFile::exists(windowFile), QFile::exists(cliFile));
        if (!QFile::exists(cliFile))
            continue;
        QVERIFY2(ReadBytes(windowFile) == ReadBytes(cliFile), qPrintable(name));
        ++compared;
    }
    QVERIFY2(compared >= names.size() / 2, qPrintable(QString::number(compared)));
}

// Each load's first box opens once the window shows what the load has set so far: the new path,
// the lists and the grid as the reset left them, nothing of the style before.
void TestMainWindowLoads::MessageOpensOverTheNewStylesViews() {
    Bytes truncated = DemoStyle();
    truncated.resize(truncated.size() / 2);
    const MessageCase cases[] = {
        {"copyright", FourSectionStyle(),
         StyleBuilder(480).Text(0, 2, "Someone").Marker(0, "Main A").EndOfTrack().Build(),
         Texts::CopyrightCautionHead},
        {"no part table", DemoStyle(), StyleWithoutPartTable(), Texts::CasmNotFound},
        {"cut short", FourSectionStyle(), truncated, Texts::ErrorReadingFile},
    };
    for (const MessageCase& c : cases) {
        GuiFixture fixture;
        MainWindow& window = fixture.Main();
        fixture.Load(c.Before, QStringLiteral("Before.sty"));
        window.ConvertNow();
        const ShownViews before = ViewsOf(window);
        std::vector<ShownViews> atMessage;
        std::vector<ShownViews> inWorkspace;
        QStringList messages;
        window.Ui().SetMessageShower([&](QWidget*, const Message& message) {
            messages << message.Text;
            atMessage.push_back(ViewsOf(window));
            inWorkspace.push_back(ViewsIn(fixture.Ws()));
        });
        const QString path = fixture.Load(c.Style, QStringLiteral("New.sty"));
        QVERIFY2(!messages.isEmpty() && messages.front().startsWith(QString::fromLatin1(c.Message)), c.Name);
        QVERIFY2(atMessage == inWorkspace, c.Name);
        QCOMPARE(atMessage.front().Path, path);
        QVERIFY2(atMessage.front().Sections != before.Sections, c.Name);
        QVERIFY2(atMessage.front().Channels != before.Channels, c.Name);
        for (const QString& cell : atMessage.front().PartCells)
            QVERIFY2(cell.isEmpty(), c.Name);
        QVERIFY2(ViewsOf(window) == ViewsIn(fixture.Ws()), c.Name);
    }
}

// A cell pressed to play or to erase is not left highlighted: it is drawn as the cells around it.
// A load puts the keyboard back on the first part cell; a file that cannot be read moves nothing.
void TestMainWindowLoads::GridCellsStayUnhighlighted() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    QVERIFY(fixture.ShowMain());
    fixture.Load(DemoStyle());
    window.ConvertNow();
    StringGrid& grid = *window.CkfGrid();
    const auto background = [&grid](int column, int row) {
        const QRect cell = grid.visualRect(grid.model()->index(row, column));
        return grid.viewport()->grab().toImage().pixelColor(cell.left() + 3, cell.bottom() - 3);
    };
    const QColor untouched = background(6, 3);
    // The left button's play is recorded, not played: the test's clock does not run.
    RecordingPlayback played(fixture.Ws());
    CorePlayback erased(fixture.Ws(), window.Ui(), fixture.Midi, fixture.Clock);
    const std::pair<Qt::MouseButton, Playback*> presses[] = {{Qt::LeftButton, &played},
                                                             {Qt::RightButton, &erased}};
    for (const auto& [button, playback] : presses) {
        window.SetPlayback(*playback);
        ClickThroughWindow(*grid.viewport(), CellCentre(grid, 4, 3), button);
        QVERIFY(grid.selectedItems().isEmpty());
        QCOMPARE(background(4, 3), untouched);
    }
    QCOMPARE(played.Calls.size(), std::size_t{1});
    QVERIFY(grid.Cell(4, 3).isEmpty());
    // The keyboard's cell is marked while the keyboard moves it, until the next press.
    QTest::keyClick(&grid, Qt::Key_Right);
    QVERIFY(grid.MarksKeyboardCell());
    QVERIFY(background(5, 3) != untouched);
    ClickThroughWindow(*grid.viewport(), CellCentre(grid, 4, 3), Qt::RightButton);
    QVERIFY(!grid.MarksKeyboardCell());
    QCOMPARE(grid.currentColumn(), 4);
    fixture.Load(FourSectionStyle());
    QCOMPARE(grid.currentColumn(), 1);
    QCOMPARE(grid.currentRow(), 1);
    ClickThroughWindow(*grid.viewport(), CellCentre(grid, 4, 3), Qt::RightButton);
    window.LoadStyleFile(fixture.PathOf(QStringLiteral("Missing.sty")));
    QCOMPARE(grid.currentColumn(), 4);
}

QTEST_MAIN(TestMainWindowLoads)
#include "tst_MainWindowLoads.moc"
