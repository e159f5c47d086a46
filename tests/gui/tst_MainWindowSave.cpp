// "Save CKF" as the user meets it: the typed name and the chosen type decide what is written, a
// CKF of rests only is refused with the CLI's reason, and a save's warnings are shown.
#include "ac7/Ac7Reader.h"
#include "app/CoreText.h"
#include "app/LogWindow.h"
#include "app/SaveDialog.h"
#include "ckf/CkfReader.h"
#include "convert/Ac7Conversion.h"
#include "convert/KeyboardReadiness.h"
#include "demo/DemoStyle.h"
#include "tests/gui/GuiTestSupport.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

namespace {

// Answers the save dialog with a typed name and a chosen type, and the question before a save
// replaces a file the dialog did not name; keeps what was asked.
struct SaveAnswers {
    QString Typed;
    int Type = SaveAsCkf;
    bool Replace = false;
    QStringList Presets;
    QStringList ReplaceQuestions;

    FileDialogs Dialogs() {
        return {nullptr, nullptr,
                [this](QWidget*, const QString& preset) {
                    Presets << preset;
                    return std::pair{Typed, Type};
                },
                [this](QWidget*, const QString& path) {
                    ReplaceQuestions << path;
                    return Replace;
                }};
    }
};

// Sections named like CKF sections, with a part table, and not one note.
Bytes StyleWithoutNotes() {
    return StyleBuilder(480)
        .TimeSignature(0, 4, 2)
        .Marker(0, "Main A")
        .Marker(1920, "Main B")
        .Event(1920, {0xB0, 0x40, 0x00})
        .Group("Main A,Main B", {Ctab(9, "Drums", 9), Ctab(10, "Bass", 10)})
        .EndOfTrack()
        .Build();
}

QStringList FilesIn(const QTemporaryDir& folder) {
    return QDir(folder.path()).entryList(QDir::Files, QDir::Name);
}

std::vector<std::string> ReadinessTexts(const Workspace& ws) {
    std::vector<std::string> texts;
    for (const ReadinessWarning& warning : KeyboardReadiness(ws))
        texts.push_back(warning.Text);
    return texts;
}

// The error line vorelin-cli convert prints for the style.
QString CliError(const QString& style, const QString& output) {
    QProcess cli;
    cli.start(QString::fromUtf8(VORELIN_CLI_PATH),
              {QStringLiteral("convert"), QStringLiteral("-o"), output, style});
    if (!cli.waitForFinished(30000))
        return {};
    for (const QString& line : QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("error: ")))
            return line;
    return {};
}

} // namespace

class TestMainWindowSave : public QObject {
    Q_OBJECT
private slots:
    void TypedNameAndChosenTypeMakeTheTarget();
    void TypedExtensionDecidesTheBytes();
    void AddedExtensionAsksBeforeReplacing();
    void RestsOnlyCkfIsRefusedWithTheCliReason();
    void SaveShowsItsWarnings();
};

void TestMainWindowSave::TypedNameAndChosenTypeMakeTheTarget() {
    const struct {
        const char* Typed;
        int Chosen;
        const char* Path;
        int Type;
    } cases[] = {
        {"/f/Song", SaveAsCkf, "/f/Song.ckf", SaveAsCkf},
        {"/f/Song", SaveAsAc7Twelve, "/f/Song.ac7", SaveAsAc7Twelve},
        {"/f/Song", SaveAsAc7Six, "/f/Song.ac7", SaveAsAc7Six},
        {"/f/Song.ac7", SaveAsCkf, "/f/Song.ac7", SaveAsAc7Twelve},
        {"/f/Song.AC7", SaveAsAc7Six, "/f/Song.AC7", SaveAsAc7Six},
        {"/f/Song.ac7", SaveAsAc7Twelve, "/f/Song.ac7", SaveAsAc7Twelve},
        {"/f/x.ckf", SaveAsAc7Twelve, "/f/x.ckf", SaveAsCkf},
        {"/f/x.CKF", SaveAsAc7Six, "/f/x.CKF", SaveAsCkf},
        {"/f/x.ckf", SaveAsCkf, "/f/x.ckf", SaveAsCkf},
        {"/f/My.Style", SaveAsCkf, "/f/My.Style.ckf", SaveAsCkf},
        {"/f/My.Style", SaveAsAc7Six, "/f/My.Style.ac7", SaveAsAc7Six},
        {"/f/x.ckf.txt", SaveAsAc7Twelve, "/f/x.ckf.txt.ac7", SaveAsAc7Twelve},
        {"/f/x.ac7.ckf", SaveAsAc7Twelve, "/f/x.ac7.ckf", SaveAsCkf},
        {"/f/Song.", SaveAsCkf, "/f/Song.ckf", SaveAsCkf},
        {"/f.ac7/Song", SaveAsCkf, "/f.ac7/Song.ckf", SaveAsCkf}, // a folder's extension is no file's
    };
    for (const auto& c : cases) {
        const SaveTarget target = SaveTargetOf(QString::fromLatin1(c.Typed), c.Chosen);
        QVERIFY2(target == (SaveTarget{QString::fromLatin1(c.Path), c.Type}),
                 qPrintable(QStringLiteral("%1 (type %2): %3 (type %4)")
                                .arg(QString::fromLatin1(c.Typed))
                                .arg(c.Chosen)
                                .arg(target.Path)
                                .arg(target.Type)));
    }
}

// Through the button: the file written is of the format its name says, whatever the type chosen.
void TestMainWindowSave::TypedExtensionDecidesTheBytes() {
    const struct {
        int Chosen;
        const char* Typed;
        int Elements; // 0: a CKF file
    } saves[] = {{SaveAsCkf, "Song.ac7", 12},
                 {SaveAsAc7Six, "Six.AC7", 6},
                 {SaveAsAc7Twelve, "x.ckf", 0},
                 {SaveAsAc7Six, "y.CKF", 0},
                 {SaveAsAc7Six, "Plain", 6}};
    for (const auto& save : saves) {
        GuiFixture fixture;
        SaveAnswers answers;
        fixture.Main().SetFileDialogs(answers.Dialogs());
        fixture.Load(DemoStyle());
        fixture.Main().ConvertNow();
        answers.Typed = fixture.PathOf(QString::fromLatin1(save.Typed));
        answers.Type = save.Chosen;
        QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
        const QString written = SaveTargetOf(answers.Typed, save.Chosen).Path;
        QCOMPARE(FilesIn(fixture.Folder),
                 QStringList({QStringLiteral("Demo.sty"), QFileInfo(written).fileName()}));
        const Bytes bytes = ReadBytes(written);
        if (save.Elements == 0) {
            QVERIFY2(ReadCkf(bytes).Valid(), save.Typed);
            QVERIFY2(!ReadAc7(bytes).Valid(), save.Typed);
            continue;
        }
        const Ac7Report report = ReadAc7(bytes);
        QVERIFY2(report.Valid(), save.Typed);
        QCOMPARE(report.ElementCount, save.Elements);
    }
}

// The dialog asked about the name typed; a file with the added extension is replaced only when
// the user says so, and a name the dialog showed is not asked about again.
void TestMainWindowSave::AddedExtensionAsksBeforeReplacing() {
    GuiFixture fixture;
    SaveAnswers answers;
    fixture.Main().SetFileDialogs(answers.Dialogs());
    fixture.Load(DemoStyle());
    fixture.Main().ConvertNow();
    const QString kept = fixture.PathOf(QStringLiteral("Old.txt.ckf"));
    const Bytes before = {1, 2, 3};
    QVERIFY(WriteBytes(kept, before));
    answers.Typed = fixture.PathOf(QStringLiteral("Old.txt"));
    QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
    QCOMPARE(answers.ReplaceQuestions, QStringList({kept}));
    QVERIFY(ReadBytes(kept) == before);
    QVERIFY(!QFile::exists(answers.Typed));

    answers.Replace = true;
    QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
    QVERIFY(ReadCkf(ReadBytes(kept)).Valid());

    answers.ReplaceQuestions.clear();
    answers.Typed = kept; // shown in the dialog, which asked itself
    QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
    QVERIFY(answers.ReplaceQuestions.isEmpty());
    QVERIFY(fixture.Messages.empty());
}

// A CKF of rests only is not written, by the button or to a path, and the box says why in the
// words of vorelin-cli; an AC7 file, which comes from the style and not the grid, still is.
void TestMainWindowSave::RestsOnlyCkfIsRefusedWithTheCliReason() {
    const struct {
        const char* Name;
        Bytes Style;
        bool Convert;
        const char* Reason;
    } cases[] = {
        {"not converted", FourSectionStyle(), false,
         "no style part has been placed on any CKF part yet: \"Convert now!\" or a drop on the grid places "
         "them"},
        {"no notes", StyleWithoutNotes(), true,
         "no style part was found for any CKF part: its sections named like CKF sections hold no notes"},
        {"no part table", StyleWithoutPartTable(), true,
         "no style part was found for any CKF part: the style has no part table, so no channel is assigned "
         "to "
         "a CKF part"},
    };
    for (const auto& c : cases) {
        GuiFixture fixture;
        SaveAnswers answers;
        fixture.Main().SetFileDialogs(answers.Dialogs());
        const QString style = fixture.Load(c.Style, QStringLiteral("Rests.sty"));
        if (c.Convert)
            fixture.Main().ConvertNow();
        fixture.Messages.clear(); // the load's own
        answers.Typed = fixture.PathOf(QStringLiteral("Rests.ckf"));
        QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
        fixture.Main().SaveCkfFile(fixture.PathOf(QStringLiteral("Direct.ckf")));
        const QString reason = QString::fromLatin1(c.Reason);
        QCOMPARE(fixture.MessageTexts(), QStringList({reason, reason}));
        QCOMPARE(FilesIn(fixture.Folder), QStringList({QStringLiteral("Rests.sty")}));
        if (c.Convert) { // the CLI converts first, and refuses alike
            const QString cli = fixture.PathOf(QStringLiteral("Cli.ckf"));
            QCOMPARE(CliError(style, cli),
                     QStringLiteral("error: %1: %2; nothing was written").arg(style, reason));
            QVERIFY(!QFile::exists(cli));
        }
    }
    GuiFixture fixture;
    SaveAnswers answers;
    fixture.Main().SetFileDialogs(answers.Dialogs());
    fixture.Load(FourSectionStyle());
    answers.Typed = fixture.PathOf(QStringLiteral("Rhythm.ac7"));
    QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
    QVERIFY(ReadAc7(ReadBytes(answers.Typed)).Valid());
}

// A save with warnings shows the CLI's warnings of the same file: the first few in a box with the
// information icon, all of them in the log window, which opens when the box cannot list them
// all. A save without warnings shows nothing.
void TestMainWindowSave::SaveShowsItsWarnings() {
    GuiFixture fixture;
    SaveAnswers answers;
    fixture.Main().SetFileDialogs(answers.Dialogs());
    LogWindow& log = fixture.Windows->Log();
    fixture.Load(FourSectionStyle(), QStringLiteral("Four.sty"));
    fixture.Main().ConvertNow();
    const std::vector<std::string> ckfWarnings = ReadinessTexts(fixture.Ws());
    const Ac7Conversion ac7 = ConvertStyleToAc7(fixture.Ws(), {Ac7Generation::Twelve, nullptr});
    const struct {
        const char* Typed;
        std::vector<std::string> Warnings;
        bool LogOpens;
    } saves[] = {{"Four.ckf", ckfWarnings, false}, {"Four.ac7", ac7.Warnings, true}};
    QCOMPARE(
        Shown(ckfWarnings),
        QStringList({QStringLiteral("Ending A: no style part was found for it; it is saved as a rest"),
                     QStringLiteral("Ending B: no style part was found for it; it is saved as a rest")}));
    QVERIFY(ac7.Warnings.size() > ListedSaveWarnings);
    for (const auto& save : saves) {
        fixture.Messages.clear();
        log.hide();
        answers.Typed = fixture.PathOf(QString::fromLatin1(save.Typed));
        QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
        QVERIFY2(QFile::exists(answers.Typed), save.Typed);
        QCOMPARE(fixture.Messages.size(), std::size_t{1});
        QCOMPARE(fixture.Messages.front().Icon, QMessageBox::Information);
        const QStringList all = Shown(save.Warnings);
        QStringList box = {
            QStringLiteral("Saved %1, with these warnings:").arg(QString::fromLatin1(save.Typed))};
        box << all.mid(0, ListedSaveWarnings);
        if (save.LogOpens)
            box << QStringLiteral("... and %1 more: the log window lists them all.")
                       .arg(all.size() - static_cast<qsizetype>(ListedSaveWarnings));
        QCOMPARE(fixture.Messages.front().Text, box.join(QLatin1Char('\n')));
        QCOMPARE(
            log.LogText()->toPlainText(),
            (QStringList({QStringLiteral("The warnings of the last save:")}) + all).join(QLatin1Char('\n')));
        QCOMPARE(log.isVisible(), save.LogOpens);
    }

    fixture.Messages.clear();
    fixture.Load(DemoStyle());
    fixture.Main().ConvertNow();
    QVERIFY(ReadinessTexts(fixture.Ws()).empty());
    const QString shownLog = log.LogText()->toPlainText();
    answers.Typed = fixture.PathOf(QStringLiteral("Demo.ckf"));
    QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
    QVERIFY(QFile::exists(answers.Typed));
    QVERIFY(fixture.Messages.empty());
    QCOMPARE(log.LogText()->toPlainText(), shownLog);
}

QTEST_MAIN(TestMainWindowSave)
#include "tst_MainWindowSave.moc"
