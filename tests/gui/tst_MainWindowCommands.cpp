// The main window's commands: Load, "Convert now!", "Save CKF", the player's controls, the
// messages of the core and of the platform, the log window, and closing.
#include "ac7/Ac7Reader.h"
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
#include <functional>
#include <utility>
#ifdef Q_OS_WIN
#include "platform/WindowsText.h"
#include <windows.h>
#endif

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

namespace {

// Answers the file dialogs in place of the user and keeps what they were asked.
struct DialogAnswers {
    // Left empty, it answers the dialog with a cancel.
    QString OpenAnswer;
    QString SaveAnswer;
    // Gets one entry for each time the dialog is asked for, so its size also tells how often it
    // opened.
    QStringList OpenFolders;
    QStringList SavePresets;

    // The lambdas hold this object's address and read the answers only when a dialog is asked for.
    // A test may therefore set OpenAnswer or SaveAnswer after SetFileDialogs, but the object must
    // stay alive and in place as long as the dialogs can be called.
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
        : CorePlayback(fixture.Ws(), fixture.Main().Ui(), fixture.Midi, fixture.Clock), m_ws(fixture.Ws()),
          m_ui(fixture.Main().Ui()) {}

    // The loop ends on the shared StopRequested flag, which nothing here sets. It has to come from
    // an event that ProcessMessages handles, such as a click on Stop or the closing of the window.
    // A play started by such an event runs inside this one, and since the flag stays true after
    // the inner loop ends, a single Stop ends both.
    void PlayStyleChannel() override {
        ++Plays;
        ++Depth;
        // Without this a stop left over from an earlier play would end the loop before it handled
        // a single message. A play started inside another clears the flag for both, so a Stop has
        // to come after the innermost play has begun.
        m_ws.StopRequested = false;
        QElapsedTimer elapsed;
        elapsed.start();
        while (!m_ws.StopRequested && !TimedOut) {
            m_ui.ProcessMessages();
            // Shared by nested plays and not reset: once one has run out of time, the plays around
            // it end too, and later ones handle no messages.
            TimedOut = elapsed.hasExpired(MaxPlayMs);
        }
        --Depth;
    }

    // The limit for a play that no Stop reaches. It makes the test fail on TimedOut instead of
    // hanging.
    static constexpr int MaxPlayMs = 5000;
    int Plays = 0;
    // Plays running at this moment: 1 inside a single play, 2 inside a play started from it, and 0
    // again when all have returned.
    int Depth = 0;
    bool TimedOut = false;

private:
    Workspace& m_ws;
    UiServices& m_ui;
};

// Both bounds are inclusive, because column 0 and row 0 belong to the grid beside the sections and
// parts. Cells are addressed column first on both sides. A failed QCOMPARE returns from this
// helper only: the failure is recorded, but the calling test goes on.
void CompareGridWithWorkspace(const StringGrid& grid, const Workspace& ws) {
    for (int c = 0; c <= CkfSections; ++c)
        for (int r = 0; r <= CkfParts; ++r)
            QCOMPARE(grid.Cell(c, r), ShownText(ws.GridCells[c][r]));
}

} // namespace

// Qt Test runs the private slots one after the other. Each builds its own GuiFixture, so no
// workspace, window or message list carries over from one test to the next, and the order of the
// slots doesn't matter.
class TestMainWindowCommands : public QObject {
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
    void SaveRefusesAFileTheCheckerFaults();
    void SaveOffersTheAc7Generations();
    void SaveAndConvertBeforeLoadSayWhy();
    void UnwritableSaveShowsErrorBox();
    void DoubleClickPlaysSelectedChannel();
    void GridPressesReachPlayer();
    void RightClickErasesCell();
    void RepeatMirrorsWorkspace();
    void StopUnticksRepeat();
    void RepeatPlaysAPassWithoutWaitOnce();
    void MessagePumpHandlesPendingEvents();
    void WindowStaysUsableDuringPlay();
    void ClosingEndsRunningPlay();
    void LogButtonShowsLogWindowWithoutBlocking();
    void CloseEndsPlayReleasesStreamsAndHidesOthers();
};

void TestMainWindowCommands::LoadButtonAsksForStyleAndLoadsIt() {
    GuiFixture fixture;
    DialogAnswers answers;
    fixture.Main().SetFileDialogs(answers.Dialogs());
    // Set after the dialogs were handed over, which works because the lambda reads it at the
    // click.
    answers.OpenAnswer = fixture.PathOf(QStringLiteral("Demo.sty"));
    QVERIFY(WriteBytes(answers.OpenAnswer, DemoStyle()));
    QTest::mouseClick(fixture.Main().LoadButton(), Qt::LeftButton);
    QCOMPARE(fixture.Main().StylePathEdit()->text(), answers.OpenAnswer);
    QCOMPARE(fixture.Ws().StyleFileName, answers.OpenAnswer.toStdString());
    QVERIFY(fixture.Main().SectionList()->count() > 0);
    // The next open starts in the style's folder.
    QTest::mouseClick(fixture.Main().LoadButton(), Qt::LeftButton);
    // Two clicks, two entries: nothing was loaded at the first, so its folder is empty, and the
    // second gets the folder of Demo.sty. The fixture's path is made absolute to have the same
    // form as the one the window passes.
    QCOMPARE(answers.OpenFolders, QStringList({QString(), QDir(fixture.Folder.path()).absolutePath()}));
}

// OpenAnswer is never set here, so the click on Load gets an empty path back. A style is loaded
// and converted first, so that there is something a wrongly handled cancel could wipe out.
void TestMainWindowCommands::CancelledLoadChangesNothing() {
    GuiFixture fixture;
    DialogAnswers answers;
    fixture.Main().SetFileDialogs(answers.Dialogs());
    fixture.Load(DemoStyle());
    fixture.Main().ConvertNow();
    const QStringList sections = LinesOf(*fixture.Main().SectionList());
    const std::string cell = fixture.Ws().GridCells[3][1];
    QTest::mouseClick(fixture.Main().LoadButton(), Qt::LeftButton); // answered with a cancel
    QCOMPARE(answers.OpenFolders.size(), 1);
    QCOMPARE(LinesOf(*fixture.Main().SectionList()), sections);
    QCOMPARE(fixture.Ws().GridCells[3][1], cell);
    // Guards the comparison above: two empty cells would be equal as well and prove nothing.
    QVERIFY(!cell.empty());
}

void TestMainWindowCommands::ShortcutsOpenTheDialogs() {
    GuiFixture fixture;
    DialogAnswers answers;
    fixture.Main().SetFileDialogs(answers.Dialogs());
    QVERIFY(fixture.ShowMain());
    fixture.Main().activateWindow();
    // The key presses below go through the window's shortcuts, which Qt matches only while the
    // window is active.
    QVERIFY(QTest::qWaitForWindowActive(&fixture.Main()));
    answers.OpenAnswer = fixture.PathOf(QStringLiteral("Demo.sty"));
    QVERIFY(WriteBytes(answers.OpenAnswer, DemoStyle()));
    QTest::keyClick(&fixture.Main(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(answers.OpenFolders.size(), 1);
    QVERIFY(fixture.Main().SectionList()->count() > 0);
    QTest::keyClick(&fixture.Main(), Qt::Key_S, Qt::ControlModifier);
    // SaveAnswer is empty, so this save is cancelled. What counts is that Ctrl+S got as far as
    // asking for a file name.
    QCOMPARE(answers.SavePresets.size(), 1);
}

void TestMainWindowCommands::UnreadableStyleShowsErrorBox() {
    GuiFixture fixture;
    fixture.Load(DemoStyle());
    // Taken before the failing load, to compare with what the window shows after it.
    const int sectionLines = fixture.Main().SectionList()->count();
    const QString loadedPath = fixture.Main().StylePathEdit()->text();
    const QString missing = fixture.PathOf(QStringLiteral("Missing.sty"));
    fixture.Main().LoadStyleFile(missing);
    QCOMPARE(fixture.Messages.size(), std::size_t{1});
    const Message& box = fixture.Messages.front();
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QVERIFY2(box.Text.contains(missing), qPrintable(box.Text));
    // The system's own words for a missing file.
#ifdef Q_OS_WIN
    const QString reason = QString::fromStdString(vorelin::windows::ErrorText(ERROR_FILE_NOT_FOUND));
#else
    // strerror gives its text in the encoding of the locale, hence the conversion from local 8-bit
    // and not from UTF-8.
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOENT));
#endif
    QVERIFY2(box.Text.contains(reason), qPrintable(box.Text));
    // Nothing is lost: the style loaded before is still there.
    QCOMPARE(fixture.Main().SectionList()->count(), sectionLines);
    QCOMPARE(fixture.Main().StylePathEdit()->text(), loadedPath);

    // Emptied so that the count below covers the second failure alone.
    fixture.Messages.clear();
    // This path exists, unlike the one above, but can't be read as a style. It has to end in one
    // message that names it too.
    fixture.Main().LoadStyleFile(fixture.Folder.path()); // a folder
    QCOMPARE(fixture.Messages.size(), std::size_t{1});
    QVERIFY(fixture.Messages.front().Text.contains(fixture.Folder.path()));
}

void TestMainWindowCommands::CoreMessageReachesMessageBox() {
    GuiFixture fixture;
    // This load reaches the core, unlike that of a missing file: the one message expected is the
    // core's own text, shown as a warning and not as a critical error.
    fixture.Load(StyleWithoutPartTable());
    QCOMPARE(fixture.MessageTexts(), QStringList({QString::fromLatin1(Texts::CasmNotFound)}));
    QCOMPARE(fixture.Messages.front().Icon, QMessageBox::Warning);
    QCOMPARE(fixture.Messages.front().Title, QStringLiteral("VORELIN"));
    QCOMPARE(fixture.Messages.front().Detail, QStringLiteral("Demo.sty")); // the file it is about
}

void TestMainWindowCommands::ConvertNowFillsGrid() {
    GuiFixture fixture;
    fixture.Load(DemoStyle());
    QTest::mouseClick(fixture.Main().ConvertButton(), Qt::LeftButton);
    QVERIFY(fixture.Messages.empty());
    const StringGrid& grid = *fixture.Main().CkfGrid();
    // Cell takes the column first: this is column 3, row 1, the same cell as GridCells[3][1] in
    // the workspace. The two fixed texts pin down the conversion itself, while the comparison
    // below only shows that grid and workspace agree.
    QCOMPARE(grid.Cell(3, 1), QStringLiteral("Main A(9)"));
    QCOMPARE(grid.Cell(4, 2), QStringLiteral("Main B(10)"));
    CompareGridWithWorkspace(grid, fixture.Ws());
}

void TestMainWindowCommands::LogWindowShowsLogAfterConversion() {
    GuiFixture fixture;
    QVERIFY(fixture.Windows->Log().LogText()->toPlainText().isEmpty());
    fixture.Load(DemoStyle());
    QTest::mouseClick(fixture.Main().ConvertButton(), Qt::LeftButton);
    // Without this the next comparison would also pass with an empty log and an empty window.
    QVERIFY(!ConversionLogLines(fixture.Ws()).empty());
    QCOMPARE(fixture.Windows->Log().LogText()->toPlainText(),
             Shown(ConversionLogLines(fixture.Ws())).join('\n'));
}

void TestMainWindowCommands::SaveWritesCoreImage() {
    GuiFixture fixture;
    fixture.Load(DemoStyle());
    fixture.Main().ConvertNow();
    const QString path = fixture.PathOf(QStringLiteral("Out.ckf"));
    fixture.Main().SaveCkfFile(path);
    QVERIFY(fixture.Messages.empty());
    // The save left no empty pattern and no 0 bar count behind, so the core builds the same again.
    RecordingUi ui;
    // Built with a separate RecordingUi, so messages of this second build don't go to the
    // fixture's window. It has to follow the save, because it works on the workspace as the save
    // left it.
    const auto image = BuildCkfImage(fixture.Ws(), ui);
    QVERIFY(image.has_value());
    QVERIFY(ReadBytes(path) == *image);
    // 51 lines from the save and 51 from the build just above, 102 in all. A cancelled save alone
    // leaves 51.
    QCOMPARE(fixture.Ws().PlayLog.size(), std::size_t{2 * 51});
}

void TestMainWindowCommands::SaveButtonProposesStyleName() {
    GuiFixture fixture;
    DialogAnswers answers;
    fixture.Main().SetFileDialogs(answers.Dialogs());
    fixture.Load(DemoStyle(), QStringLiteral("Bossa.Nova.sty"));
    fixture.Main().ConvertNow();
    QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
    // Only the last extension is replaced: "Bossa.Nova.sty" gives "Bossa.Nova.ckf" and not
    // "Bossa.ckf". SaveAnswer is still empty at this click, so nothing is written yet.
    QCOMPARE(answers.SavePresets, QStringList({fixture.PathOf(QStringLiteral("Bossa.Nova.ckf"))}));
    // A name typed without the extension of a format gets ".ckf", which the open dialog's filter
    // shows; one with it is used as given.
    const struct {
        const char* Typed;
        // In "My.Style" the part after the dot is no format's extension, so it stays in the name
        // and ".ckf" follows it. "Chosen.CKF" keeps its capitals, so the extension is recognised
        // whatever its case.
        const char* Written;
    } names[] = {{"Chosen", "Chosen.ckf"}, {"Chosen.CKF", "Chosen.CKF"}, {"My.Style", "My.Style.ckf"}};
    for (const auto& name : names) {
        answers.SaveAnswer = fixture.PathOf(QString::fromLatin1(name.Typed));
        QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
        QVERIFY2(ReadBytes(fixture.PathOf(QString::fromLatin1(name.Written))).size() > 604, name.Written);
    }
    // The extension has to be added before the file is written: no file may be left under the name
    // as it was typed.
    QVERIFY(!QFile::exists(fixture.PathOf(QStringLiteral("Chosen"))));
    QVERIFY(!QFile::exists(fixture.PathOf(QStringLiteral("My.Style"))));
}

// The save dialog's AC7 types write a checked AC7 file of their generation, ".ac7" added to a name
// typed without an extension; the CKF type still writes the CKF.
void TestMainWindowCommands::SaveOffersTheAc7Generations() {
    GuiFixture fixture;
    QString answer;
    // Captured by reference together with the answer, so each round of the loop below can change
    // what the dialog returns without setting the dialogs again.
    int type = SaveAsCkf;
    // Here the third dialog is given, which returns the chosen file type along with the path. The
    // other two stay null, since the style is loaded through the fixture and not through the Load
    // button.
    fixture.Main().SetFileDialogs({nullptr, nullptr, [&](QWidget*, const QString&) {
                                       return std::pair{answer, type};
                                   }});
    fixture.Load(DemoStyle());
    fixture.Main().ConvertNow();
    const struct {
        int Type;
        const char* Typed;
        const char* Written;
        // The element count the file must report when read back. 0 marks the CKF row, which is not
        // read as AC7.
        int Elements;
    } saves[] = {{SaveAsAc7Twelve, "Twelve", "Twelve.ac7", 12},
                 {SaveAsAc7Six, "Six.AC7", "Six.AC7", 6},
                 {SaveAsCkf, "Plain", "Plain.ckf", 0}};
    for (const auto& save : saves) {
        answer = fixture.PathOf(QString::fromLatin1(save.Typed));
        type = save.Type;
        QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
        const std::vector<std::uint8_t> bytes = ReadBytes(fixture.PathOf(QString::fromLatin1(save.Written)));
        QVERIFY2(!bytes.empty(), save.Written);
        if (save.Elements == 0)
            continue;
        // The file is read back from disk, so the check covers the bytes really written. The
        // element count then tells the generations apart: a twelve-element file under the
        // six-element type would be valid and still fail here.
        const Ac7Report report = ReadAc7(bytes);
        QVERIFY2(report.Valid(), save.Written);
        QCOMPARE(report.ElementCount, save.Elements);
    }
}

void TestMainWindowCommands::CancelledSaveWritesNothing() {
    GuiFixture fixture;
    DialogAnswers answers;
    fixture.Main().SetFileDialogs(answers.Dialogs());
    fixture.Load(DemoStyle());
    // The style is loaded but not converted, and the save still gets as far as the dialog. The
    // empty SaveAnswer then cancels it.
    QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
    QCOMPARE(answers.SavePresets.size(), 1);
    QCOMPARE(QDir(fixture.Folder.path()).entryList(QDir::Files), QStringList({QStringLiteral("Demo.sty")}));
    // The layout lines were written before the dialog opened.
    QCOMPARE(fixture.Ws().PlayLog.size(), std::size_t{51});
}

// A CKF file the checker faults is never written: "Save CKF" says why before any dialog opens,
// and a save to a path says the same and leaves nothing there.
void TestMainWindowCommands::SaveRefusesAFileTheCheckerFaults() {
    GuiFixture fixture;
    DialogAnswers answers;
    fixture.Main().SetFileDialogs(answers.Dialogs());
    fixture.Load(DemoStyle());
    fixture.Main().ConvertNow();
    // Changed after the conversion, so the load and the conversion both run on good values and
    // only the save meets the fault. The message quotes it as 0/4.
    fixture.Ws().TimeSigNum = 0; // a bar without beats
    // A usable answer is ready on purpose: if the dialog did open, Out.ckf would be written and
    // the list of files at the end would show it.
    answers.SaveAnswer = fixture.PathOf(QStringLiteral("Out.ckf"));
    QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
    QVERIFY(answers.SavePresets.isEmpty());
    fixture.Main().SaveCkfFile(fixture.PathOf(QStringLiteral("Direct.ckf")));
    // One message from the button and one from the direct save, both with the same text. The loop
    // below checks each of them.
    QCOMPARE(fixture.Messages.size(), std::size_t{2});
    for (const auto& message : fixture.Messages) {
        QVERIFY2(message.Text.startsWith(QStringLiteral("the CKF file it gives has 1 problem\r\n")) &&
                     message.Text.contains(QStringLiteral("gives 0/4, a bar without beats")),
                 qPrintable(message.Text));
    }
    QCOMPARE(QDir(fixture.Folder.path()).entryList(QDir::Files), QStringList({QStringLiteral("Demo.sty")}));
}

// Before any style is loaded "Save CKF" and "Convert now!" have nothing to work on, and say so.
void TestMainWindowCommands::SaveAndConvertBeforeLoadSayWhy() {
    GuiFixture fixture;
    DialogAnswers answers;
    fixture.Main().SetFileDialogs(answers.Dialogs());
    QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
    QVERIFY(answers.SavePresets.isEmpty());
    QTest::mouseClick(fixture.Main().ConvertButton(), Qt::LeftButton);
    QCOMPARE(fixture.MessageTexts(),
             QStringList({QStringLiteral("There is nothing to save yet: load a style first."),
                          QStringLiteral("There is nothing to convert yet: load a style first.")}));
    QCOMPARE(fixture.Messages.front().Icon, QMessageBox::Information);
    // Convert must stop before it starts: it leaves no log lines and creates no streams.
    QVERIFY(fixture.Ws().ConversionLog.Lines.empty());
    QVERIFY(!fixture.Ws().HasStreams());
}

void TestMainWindowCommands::UnwritableSaveShowsErrorBox() {
    GuiFixture fixture;
    fixture.Load(DemoStyle());
    fixture.Main().ConvertNow();
    // The folder "No folder" is never created, so the file can't be opened for writing on any
    // platform.
    const QString path = fixture.PathOf(QStringLiteral("No folder/Out.ckf"));
    fixture.Main().SaveCkfFile(path);
    QCOMPARE(fixture.Messages.size(), std::size_t{1});
    QCOMPARE(fixture.Messages.front().Icon, QMessageBox::Critical);
    QVERIFY2(fixture.Messages.front().Text.contains(path), qPrintable(fixture.Messages.front().Text));
    QVERIFY(!QFile::exists(path));
}

void TestMainWindowCommands::DoubleClickPlaysSelectedChannel() {
    GuiFixture fixture;
    // Replaces the real player, so the double click is only recorded, together with the selection
    // at that moment.
    RecordingPlayback playback(fixture.Ws());
    fixture.Main().SetPlayback(playback);
    QVERIFY(fixture.ShowMain());
    fixture.Load(FourSectionStyle());
    ListBox& channels = *fixture.Main().ChannelList();
    // The lists are addressed by line index from 0, so the line clicked here is the one expected
    // as ChannelLine 10. The click goes through the shown window, which is why ShowMain comes
    // first.
    DoubleClickThroughWindow(*channels.viewport(), LineCentre(channels, 10));
    QCOMPARE(playback.Calls.size(), std::size_t{1});
    QCOMPARE(playback.Calls[0].What, PlaybackCall::PlayStyleChannel);
    // No section is clicked in this test, so 3 is the line that the load itself leaves selected.
    QCOMPARE(playback.Calls[0].SectionLine, 3);
    QCOMPARE(playback.Calls[0].ChannelLine, 10);
}

// No style is loaded, so the presses are passed on for empty cells as well, including those of
// column 0 and row 0. What a press means is left to the player.
void TestMainWindowCommands::GridPressesReachPlayer() {
    GuiFixture fixture;
    RecordingPlayback playback(fixture.Ws());
    fixture.Main().SetPlayback(playback);
    QVERIFY(fixture.ShowMain());
    StringGrid& grid = *fixture.Main().CkfGrid();
    const struct {
        Qt::MouseButton Button;
        int Column, Row;
        MouseButton Expected;
    } presses[] = {{Qt::LeftButton, 3, 2, MouseButton::Left},
                   {Qt::LeftButton, 4, 0, MouseButton::Left},
                   {Qt::RightButton, 10, 5, MouseButton::Right},
                   {Qt::RightButton, 0, 1, MouseButton::Right},
                   {Qt::MiddleButton, 1, 1, MouseButton::Other}};
    for (const auto& press : presses) {
        // Cleared for each press, so that a size of 1 means exactly one call per click, neither
        // none nor two.
        playback.Calls.clear();
        ClickThroughWindow(*grid.viewport(), CellCentre(grid, press.Column, press.Row), press.Button);
        QCOMPARE(playback.Calls.size(), std::size_t{1});
        QCOMPARE(playback.Calls[0].What, PlaybackCall::PressGridCell);
        QCOMPARE(playback.Calls[0].Button, press.Expected);
        QCOMPARE(playback.Calls[0].Column, press.Column);
        QCOMPARE(playback.Calls[0].Row, press.Row);
    }
    // The cells fill the grid: its bottom right corner is in the last cell.
    playback.Calls.clear();
    const QSize viewport = grid.viewport()->size();
    // Two pixels inside the corner. If the columns or rows left a gap at the edge, this click
    // would hit no cell and record no call.
    ClickThroughWindow(*grid.viewport(), QPoint(viewport.width() - 2, viewport.height() - 2));
    QCOMPARE(playback.Calls.size(), std::size_t{1});
    QCOMPARE(playback.Calls[0].Column, 10);
    QCOMPARE(playback.Calls[0].Row, 5);
}

// No SetPlayback here, so the click goes to the fixture's own player and really changes the
// workspace.
void TestMainWindowCommands::RightClickErasesCell() {
    GuiFixture fixture;
    QVERIFY(fixture.ShowMain());
    fixture.Load(DemoStyle());
    fixture.Main().ConvertNow();
    StringGrid& grid = *fixture.Main().CkfGrid();
    QVERIFY(!grid.Cell(3, 2).isEmpty());
    // Grid column 3, row 2 is pattern 2, part 1: both indices are one lower, because column 0 and
    // row 0 of the grid hold no pattern parts.
    const PartSetting settings = fixture.Ws().PatternSettings[2][1];
    const std::uint8_t bars = fixture.Ws().PatternBars[2];
    ClickThroughWindow(*grid.viewport(), CellCentre(grid, 3, 2), Qt::RightButton);
    QVERIFY(grid.Cell(3, 2).isEmpty());
    QVERIFY(fixture.Ws().GridCells[3][2].empty());
    // The stream object stays in its slot and is only emptied. The part's settings and the
    // pattern's bar count are kept as they were.
    QCOMPARE(fixture.Ws().PatternStreams[2][1]->Size(), std::size_t{0});
    QVERIFY(fixture.Ws().PatternSettings[2][1] == settings);
    QCOMPARE(fixture.Ws().PatternBars[2], bars);
    // A section name: only its text goes.
    const std::size_t size = fixture.Ws().PatternStreams[3][0]->Size();
    ClickThroughWindow(*grid.viewport(), CellCentre(grid, 4, 0), Qt::RightButton);
    QVERIFY(grid.Cell(4, 0).isEmpty());
    QCOMPARE(fixture.Ws().PatternStreams[3][0]->Size(), size);
    // A stream that was empty all along would have kept its size too, so the size has to be above
    // 0 for the check to mean anything.
    QVERIFY(size > 0);
}

void TestMainWindowCommands::RepeatMirrorsWorkspace() {
    GuiFixture fixture;
    QCheckBox& repeat = *fixture.Main().RepeatBox();
    QTest::mouseClick(&repeat, Qt::LeftButton);
    QVERIFY(repeat.isChecked());
    QVERIFY(fixture.Ws().Repeat);
    // The player's Stop unticks it in the workspace in the middle of a play and says so.
    fixture.Ws().Repeat = false;
    fixture.Main().Ui().ViewChanged(View::Repeat);
    QVERIFY(!repeat.isChecked());
    // A click toggles the box, so this gives true only if the box had really been unticked before.
    // It shows that the two can't drift apart.
    QTest::mouseClick(&repeat, Qt::LeftButton);
    QVERIFY(fixture.Ws().Repeat);
}

void TestMainWindowCommands::StopUnticksRepeat() {
    GuiFixture fixture;
    QTest::mouseClick(fixture.Main().RepeatBox(), Qt::LeftButton);
    QTest::mouseClick(fixture.Main().StopButton(), Qt::LeftButton);
    QVERIFY(!fixture.Main().RepeatBox()->isChecked());
    QVERIFY(!fixture.Ws().Repeat);
    // The request is set even though no play is running. A player that didn't clear it at its
    // start would stop at once.
    QVERIFY(fixture.Ws().StopRequested);
}

// An empty grid cell and a channel with a part-table entry but no notes play only their setup
// block. With Repeat ticked they play it once; a Stop a second later ends a flood if there is one.
void TestMainWindowCommands::RepeatPlaysAPassWithoutWaitOnce() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    fixture.Load(FourSectionStyle()); // "Intro A" has notes on channel 9 only
    // Nothing has been converted, so cell 1, 1 is empty and the press has only the setup block to
    // play.
    const std::function<void()> plays[] = {[&] { window.PressGridCell(MouseButton::Left, 1, 1); },
                                           [&] {
                                               // The selection is set in the workspace and not by
                                               // clicks on the lists, since the play takes its
                                               // section and channel from there.
                                               fixture.Ws().SectionLineIndex = 0;
                                               fixture.Ws().ChannelLineIndex =
                                                   10; // "Track: 10 EMPTY", named "Bass" in the part table
                                               window.PlayStyleChannel();
                                           }};
    for (const auto& play : plays) {
        fixture.Ws().PlayLog.clear();
        fixture.Midi.Sent.clear();
        QTest::mouseClick(window.RepeatBox(), Qt::LeftButton);
        QVERIFY(fixture.Ws().Repeat);
        // Works only while the play handles messages, because the timer fires from the event loop.
        // Its click on Stop also unticks Repeat, so the check that Repeat is still ticked fails if
        // the guard had to step in.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, window.StopButton(), &QPushButton::click);
        guard.start(1000);
        play();
        guard.stop();
        // Exactly one entry means one pass: a second round of the repeat would log "0 notes"
        // again.
        QCOMPARE(fixture.Ws().PlayLog, std::vector<std::string>{"0 notes"});
        QVERIFY(!fixture.Midi.Sent.empty());
        QVERIFY(fixture.Midi.Sent.size() <= 5); // one setup block: program and four controllers
        QVERIFY(window.RepeatBox()->isChecked());
        // The click at the top of the loop toggles, so the box has to be unticked again for the
        // next round to tick it.
        QTest::mouseClick(window.RepeatBox(), Qt::LeftButton);
    }
}

void TestMainWindowCommands::MessagePumpHandlesPendingEvents() {
    GuiFixture fixture;
    bool ran = false;
    // A timer of 0 ms doesn't run its function here but on the next handling of events. The flag
    // can therefore only be set by the ProcessMessages call below.
    QTimer::singleShot(0, [&ran] { ran = true; });
    fixture.Main().Ui().ProcessMessages();
    QVERIFY(ran);
}

// Inside a play: a load, and a second play, which Stop ends together with the first.
void TestMainWindowCommands::WindowStaysUsableDuringPlay() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    PumpingPlayback playback(fixture);
    window.SetPlayback(playback);
    QVERIFY(fixture.ShowMain());
    fixture.Load(FourSectionStyle());
    const QString demo = fixture.PathOf(QStringLiteral("Demo.sty"));
    QVERIFY(WriteBytes(demo, DemoStyle()));
    int depthAtLoad = 0;
    int depthAtStop = 0;
    QStringList sectionsDuringPlay;
    // Only queued here and run by the message loop of the play started below. There Depth is 1,
    // the load takes place inside the running play, and then the second play starts, which brings
    // Depth to 2.
    QTimer::singleShot(0, &window, [&] {
        depthAtLoad = playback.Depth;
        window.LoadStyleFile(demo);
        sectionsDuringPlay = LinesOf(*window.SectionList());
        // Has to be queued before the second play, since that call doesn't return until a Stop
        // arrives. The inner message loop runs it, and its one click ends both plays.
        QTimer::singleShot(0, &window, [&] {
            depthAtStop = playback.Depth;
            QTest::mouseClick(window.StopButton(), Qt::LeftButton);
        });
        window.PlayStyleChannel();
    });
    window.PlayStyleChannel();
    QVERIFY(!playback.TimedOut);
    QCOMPARE(playback.Plays, 2);
    QCOMPARE(depthAtLoad, 1);
    QCOMPARE(depthAtStop, 2);
    QCOMPARE(playback.Depth, 0);
    // Taken while the first play was still running, so the list must have been refilled at the
    // load itself and not only after the play.
    QCOMPARE(sectionsDuringPlay, Shown(fixture.Ws().SectionLines));
    QCOMPARE(window.StylePathEdit()->text(), demo);
    QVERIFY(!window.RepeatBox()->isChecked());
}

void TestMainWindowCommands::ClosingEndsRunningPlay() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    PumpingPlayback playback(fixture);
    window.SetPlayback(playback);
    QVERIFY(fixture.ShowMain());
    fixture.Load(DemoStyle());
    QTest::mouseClick(window.RepeatBox(), Qt::LeftButton); // Repeat: the play would never end by itself
    // Shown first, so that finding it hidden at the end is the work of the close.
    fixture.Windows->Log().show();
    // The close arrives from inside the play. It has to end the play and untick Repeat, and the
    // window object must outlive it, because PlayStyleChannel still returns through it.
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    window.PlayStyleChannel();
    QVERIFY(!playback.TimedOut);
    QCOMPARE(playback.Depth, 0);
    QVERIFY(!fixture.Ws().Repeat);
    QVERIFY(window.isHidden());
    QVERIFY(fixture.Windows->Log().isHidden());
    QVERIFY(!fixture.Ws().HasStreams());
}

void TestMainWindowCommands::LogButtonShowsLogWindowWithoutBlocking() {
    GuiFixture fixture;
    QVERIFY(fixture.ShowMain());
    QVERIFY(fixture.Windows->Log().isHidden());
    QTest::mouseClick(fixture.Main().LogButton(), Qt::LeftButton);
    QVERIFY(fixture.Windows->Log().isVisible());
    QVERIFY(!fixture.Windows->Log().isModal());
    // A dialog run modally would also have held up the click above until it was closed.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(fixture.Windows->Editor().isHidden());
}

void TestMainWindowCommands::CloseEndsPlayReleasesStreamsAndHidesOthers() {
    GuiFixture fixture;
    QVERIFY(fixture.ShowMain());
    fixture.Load(DemoStyle());
    fixture.Windows->Log().show();
    fixture.Windows->Editor().show();
    QTest::mouseClick(fixture.Main().RepeatBox(), Qt::LeftButton);
    // A QPointer turns null when its widget is deleted. The last check uses this to show that
    // closing the main window hides the log window but doesn't destroy it.
    QPointer<QWidget> logWindow = &fixture.Windows->Log();
    QVERIFY(fixture.Main().close());
    // No play runs in this test: closing requests the stop regardless.
    QVERIFY(fixture.Ws().StopRequested);
    QVERIFY(!fixture.Ws().Repeat);
    QVERIFY(!fixture.Main().RepeatBox()->isChecked());
    for (const auto& section : fixture.Ws().ChannelStreams)
        for (const auto& slot : section)
            QVERIFY(!slot.has_value());
    QVERIFY(!fixture.Ws().HasStreams());
    QVERIFY(fixture.Windows->Log().isHidden());
    QVERIFY(fixture.Windows->Editor().isHidden());
    QVERIFY(!logWindow.isNull());
}

// Supplies main with the application object that the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestMainWindowCommands)
#include "tst_MainWindowCommands.moc"
