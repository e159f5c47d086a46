// The main window's commands: Load, "Convert now!", "Save CKF", the player's controls, the
// messages of the core and of the platform, the log window, and closing.
#include "app/CoreText.h"
#include "app/ListBox.h"
#include "app/StringGrid.h"
#include "ckf/CkfWriter.h"
#include "demo/DemoStyle.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/RecordingUi.h"
#include "workspace/Texts.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

namespace {

// Answers the file dialogs in place of the user and keeps what they were asked.
struct DialogAnswers {
    QString OpenAnswer;
    QString SaveAnswer;
    QStringList OpenFolders;
    QStringList SavePresets;

    FileDialogs Dialogs() {
        return {[this](QWidget*, const QString& folder) {
                    OpenFolders << folder;
                    return OpenAnswer;
                },
                [this](QWidget*, const QString& preset) {
                    SavePresets << preset;
                    return SaveAnswer;
                }};
    }
};

// Stands in for the player: a play handles window messages until Stop, as the player does while
// it waits, and counts how deep plays run inside each other. Stop and close are the real ones.
class PumpingPlayback : public CorePlayback {
public:
    PumpingPlayback(GuiFixture& fixture)
        : CorePlayback(fixture.Ws(), fixture.Form1().Ui(), fixture.Midi, fixture.Clock), m_ws(fixture.Ws()),
          m_ui(fixture.Form1().Ui()) {}

    void PlayChannel() override {
        ++Plays;
        ++Depth;
        m_ws.StopRequested = false;
        QElapsedTimer elapsed;
        elapsed.start();
        while (!m_ws.StopRequested && !TimedOut) {
            m_ui.ProcessMessages();
            TimedOut = elapsed.hasExpired(MaxPlayMs);
        }
        --Depth;
    }

    static constexpr int MaxPlayMs = 5000;
    int Plays = 0;
    int Depth = 0;
    bool TimedOut = false;

private:
    Workspace& m_ws;
    UiServices& m_ui;
};

void CompareGridWithWorkspace(const StringGrid& grid, const Workspace& ws) {
    for (int c = 0; c <= CkfSections; ++c)
        for (int r = 0; r <= CkfParts; ++r)
            QCOMPARE(grid.Cell(c, r), ShownText(ws.GridCells[c][r]));
}

} // namespace

class TestTForm1Commands : public QObject {
    Q_OBJECT
private slots:
    void LoadButtonAsksForStyleAndLoadsIt();
    void CancelledLoadChangesNothing();
    void ShortcutsOpenTheDialogs();
    void UnreadableStyleShowsErrorBox();
    void CoreMessageReachesMessageBox();
    void ConvertNowFillsGrid();
    void LogWindowShowsLogAfterConversion();
    void SaveWritesCoreImage();
    void SaveButtonProposesStyleName();
    void CancelledSaveWritesNothing();
    void SaveBeforeLoadDoesNothing();
    void UnwritableSaveShowsErrorBox();
    void DoubleClickPlaysSelectedChannel();
    void GridPressesReachPlayer();
    void RightClickErasesCell();
    void RepeatMirrorsWorkspace();
    void StopUnticksRepeat();
    void MessagePumpHandlesPendingEvents();
    void WindowStaysUsableDuringPlay();
    void ClosingEndsRunningPlay();
    void Button5ShowsLogWindowWithoutBlocking();
    void CloseEndsPlayReleasesStreamsAndHidesOthers();
};

void TestTForm1Commands::LoadButtonAsksForStyleAndLoadsIt() {
    GuiFixture fixture;
    DialogAnswers answers;
    fixture.Form1().SetFileDialogs(answers.Dialogs());
    answers.OpenAnswer = fixture.PathOf(QStringLiteral("Demo.sty"));
    QVERIFY(WriteBytes(answers.OpenAnswer, DemoStyle()));
    QTest::mouseClick(fixture.Form1().Button1, Qt::LeftButton);
    QCOMPARE(fixture.Form1().Edit1->text(), answers.OpenAnswer);
    QCOMPARE(fixture.Ws().StyleFileName, answers.OpenAnswer.toStdString());
    QVERIFY(fixture.Form1().ListBox1->count() > 0);
    // The next open starts in the style's folder.
    QTest::mouseClick(fixture.Form1().Button1, Qt::LeftButton);
    QCOMPARE(answers.OpenFolders, QStringList({QString(), QDir(fixture.Folder.path()).absolutePath()}));
}

void TestTForm1Commands::CancelledLoadChangesNothing() {
    GuiFixture fixture;
    DialogAnswers answers;
    fixture.Form1().SetFileDialogs(answers.Dialogs());
    fixture.Load(DemoStyle());
    fixture.Form1().Button6Click();
    const QStringList sections = LinesOf(*fixture.Form1().ListBox1);
    const std::string cell = fixture.Ws().GridCells[3][1];
    QTest::mouseClick(fixture.Form1().Button1, Qt::LeftButton); // answered with a cancel
    QCOMPARE(answers.OpenFolders.size(), 1);
    QCOMPARE(LinesOf(*fixture.Form1().ListBox1), sections);
    QCOMPARE(fixture.Ws().GridCells[3][1], cell);
    QVERIFY(!cell.empty());
}

void TestTForm1Commands::ShortcutsOpenTheDialogs() {
    GuiFixture fixture;
    DialogAnswers answers;
    fixture.Form1().SetFileDialogs(answers.Dialogs());
    QVERIFY(fixture.ShowMain());
    fixture.Form1().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fixture.Form1()));
    answers.OpenAnswer = fixture.PathOf(QStringLiteral("Demo.sty"));
    QVERIFY(WriteBytes(answers.OpenAnswer, DemoStyle()));
    QTest::keyClick(&fixture.Form1(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(answers.OpenFolders.size(), 1);
    QVERIFY(fixture.Form1().ListBox1->count() > 0);
    QTest::keyClick(&fixture.Form1(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(answers.SavePresets.size(), 1);
}

void TestTForm1Commands::UnreadableStyleShowsErrorBox() {
    GuiFixture fixture;
    fixture.Load(DemoStyle());
    const int sectionLines = fixture.Form1().ListBox1->count();
    const QString loadedPath = fixture.Form1().Edit1->text();
    const QString missing = fixture.PathOf(QStringLiteral("Missing.sty"));
    fixture.Form1().LoadStyleFile(missing);
    QCOMPARE(fixture.Messages.size(), std::size_t{1});
    const Message& box = fixture.Messages.front();
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QVERIFY2(box.Text.contains(missing), qPrintable(box.Text));
    QVERIFY2(box.Text.contains(QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(box.Text));
    // Nothing is lost: the style loaded before is still there.
    QCOMPARE(fixture.Form1().ListBox1->count(), sectionLines);
    QCOMPARE(fixture.Form1().Edit1->text(), loadedPath);

    fixture.Messages.clear();
    fixture.Form1().LoadStyleFile(fixture.Folder.path()); // a folder
    QCOMPARE(fixture.Messages.size(), std::size_t{1});
    QVERIFY(fixture.Messages.front().Text.contains(fixture.Folder.path()));
}

void TestTForm1Commands::CoreMessageReachesMessageBox() {
    GuiFixture fixture;
    fixture.Load(StyleWithoutPartTable());
    QCOMPARE(fixture.MessageTexts(), QStringList({QString::fromLatin1(Texts::CasmNotFound)}));
    QCOMPARE(fixture.Messages.front().Icon, QMessageBox::NoIcon);
    QCOMPARE(fixture.Messages.front().Title, QStringLiteral("VORELIN"));
}

void TestTForm1Commands::ConvertNowFillsGrid() {
    GuiFixture fixture;
    fixture.Load(DemoStyle());
    QTest::mouseClick(fixture.Form1().Button6, Qt::LeftButton);
    QVERIFY(fixture.Messages.empty());
    const StringGrid& grid = *fixture.Form1().StringGrid2;
    QCOMPARE(grid.Cell(3, 1), QStringLiteral("Main A(9)"));
    QCOMPARE(grid.Cell(4, 2), QStringLiteral("Main B(10)"));
    CompareGridWithWorkspace(grid, fixture.Ws());
}

void TestTForm1Commands::LogWindowShowsLogAfterConversion() {
    GuiFixture fixture;
    QVERIFY(fixture.Windows->Form2.Memo1->toPlainText().isEmpty());
    fixture.Load(DemoStyle());
    QTest::mouseClick(fixture.Form1().Button6, Qt::LeftButton);
    QVERIFY(!ConversionLogLines(fixture.Ws()).empty());
    QCOMPARE(fixture.Windows->Form2.Memo1->toPlainText(), Shown(ConversionLogLines(fixture.Ws())).join('\n'));
}

void TestTForm1Commands::SaveWritesCoreImage() {
    GuiFixture fixture;
    fixture.Load(DemoStyle());
    fixture.Form1().Button6Click();
    const QString path = fixture.PathOf(QStringLiteral("Out.ckf"));
    fixture.Form1().SaveCkfFile(path);
    QVERIFY(fixture.Messages.empty());
    // The save left no empty pattern and no 0 bar count behind, so the core builds the same again.
    RecordingUi ui;
    const auto image = BuildCkfImage(fixture.Ws(), ui);
    QVERIFY(image.has_value());
    QVERIFY(ReadBytes(path) == *image);
    QCOMPARE(fixture.Ws().PlayLog.size(), std::size_t{2 * 51});
}

void TestTForm1Commands::SaveButtonProposesStyleName() {
    GuiFixture fixture;
    DialogAnswers answers;
    fixture.Form1().SetFileDialogs(answers.Dialogs());
    fixture.Load(DemoStyle(), QStringLiteral("Bossa.Nova.sty"));
    answers.SaveAnswer = fixture.PathOf(QStringLiteral("Chosen")); // used as given, no extension added
    QTest::mouseClick(fixture.Form1().Button4, Qt::LeftButton);
    QCOMPARE(answers.SavePresets, QStringList({fixture.PathOf(QStringLiteral("Bossa.Nova.ckf"))}));
    QVERIFY(ReadBytes(answers.SaveAnswer).size() > 604);
}

void TestTForm1Commands::CancelledSaveWritesNothing() {
    GuiFixture fixture;
    DialogAnswers answers;
    fixture.Form1().SetFileDialogs(answers.Dialogs());
    fixture.Load(DemoStyle());
    QTest::mouseClick(fixture.Form1().Button4, Qt::LeftButton);
    QCOMPARE(answers.SavePresets.size(), 1);
    QCOMPARE(QDir(fixture.Folder.path()).entryList(QDir::Files), QStringList({QStringLiteral("Demo.sty")}));
    // The layout lines were written before the dialog opened.
    QCOMPARE(fixture.Ws().PlayLog.size(), std::size_t{51});
}

void TestTForm1Commands::SaveBeforeLoadDoesNothing() {
    GuiFixture fixture;
    DialogAnswers answers;
    fixture.Form1().SetFileDialogs(answers.Dialogs());
    QTest::mouseClick(fixture.Form1().Button4, Qt::LeftButton);
    QVERIFY(answers.SavePresets.isEmpty());
    QVERIFY(fixture.Messages.empty());
}

void TestTForm1Commands::UnwritableSaveShowsErrorBox() {
    GuiFixture fixture;
    fixture.Load(DemoStyle());
    const QString path = fixture.PathOf(QStringLiteral("No folder/Out.ckf"));
    fixture.Form1().SaveCkfFile(path);
    QCOMPARE(fixture.Messages.size(), std::size_t{1});
    QCOMPARE(fixture.Messages.front().Icon, QMessageBox::Critical);
    QVERIFY2(fixture.Messages.front().Text.contains(path), qPrintable(fixture.Messages.front().Text));
    QVERIFY(!QFile::exists(path));
}

void TestTForm1Commands::DoubleClickPlaysSelectedChannel() {
    GuiFixture fixture;
    RecordingPlayback playback(fixture.Ws());
    fixture.Form1().SetPlayback(playback);
    QVERIFY(fixture.ShowMain());
    fixture.Load(FourSectionStyle());
    ListBox& channels = *fixture.Form1().ListBox2;
    DoubleClickThroughWindow(*channels.viewport(), LineCentre(channels, 10));
    QCOMPARE(playback.Calls.size(), std::size_t{1});
    QCOMPARE(playback.Calls[0].What, PlaybackCall::PlayChannel);
    QCOMPARE(playback.Calls[0].SectionLine, 3);
    QCOMPARE(playback.Calls[0].ChannelLine, 10);
}

void TestTForm1Commands::GridPressesReachPlayer() {
    GuiFixture fixture;
    RecordingPlayback playback(fixture.Ws());
    fixture.Form1().SetPlayback(playback);
    QVERIFY(fixture.ShowMain());
    StringGrid& grid = *fixture.Form1().StringGrid2;
    const struct {
        Qt::MouseButton Button;
        int Column, Row;
        GridButton Expected;
    } presses[] = {{Qt::LeftButton, 3, 2, GridButton::Left},
                   {Qt::LeftButton, 4, 0, GridButton::Left},
                   {Qt::RightButton, 10, 5, GridButton::Right},
                   {Qt::RightButton, 0, 1, GridButton::Right},
                   {Qt::MiddleButton, 1, 1, GridButton::Other}};
    for (const auto& press : presses) {
        playback.Calls.clear();
        ClickThroughWindow(*grid.viewport(), CellCentre(grid, press.Column, press.Row), press.Button);
        QCOMPARE(playback.Calls.size(), std::size_t{1});
        QCOMPARE(playback.Calls[0].What, PlaybackCall::GridMouseDown);
        QCOMPARE(playback.Calls[0].Button, press.Expected);
        QCOMPARE(playback.Calls[0].Column, press.Column);
        QCOMPARE(playback.Calls[0].Row, press.Row);
    }
    // Below the last row, outside every cell.
    playback.Calls.clear();
    ClickThroughWindow(*grid.viewport(), QPoint(5, grid.viewport()->height() - 2));
    QCOMPARE(playback.Calls.size(), std::size_t{1});
    QCOMPARE(playback.Calls[0].Row, -1);
}

void TestTForm1Commands::RightClickErasesCell() {
    GuiFixture fixture;
    QVERIFY(fixture.ShowMain());
    fixture.Load(DemoStyle());
    fixture.Form1().Button6Click();
    StringGrid& grid = *fixture.Form1().StringGrid2;
    QVERIFY(!grid.Cell(3, 2).isEmpty());
    const PartSetting settings = fixture.Ws().PatternSettings[2][1];
    const std::uint8_t bars = fixture.Ws().PatternBars[2];
    ClickThroughWindow(*grid.viewport(), CellCentre(grid, 3, 2), Qt::RightButton);
    QVERIFY(grid.Cell(3, 2).isEmpty());
    QVERIFY(fixture.Ws().GridCells[3][2].empty());
    QCOMPARE(fixture.Ws().PatternStreams[2][1]->Size(), std::size_t{0});
    QVERIFY(fixture.Ws().PatternSettings[2][1] == settings);
    QCOMPARE(fixture.Ws().PatternBars[2], bars);
    // A section name: only its text goes.
    const std::size_t size = fixture.Ws().PatternStreams[3][0]->Size();
    ClickThroughWindow(*grid.viewport(), CellCentre(grid, 4, 0), Qt::RightButton);
    QVERIFY(grid.Cell(4, 0).isEmpty());
    QCOMPARE(fixture.Ws().PatternStreams[3][0]->Size(), size);
    QVERIFY(size > 0);
}

void TestTForm1Commands::RepeatMirrorsWorkspace() {
    GuiFixture fixture;
    QCheckBox& repeat = *fixture.Form1().CheckBox1;
    QTest::mouseClick(&repeat, Qt::LeftButton);
    QVERIFY(repeat.isChecked());
    QVERIFY(fixture.Ws().Repeat);
    // The player's Stop unticks it in the workspace in the middle of a play and says so.
    fixture.Ws().Repeat = false;
    fixture.Form1().Ui().ViewChanged(View::Repeat);
    QVERIFY(!repeat.isChecked());
    QTest::mouseClick(&repeat, Qt::LeftButton);
    QVERIFY(fixture.Ws().Repeat);
}

void TestTForm1Commands::StopUnticksRepeat() {
    GuiFixture fixture;
    QTest::mouseClick(fixture.Form1().CheckBox1, Qt::LeftButton);
    QTest::mouseClick(fixture.Form1().Button3, Qt::LeftButton);
    QVERIFY(!fixture.Form1().CheckBox1->isChecked());
    QVERIFY(!fixture.Ws().Repeat);
    QVERIFY(fixture.Ws().StopRequested);
}

void TestTForm1Commands::MessagePumpHandlesPendingEvents() {
    GuiFixture fixture;
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    fixture.Form1().Ui().ProcessMessages();
    QVERIFY(ran);
}

// Inside a play: a load, and a second play, which Stop ends together with the first.
void TestTForm1Commands::WindowStaysUsableDuringPlay() {
    GuiFixture fixture;
    TForm1& form = fixture.Form1();
    PumpingPlayback playback(fixture);
    form.SetPlayback(playback);
    QVERIFY(fixture.ShowMain());
    fixture.Load(FourSectionStyle());
    const QString demo = fixture.PathOf(QStringLiteral("Demo.sty"));
    QVERIFY(WriteBytes(demo, DemoStyle()));
    int depthAtLoad = 0;
    int depthAtStop = 0;
    QStringList sectionsDuringPlay;
    QTimer::singleShot(0, &form, [&] {
        depthAtLoad = playback.Depth;
        form.LoadStyleFile(demo);
        sectionsDuringPlay = LinesOf(*form.ListBox1);
        QTimer::singleShot(0, &form, [&] {
            depthAtStop = playback.Depth;
            QTest::mouseClick(form.Button3, Qt::LeftButton);
        });
        form.PlayStyleChannel();
    });
    form.PlayStyleChannel();
    QVERIFY(!playback.TimedOut);
    QCOMPARE(playback.Plays, 2);
    QCOMPARE(depthAtLoad, 1);
    QCOMPARE(depthAtStop, 2);
    QCOMPARE(playback.Depth, 0);
    QCOMPARE(sectionsDuringPlay, Shown(fixture.Ws().SectionLines));
    QCOMPARE(form.Edit1->text(), demo);
    QVERIFY(!form.CheckBox1->isChecked());
}

void TestTForm1Commands::ClosingEndsRunningPlay() {
    GuiFixture fixture;
    TForm1& form = fixture.Form1();
    PumpingPlayback playback(fixture);
    form.SetPlayback(playback);
    QVERIFY(fixture.ShowMain());
    fixture.Load(DemoStyle());
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton); // Repeat: the play would never end by itself
    fixture.Windows->Form2.show();
    QTimer::singleShot(0, &form, [&form] { form.close(); });
    form.PlayStyleChannel();
    QVERIFY(!playback.TimedOut);
    QCOMPARE(playback.Depth, 0);
    QVERIFY(!fixture.Ws().Repeat);
    QVERIFY(form.isHidden());
    QVERIFY(fixture.Windows->Form2.isHidden());
    QVERIFY(!fixture.Ws().HasStreams());
}

void TestTForm1Commands::Button5ShowsLogWindowWithoutBlocking() {
    GuiFixture fixture;
    QVERIFY(fixture.ShowMain());
    QVERIFY(fixture.Windows->Form2.isHidden());
    QTest::mouseClick(fixture.Form1().Button5, Qt::LeftButton);
    QVERIFY(fixture.Windows->Form2.isVisible());
    QVERIFY(!fixture.Windows->Form2.isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(fixture.Windows->Form3.isHidden());
}

void TestTForm1Commands::CloseEndsPlayReleasesStreamsAndHidesOthers() {
    GuiFixture fixture;
    QVERIFY(fixture.ShowMain());
    fixture.Load(DemoStyle());
    fixture.Windows->Form2.show();
    fixture.Windows->Form3.show();
    QTest::mouseClick(fixture.Form1().CheckBox1, Qt::LeftButton);
    QPointer<QWidget> logWindow = &fixture.Windows->Form2;
    QVERIFY(fixture.Form1().close());
    QVERIFY(fixture.Ws().StopRequested);
    QVERIFY(!fixture.Ws().Repeat);
    QVERIFY(!fixture.Form1().CheckBox1->isChecked());
    for (const auto& section : fixture.Ws().ChannelStreams)
        for (const auto& slot : section)
            QVERIFY(!slot.has_value());
    QVERIFY(!fixture.Ws().HasStreams());
    QVERIFY(fixture.Windows->Form2.isHidden());
    QVERIFY(fixture.Windows->Form3.isHidden());
    QVERIFY(!logWindow.isNull());
}

QTEST_MAIN(TestTForm1Commands)
#include "tst_MainWindowCommands.moc"
