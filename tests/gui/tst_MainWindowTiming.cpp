// The CKF timing as the window offers it, and what the grid's right click leaves for a save: the
// timing box under "Convert now!" makes the window's CKF the CLI's of the same timing, and an
// erased part counts as placed no more.
#include "app/LogWindow.h"
#include "app/StringGrid.h"
#include "ckf/CkfReader.h"
#include "tests/gui/GuiTestSupport.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using namespace vorelin;
using namespace vorelin::testing;

namespace {

constexpr std::uint16_t FineDivision = 1920; // 20 style ticks to a CKF tick
constexpr std::uint32_t FineBar = 4 * FineDivision;
constexpr std::uint8_t DrumsChannel = 9;
constexpr std::uint8_t BassChannel = 10;
constexpr std::uint8_t RootD = 2;

// "Main A" and "Main B" of one bar in 4/4, drums and bass on notes 30 style ticks apart (a tick
// and a half of a CKF), which the usual timing and the exact one place differently. The bass is
// written on bassRoot.
Bytes OffGridStyle(std::uint16_t division, std::uint8_t bassRoot = 0) {
    StyleBuilder style(division);
    style.TimeSignature(0, 4, 2);
    const std::uint32_t gap = 30;
    const std::uint32_t notes = 8;
    for (const char* section : {"Main A", "Main B"}) {
        style.Marker(0, section);
        for (std::uint32_t n = 0; n < notes; ++n)
            style.NoteOn(0, DrumsChannel, 36, 100)
                .NoteOn(0, BassChannel, 40, 90)
                .NoteOff(gap, DrumsChannel, 36)
                .NoteOff(0, BassChannel, 40);
        style.Event(FineBar - notes * gap, {0xB0, 0x40, 0x00});
    }
    return style
        .Group("Main A,Main B", {Ctab(DrumsChannel, "Drums", 9), Ctab(BassChannel, "Bass", 10, bassRoot)})
        .EndOfTrack()
        .Build();
}

// The CKF file vorelin-cli convert writes for the style with timing (empty for its default).
Bytes CliCkf(const QString& style, const QString& output, const QString& timing) {
    QStringList arguments = {QStringLiteral("convert"), QStringLiteral("-o"), output};
    if (!timing.isEmpty())
        arguments << QStringLiteral("--timing") << timing;
    QProcess cli;
    cli.start(QString::fromUtf8(VORELIN_CLI_PATH), arguments << style);
    if (!cli.waitForFinished(30000) || cli.exitCode() != 0)
        return {};
    return ReadBytes(output);
}

// The save dialog answered with path.
FileDialogs SaveTo(const QString& path) {
    return {nullptr, [path](QWidget*, const QString&) { return path; }};
}

void RightClick(StringGrid& grid, int column, int row) {
    ClickThroughWindow(*grid.viewport(), CellCentre(grid, column, row), Qt::RightButton);
}

// The log window lists all of a save's warnings, where its box lists the first few.
QStringList LoggedLines(GuiFixture& fixture) {
    return fixture.Windows->Log().LogText()->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

class TestMainWindowTiming : public QObject {
    Q_OBJECT
private slots:
    void TimingBoxUnderConvertNow();
    void SavedCkfIsTheClisOfTheSameTiming();
    void TimingStaysForTheSession();
    void GridErasedCellByCellIsRefused();
    void ErasedPartIsNamedInNoWarning();
};

// Off at start, in the free place under "Convert now!" and "Save CKF", and in the tab order next
// after the controls of the layout. Its text fits it in every font of the window (tst_WindowFonts).
void TestMainWindowTiming::TimingBoxUnderConvertNow() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    QCheckBox& box = *window.TimingBox();
    QCOMPARE(box.objectName(), QStringLiteral("CheckBox2"));
    QCOMPARE(QRect(box.mapTo(&window, QPoint(0, 0)), box.size()), QRect(552, 240, 233, 17));
    QCOMPARE(box.text(), QStringLiteral("Exact timing (not the usual conversion)"));
    QVERIFY(box.toolTip().contains(QStringLiteral("rounded once")));
    QVERIFY(!box.isChecked());
    QVERIFY(fixture.Ws().Timing == CkfTiming::PerGap);
    for (const QWidget* other : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != &box && other->isVisibleTo(&window))
            QVERIFY2(!other->geometry().intersects(box.geometry()), qPrintable(other->objectName()));
    const QStringList order = TabOrder(*window.LoadButton());
    QCOMPARE(order.at(order.indexOf(QStringLiteral("ComboBox1")) + 1), QStringLiteral("CheckBox2"));
}

// Through the box and the buttons, as the user does it: off, the CKF is the CLI's by default;
// ticked, the one of --timing exact; and the two differ, at 1920 ticks per quarter.
void TestMainWindowTiming::SavedCkfIsTheClisOfTheSameTiming() {
    const struct {
        bool Ticked;
        const char* Timing;
    } cases[] = {{false, ""}, {true, "exact"}};
    std::vector<Bytes> saved;
    for (const auto& c : cases) {
        GuiFixture fixture;
        MainWindow& window = fixture.Main();
        QVERIFY(fixture.ShowMain());
        const QString style = fixture.Load(OffGridStyle(FineDivision), QStringLiteral("Fine.sty"));
        if (c.Ticked)
            QTest::mouseClick(window.TimingBox(), Qt::LeftButton);
        QCOMPARE(window.TimingBox()->isChecked(), c.Ticked);
        QTest::mouseClick(window.ConvertButton(), Qt::LeftButton);
        const QString path = fixture.PathOf(QStringLiteral("Window.ckf"));
        window.SetFileDialogs(SaveTo(path));
        QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
        const Bytes bytes = ReadBytes(path);
        QVERIFY2(ReadCkf(bytes).Valid(), c.Timing);
        const Bytes cli =
            CliCkf(style, fixture.PathOf(QStringLiteral("Cli.ckf")), QString::fromLatin1(c.Timing));
        QVERIFY2(!cli.empty(), c.Timing);
        QVERIFY2(bytes == cli, c.Timing);
        saved.push_back(bytes);
    }
    QVERIFY(saved[0] != saved[1]);
}

// The choice is the session's: a new load keeps it, and unticking brings the usual timing back.
void TestMainWindowTiming::TimingStaysForTheSession() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    QVERIFY(fixture.ShowMain());
    QTest::mouseClick(window.TimingBox(), Qt::LeftButton);
    QVERIFY(fixture.Ws().Timing == CkfTiming::Exact);
    fixture.Load(OffGridStyle(FineDivision));
    fixture.Load(OffGridStyle(FineDivision), QStringLiteral("Again.sty"));
    QVERIFY(window.TimingBox()->isChecked());
    QVERIFY(fixture.Ws().Timing == CkfTiming::Exact);
    QTest::mouseClick(window.TimingBox(), Qt::LeftButton);
    QVERIFY(fixture.Ws().Timing == CkfTiming::PerGap);
}

// Every placed part erased with the right button: "Save CKF" refuses the CKF of rests with its
// reason and writes nothing.
void TestMainWindowTiming::GridErasedCellByCellIsRefused() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    QVERIFY(fixture.ShowMain());
    fixture.Load(OffGridStyle(FineDivision));
    window.ConvertNow();
    StringGrid& grid = *window.CkfGrid();
    int erased = 0;
    for (int column = 1; column <= CkfSections; ++column)
        for (int row = 1; row <= CkfParts; ++row)
            if (!grid.Cell(column, row).isEmpty()) {
                RightClick(grid, column, row);
                ++erased;
            }
    QVERIFY(erased > 2); // "Convert now!" filled the neighbours too
    fixture.Messages.clear();
    const QString path = fixture.PathOf(QStringLiteral("Rests.ckf"));
    window.SetFileDialogs(SaveTo(path));
    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    QCOMPARE(
        fixture.MessageTexts(),
        QStringList({QStringLiteral("no style part has been placed on any CKF part yet: \"Convert now!\" or "
                                    "a drop on the grid places them")}));
    QVERIFY(!QFile::exists(path));
}

// A part written on D is named in the save's warnings until its cell is erased; the copies of it
// in other sections, which are parts of their own, stay named.
void TestMainWindowTiming::ErasedPartIsNamedInNoWarning() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    QVERIFY(fixture.ShowMain());
    fixture.Load(OffGridStyle(FineDivision, RootD));
    window.ConvertNow();
    const QString path = fixture.PathOf(QStringLiteral("Warned.ckf"));
    window.SetFileDialogs(SaveTo(path));
    const QString erasedPart = QStringLiteral("Main A / BASS: its source Main A(10)");
    const QString copy = QStringLiteral("Main B / BASS: its source Main B(10)");
    const auto names = [](const QStringList& warnings, const QString& part) {
        return warnings.filter(part).size() == 1;
    };
    fixture.Messages.clear();
    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    QVERIFY(names(LoggedLines(fixture), erasedPart));
    QVERIFY(names(LoggedLines(fixture), copy));

    RightClick(*window.CkfGrid(), 3, 2); // "Main A", "BASS"
    fixture.Messages.clear();
    QTest::mouseClick(window.SaveButton(), Qt::LeftButton);
    QVERIFY(QFile::exists(path));
    const QStringList warnings = LoggedLines(fixture);
    QVERIFY2(!names(warnings, erasedPart), qPrintable(warnings.join(QLatin1Char('\n'))));
    QVERIFY(names(warnings, copy));
}

QTEST_MAIN(TestMainWindowTiming)
#include "tst_MainWindowTiming.moc"
