// What the window says when something goes wrong: a damaged or foreign file's boxes name the file
// and warn, and it lists no channels it did not read; a port that will not open says why, in its
// box and in the log window.
#include "app/ListBox.h"
#include "app/LogWindow.h"
#include "demo/DemoStyle.h"
#include "tests/gui/GuiTestSupport.h"
#include "workspace/Texts.h"

#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;

namespace {

QString Latin1(const char* text) {
    return QString::fromLatin1(text);
}

constexpr const char* NoAudio = "no audio output could be opened (tried pulseaudio, alsa, jack)";

} // namespace

class TestWindowMessages : public QObject {
    Q_OBJECT
private slots:
    void DamagedOrForeignFileBoxesNameTheFile();
    void FailedOpenSaysWhy();
    void MessageBoxShowsTheSecondLine();
};

// Each box of a load warns and names the file; a file that gave no section lists no channels.
void TestWindowMessages::DamagedOrForeignFileBoxesNameTheFile() {
    Bytes cutShort = DemoStyle();
    cutShort.resize(cutShort.size() / 2);
    const struct {
        const char* Name;
        Bytes File;
        QStringList Texts;
        bool Sections;
    } cases[] = {
        {"Cut short.sty", cutShort, {Latin1(Texts::ErrorReadingFile), Latin1(Texts::CasmNotFound)}, true},
        {"Empty.sty", {}, {Latin1(Texts::ErrorReadingFile), Latin1(Texts::CasmNotFound)}, false},
        {"Picture.sty",
         Bytes(200, 0xFD),
         {Latin1(Texts::ErrorReadingFile), Latin1(Texts::CasmNotFound)},
         false},
        {"No parts.sty", StyleWithoutPartTable(), {Latin1(Texts::CasmNotFound)}, true},
    };
    for (const auto& c : cases) {
        GuiFixture fixture;
        fixture.Load(FourSectionStyle(), QStringLiteral("Before.sty"));
        fixture.Load(c.File, QString::fromUtf8(c.Name));
        QCOMPARE(fixture.MessageTexts(), c.Texts);
        for (const Message& box : fixture.Messages) {
            QCOMPARE(box.Icon, QMessageBox::Warning);
            QCOMPARE(box.Detail, QString::fromUtf8(c.Name));
        }
        MainWindow& window = fixture.Main();
        QCOMPARE(window.SectionList()->count() > 0, c.Sections);
        QCOMPARE(window.ChannelList()->count(), c.Sections ? MidiChannels : 0);
        // A message after the load is about no file.
        fixture.Messages.clear();
        window.Ui().ShowMessage(Texts::ErrorPlaying);
        QVERIFY(fixture.Messages.front().Detail.isEmpty());
    }
}

// "ERROR OPENNING" with the output's reason as its second line, written down in the log window
// under the listing the command wrote; each failure adds its line until the next listing.
void TestWindowMessages::FailedOpenSaysWhy() {
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    fixture.Load(DemoStyle());
    window.ConvertNow();
    fixture.Midi.FailOpen = true;
    fixture.Midi.FailureReason = NoAudio;
    const QString logLine = Latin1(Texts::ErrorOpening) + QStringLiteral(": ") + Latin1(NoAudio);
    QPlainTextEdit& log = *fixture.Windows->Log().LogText();

    window.PressGridCell(MouseButton::Left, 2, 0); // the whole of "Intro B": a listing, then the play
    QCOMPARE(fixture.MessageTexts(), QStringList{Latin1(Texts::ErrorOpening)});
    QCOMPARE(fixture.Messages.front().Detail, Latin1(NoAudio));
    QCOMPARE(fixture.Messages.front().Icon, QMessageBox::Warning);
    QStringList lines = log.toPlainText().split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 2);
    QCOMPARE(lines.back(), logLine);
    QCOMPARE(lines[0], Latin1(Texts::SectionLogSeparator)); // the listing stays above it

    const QStringList channels = LinesOf(*window.ChannelList()); // of the fourth section
    const auto played = std::find_if(channels.begin(), channels.end(), [](const QString& line) {
        return !line.endsWith(QStringLiteral("EMPTY"));
    });
    QVERIFY(played != channels.end());
    window.ChannelList()->setCurrentRow(static_cast<int>(played - channels.begin()));
    window.PlayStyleChannel(); // writes no listing: the line adds to the log
    QCOMPARE(fixture.Messages.size(), std::size_t{2});
    QCOMPARE(fixture.Messages.back().Detail, Latin1(NoAudio));
    lines = log.toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{logLine, logLine}));

    window.ConvertNow(); // a new log replaces it all
    QVERIFY(!log.toPlainText().contains(logLine));

    // An output that cannot tell why: the message alone, and in the log.
    fixture.Midi.FailureReason.clear();
    fixture.Messages.clear();
    window.PlayStyleChannel();
    QCOMPARE(fixture.Messages.size(), std::size_t{1});
    QVERIFY(fixture.Messages.front().Detail.isEmpty());
    QVERIFY(log.toPlainText().endsWith(QLatin1Char('\n') + Latin1(Texts::ErrorOpening)));
}

void TestWindowMessages::MessageBoxShowsTheSecondLine() {
    const auto box = MakeMessageBox(nullptr, {QMessageBox::Warning, QStringLiteral("VORELIN"),
                                              Latin1(Texts::ErrorOpening), Latin1(NoAudio)});
    QCOMPARE(box->text(), Latin1(Texts::ErrorOpening));
    QCOMPARE(box->informativeText(), Latin1(NoAudio));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    const auto plain = MakeMessageBox(
        nullptr, {QMessageBox::Warning, QStringLiteral("VORELIN"), Latin1(Texts::ErrorPlaying)});
    QVERIFY(plain->informativeText().isEmpty());
}

QTEST_MAIN(TestWindowMessages)
#include "tst_WindowMessages.moc"
