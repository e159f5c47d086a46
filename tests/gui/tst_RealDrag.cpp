// One drag from a list onto the CKF grid through a real X server, where the drag runs its own
// event loop and the drop travels the drag and drop protocol. Skipped without an X server
// (DISPLAY unset); scripts/ci/test-gui-x.sh runs it under Xvfb.
#include "app/ListBox.h"
#include "app/StringGrid.h"
#include "tests/gui/GuiTestSupport.h"

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace vorelin;
using namespace vorelin::testing;

class TestRealDrag : public QObject {
    Q_OBJECT
private slots:
    void SectionLineDraggedOntoGrid();
};

void TestRealDrag::SectionLineDraggedOntoGrid() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run with DISPLAY set, as scripts/ci/test-gui-x.sh does");
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    QVERIFY(fixture.ShowMain());
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    fixture.Load(FourSectionStyle());
    QWindow* handle = window.windowHandle();
    const QPoint from =
        window.SectionList()->viewport()->mapTo(&window, LineCentre(*window.SectionList(), 1)); // "Main A"
    const QPoint to = window.CkfGrid()->viewport()->mapTo(&window, CellCentre(*window.CkfGrid(), 3, 2));
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + QPoint(1, 1)); // the list gets ready to drag
    // The move below starts the drag, which runs its own event loop until the button is
    // released: the rest of the gesture comes from inside it.
    constexpr int Step = 50;
    bool releasedInsideDrag = false;
    QTimer::singleShot(Step, handle, [handle, to, &releasedInsideDrag] {
        QTest::mouseMove(handle, to - QPoint(20, 0));
        QTimer::singleShot(Step, handle, [handle, to, &releasedInsideDrag] {
            QTest::mouseMove(handle, to);
            QTimer::singleShot(Step, handle, [handle, to, &releasedInsideDrag] {
                releasedInsideDrag = QThread::currentThread()->loopLevel() > 0; // no other loop runs
                QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
            });
        });
    });
    QTest::mouseMove(handle, from + QPoint(0, 3 * QApplication::startDragDistance()));
    QTRY_COMPARE(window.CkfGrid()->Cell(3, 2), QStringLiteral("Main A(10)"));
    QVERIFY(releasedInsideDrag);
    QCOMPARE(fixture.Ws().GridCells[3][2], std::string("Main A(10)"));
    QCOMPARE(window.SectionList()->count(), 4); // copied, not moved out of the list
}

int main(int argc, char* argv[]) {
    // Without an X server the test still starts, to report itself skipped.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestRealDrag test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_RealDrag.moc"
