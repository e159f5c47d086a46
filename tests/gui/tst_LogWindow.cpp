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

class TestTForm2 : public QObject {
    Q_OBJECT
private slots:
    void MadeHiddenAsTabled();
    void PlacedAndSizedOnScreen();
    void ClosingHidesAndKeepsText();
    void ShowsEachNewLogOnly();
};

void TestTForm2::MadeHiddenAsTabled() {
    GuiFixture fixture;
    TForm2& form = fixture.Windows->Form2;
    QVERIFY(form.isHidden());
    QVERIFY(form.isWindow());
    QCOMPARE(form.windowTitle(), QStringLiteral("Form2"));
    QCOMPARE(form.Memo1->objectName(), QStringLiteral("Memo1"));
    QCOMPARE(form.Memo1->geometry(), QRect(64, 64, 377, 249));
    QCOMPARE(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(form.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    QVERIFY(!form.Memo1->isReadOnly());
    QVERIFY(form.Memo1->toPlainText().isEmpty());
    QVERIFY(form.Memo1->focusPolicy() & Qt::TabFocus);
}

void TestTForm2::PlacedAndSizedOnScreen() {
    GuiFixture fixture;
    TForm2& form = fixture.Windows->Form2;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.frameGeometry(), QRect(188, 191, 544, 375));
}

void TestTForm2::ClosingHidesAndKeepsText() {
    GuiFixture fixture;
    TForm2& form = fixture.Windows->Form2;
    QPointer<TForm2> alive = &form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(form.Memo1, QStringLiteral("typed"));
    QVERIFY(form.close());
    QVERIFY(form.isHidden());
    QVERIFY(!alive.isNull());
    fixture.Form1().Button5Click();
    QVERIFY(form.isVisible());
    QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("typed"));
}

// A command that writes the log replaces the text; one that does not leaves what was typed.
void TestTForm2::ShowsEachNewLogOnly() {
    GuiFixture fixture;
    TForm2& form = fixture.Windows->Form2;
    fixture.Load(DemoStyle());
    fixture.Form1().Button6Click();
    const QString log = Shown(ConversionLogLines(fixture.Ws())).join('\n');
    QCOMPARE(form.Memo1->toPlainText(), log);
    form.Memo1->appendPlainText(QStringLiteral("typed"));
    fixture.Form1().PressGridCell(Qt::RightButton, 10, 0);
    QCOMPARE(form.Memo1->toPlainText(), log + QStringLiteral("\ntyped"));
    // A new conversion log: dropping channel 9 of "Intro A" on a cell converts just that part.
    fixture.Ws().SectionLineIndex = 2;
    fixture.Ws().ChannelLineIndex = 9;
    fixture.Form1().StringGrid2DragDrop(DragSource::ChannelList, 1, 1);
    QVERIFY(Shown(ConversionLogLines(fixture.Ws())).join('\n') != log);
    QCOMPARE(form.Memo1->toPlainText(), Shown(ConversionLogLines(fixture.Ws())).join('\n'));
}

QTEST_MAIN(TestTForm2)
#include "tst_LogWindow.moc"
