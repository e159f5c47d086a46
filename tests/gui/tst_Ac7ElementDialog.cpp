// The sections an AC7 save's elements are made of: the dialog preselects the ones the conversion
// takes unless told, so OK untouched writes the bytes of vorelin-cli convert --format ac7, a
// section chosen writes those of its --element, and Cancel writes nothing.
#include "app/Ac7ElementDialog.h"
#include "app/SaveDialog.h"
#include "convert/Ac7Conversion.h"
#include "demo/DemoStyle.h"
#include "tests/gui/GuiTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

namespace {

// Answers the save dialog with a name and an AC7 type, and the element dialog by making the real
// one and choosing in it, as the user would, before OK or Cancel.
struct ElementAnswers {
    QString Typed;
    int Type = SaveAsAc7Twelve;
    int Element = -1; // the element whose section is chosen; -1 leaves every default
    QString Section;
    bool Accept = true;
    int Asked = 0;

    FileDialogs Dialogs() {
        return {nullptr, nullptr,
                [this](QWidget*, const QString&) {
                    return std::pair{Typed, Type};
                },
                nullptr,
                [this](QWidget* parent, const Workspace& ws, Ac7Generation generation,
                       std::vector<Ac7ElementChoice>& choices) {
                    ++Asked;
                    Ac7ElementDialog dialog(parent, ws, generation);
                    if (Element >= 0) {
                        QComboBox* box = dialog.SectionBox(Element);
                        const int index = box->findText(Section);
                        if (index < 0)
                            return false;
                        box->setCurrentIndex(index);
                    }
                    if (Accept)
                        choices = dialog.Choices();
                    return Accept;
                }};
    }
};

// The AC7 file vorelin-cli convert writes of the style with these options.
Bytes CliAc7(const QString& style, const QStringList& options, const QString& output) {
    QProcess cli;
    cli.start(QString::fromUtf8(VORELIN_CLI_PATH),
              QStringList{QStringLiteral("convert"), QStringLiteral("--format"), QStringLiteral("ac7")} +
                  options + QStringList{QStringLiteral("-o"), output, style});
    if (!cli.waitForFinished(30000) || cli.exitCode() != 0)
        return {};
    return ReadBytes(output);
}

struct SaveCase {
    int Type;
    int Element;
    const char* Section;
    QStringList CliOptions;
};

// Each case saved through the button, against the CLI's file of the same style and options; a
// chosen section must also change the file, or the choice was never passed on.
void SaveEachAsTheCli(GuiFixture& fixture, const QString& style, const std::vector<SaveCase>& cases) {
    const Bytes defaults = CliAc7(style, {}, fixture.PathOf(QStringLiteral("cli-defaults.ac7")));
    QVERIFY(!defaults.empty());
    int n = 0;
    for (const SaveCase& c : cases) {
        const QString label = c.CliOptions.join(QLatin1Char(' '));
        ElementAnswers answers{fixture.PathOf(QStringLiteral("window%1.ac7").arg(n)), c.Type, c.Element,
                               QString::fromUtf8(c.Section)};
        fixture.Main().SetFileDialogs(answers.Dialogs());
        QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
        QCOMPARE(answers.Asked, 1);
        const Bytes expected =
            CliAc7(style, c.CliOptions, fixture.PathOf(QStringLiteral("cli%1.ac7").arg(n++)));
        QVERIFY2(!expected.empty(), qPrintable(label));
        QVERIFY2(ReadBytes(answers.Typed) == expected, qPrintable(label));
        if (c.Element >= 0)
            QVERIFY2(expected != defaults, qPrintable(label));
    }
}

} // namespace

class TestAc7ElementDialog : public QObject {
    Q_OBJECT
private slots:
    void PreselectsTheConversionsDefaults();
    void DemoStyleSavesTheClisBytes();
    void RealStyleSavesTheClisBytes();
    void CancelWritesNothing();
};

void TestAc7ElementDialog::PreselectsTheConversionsDefaults() {
    for (const Ac7Generation generation : {Ac7Generation::Twelve, Ac7Generation::Six}) {
        GuiFixture fixture;
        fixture.Load(DemoStyle());
        const Ac7ElementDialog dialog(&fixture.Main(), fixture.Ws(), generation);
        const std::vector<std::string> defaults = DefaultAc7Sections(fixture.Ws(), generation);
        const std::vector<std::string> withNotes = Ac7SectionsWithNotes(fixture.Ws());
        QCOMPARE(static_cast<int>(defaults.size()), Ac7ElementCount(generation));
        for (int e = 0; e < Ac7ElementCount(generation); ++e) {
            const QComboBox* box = dialog.SectionBox(e);
            const std::string& fallback = defaults[static_cast<std::size_t>(e)];
            QCOMPARE(box->currentData().toByteArray().toStdString(), fallback);
            // The sections with notes, and an entry for taking none where that is the default.
            QCOMPARE(box->count(), static_cast<int>(withNotes.size()) + (fallback.empty() ? 1 : 0));
        }
        QVERIFY(dialog.Choices().empty());
    }
}

void TestAc7ElementDialog::DemoStyleSavesTheClisBytes() {
    GuiFixture fixture;
    const QString style = fixture.Load(DemoStyle());
    fixture.Main().ConvertNow();
    const QString six = QStringLiteral("--generation=6");
    SaveEachAsTheCli(fixture, style,
                     {{SaveAsAc7Twelve, -1, "", {}},
                      {SaveAsAc7Six, -1, "", {six}},
                      {SaveAsAc7Twelve, 0, "Fill In BA", {QStringLiteral("--element=Intro=Fill In BA")}},
                      {SaveAsAc7Six, 2, "Main A", {six, QStringLiteral("--element=3=Main A")}}});
}

// A style whose default intro is Intro C (the longer), so choosing Intro B changes the file.
void TestAc7ElementDialog::RealStyleSavesTheClisBytes() {
    const QString style =
        QDir(QString::fromUtf8(VORELIN_STYLES_DIR)).filePath(QStringLiteral("10-8Samai.bt3.S379.sty"));
    if (!QFileInfo::exists(style))
        QSKIP("no 10-8Samai.bt3.S379.sty in VORELIN_STYLES_DIR");
    GuiFixture fixture;
    fixture.Main().LoadStyleFile(style);
    fixture.Main().ConvertNow();
    const QString introB = QStringLiteral("--element=Intro=Intro B");
    SaveEachAsTheCli(fixture, style,
                     {{SaveAsAc7Twelve, -1, "", {}},
                      {SaveAsAc7Twelve, 0, "Intro B", {introB}},
                      {SaveAsAc7Six, 0, "Intro B", {QStringLiteral("--generation=6"), introB}}});
}

// Cancel in the element dialog writes no file; a CKF save never asks.
void TestAc7ElementDialog::CancelWritesNothing() {
    GuiFixture fixture;
    fixture.Load(DemoStyle());
    fixture.Main().ConvertNow();
    ElementAnswers answers;
    answers.Typed = fixture.PathOf(QStringLiteral("Song.ac7"));
    answers.Accept = false;
    fixture.Main().SetFileDialogs(answers.Dialogs());
    QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
    QCOMPARE(answers.Asked, 1);
    QCOMPARE(QDir(fixture.Folder.path()).entryList(QDir::Files), QStringList({QStringLiteral("Demo.sty")}));
    QVERIFY(fixture.Messages.empty());

    answers = {};
    answers.Typed = fixture.PathOf(QStringLiteral("Song.ckf"));
    answers.Type = SaveAsCkf;
    fixture.Main().SetFileDialogs(answers.Dialogs());
    QTest::mouseClick(fixture.Main().SaveButton(), Qt::LeftButton);
    QCOMPARE(answers.Asked, 0);
    QVERIFY(QFileInfo::exists(answers.Typed));
}

QTEST_MAIN(TestAc7ElementDialog)
#include "tst_Ac7ElementDialog.moc"
