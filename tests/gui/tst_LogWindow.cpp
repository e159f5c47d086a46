// The log window: made hidden, shown beside the main window, hidden and kept when closed.
#include "app/CoreText.h"
#include "demo/DemoStyle.h"
#include "tests/gui/GuiTestSupport.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

// Each test builds its own GuiFixture, so the log window starts hidden and empty and nothing typed
// in one test reaches another. Two tests show the window by itself to check its frame and its
// close. The last one leaves it hidden, drives the main window's conversion, grid press and drop,
// and compares the text box with the lines ConversionLogLines makes from the workspace. Text typed
// or appended by hand is the marker that tells a replaced log from one left alone.
class TestLogWindow : public QObject {
    Q_OBJECT
private slots:
    void MadeHiddenAsTabled();
    void PlacedAndSizedOnScreen();
    void ClosingHidesAndKeepsText();
    void ShowsEachNewLogOnly();
};

void TestLogWindow::MadeHiddenAsTabled() {
    GuiFixture fixture;
    LogWindow& window = fixture.Windows->Log();
    QVERIFY(window.isHidden());
    QVERIFY(window.isWindow());
    QCOMPARE(window.windowTitle(), QStringLiteral("Form2"));
    QCOMPARE(window.LogText()->objectName(), QStringLiteral("Memo1"));
    QCOMPARE(window.LogText()->geometry(), QRect(64, 64, 377, 249));
    QCOMPARE(window.LogText()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(window.LogText()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(window.LogText()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!window.LogText()->isReadOnly());
    QVERIFY(window.LogText()->toPlainText().isEmpty());
    // The policy is a set of flags, so only the Tab bit is tested; StrongFocus, which holds it
    // among others, passes too.
    QVERIFY(window.LogText()->focusPolicy() & Qt::TabFocus);
}

void TestLogWindow::PlacedAndSizedOnScreen() {
    GuiFixture fixture;
    LogWindow& window = fixture.Windows->Log();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The frame includes title bar and borders, and the window system may settle it after the
    // window is exposed, so the comparison is retried.
    QTRY_COMPARE(window.frameGeometry(), QRect(188, 191, 544, 375));
}

void TestLogWindow::ClosingHidesAndKeepsText() {
    GuiFixture fixture;
    LogWindow& window = fixture.Windows->Log();
    // Turns null if the window is deleted, which tells a close that hides from one that destroys.
    QPointer<LogWindow> alive = &window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClicks(window.LogText(), QStringLiteral("typed"));
    QVERIFY(window.close());
    QVERIFY(window.isHidden());
    QVERIFY(!alive.isNull());
    fixture.Main().ShowLogWindow();
    QVERIFY(window.isVisible());
    QCOMPARE(window.LogText()->toPlainText(), QStringLiteral("typed"));
}

// A command that writes the log replaces the text; one that does not leaves what was typed.
void TestLogWindow::ShowsEachNewLogOnly() {
    GuiFixture fixture;
    LogWindow& window = fixture.Windows->Log();
    fixture.Load(DemoStyle());
    fixture.Main().ConvertNow();
    const QString log = Shown(ConversionLogLines(fixture.Ws())).join('\n');
    QCOMPARE(window.LogText()->toPlainText(), log);
    window.LogText()->appendPlainText(QStringLiteral("typed"));
    fixture.Main().PressGridCell(MouseButton::Right, 10, 0);
    QCOMPARE(window.LogText()->toPlainText(), log + QStringLiteral("\ntyped"));
    // A new conversion log: dropping channel 9 of "Intro A" on a cell converts just that part.
    fixture.Ws().SectionLineIndex = 2;
    fixture.Ws().ChannelLineIndex = 9;
    fixture.Main().DropLineOnGrid(DragSource::ChannelList, 1, 1);
    // The new log must differ from the first, or the next comparison would also pass on stale
    // text.
    QVERIFY(Shown(ConversionLogLines(fixture.Ws())).join('\n') != log);
    QCOMPARE(window.LogText()->toPlainText(), Shown(ConversionLogLines(fixture.Ws())).join('\n'));
}

QTEST_MAIN(TestLogWindow)
#include "tst_LogWindow.moc"
