// The texts as a user reads them: in the windows' font every fixed text fits its control, and so
// do the CKF grid cells, section lines and channel lines of every real style; a grid cell's hint
// is its whole text, and a message box is wide enough for its caption.
#include "app/CoreText.h"
#include "app/FileDialogLayout.h"
#include "app/ListBox.h"
#include "app/SettingsEditor.h"
#include "app/StringGrid.h"
#include "app/WindowGeometry.h"
#include "tests/gui/GuiTestSupport.h"
#include "workspace/ChannelListing.h"
#include "workspace/NameTables.h"
#include "workspace/Texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeView>

using namespace vorelin;
using namespace vorelin::testing;

namespace {

int Advance(const QWidget& widget, const QString& text) {
    return widget.fontMetrics().horizontalAdvance(text);
}

// The width a button needs for its text: the text, the style's margins and the frame.
int ButtonNeeds(const QPushButton& button) {
    const QStyle& style = *button.style();
    return Advance(button, button.text()) + 2 * style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) +
           2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
}

// Collects what does not fit, so one run names every cut text.
struct Cuts {
    QStringList Texts;
    void Check(const QString& where, const QString& text, int needs, int has) {
        if (needs > has)
            Texts << QStringLiteral("%1 \"%2\" needs %3 of %4").arg(where, text).arg(needs).arg(has);
    }
};

void CheckGridCells(Cuts& cuts, const QString& where, const StringGrid& grid) {
    for (int c = 0; c < grid.columnCount(); ++c)
        for (int r = 0; r < grid.rowCount(); ++r)
            cuts.Check(where, grid.Cell(c, r), Advance(grid, grid.Cell(c, r)) + 2 * grid.TextMargin(),
                       grid.columnWidth(c));
}

// A list draws a line's text within its viewport, in its line font, a margin on either side.
void CheckListLine(Cuts& cuts, const QString& where, const ListBox& list, const QString& line) {
    cuts.Check(where, line, QFontMetrics(list.LineFont()).horizontalAdvance(line) + 2 * ListBox::TextMargin,
               list.viewport()->width());
}

} // namespace

// The texts are fitted to the window's fonts; a system without any of them (Qt's offscreen platform
// under Wine has no fonts at all) shows them in a font they were not fitted to.
constexpr const char* NoWindowFont = "none of the window's fonts is installed";

class TestWindowTexts : public QObject {
    Q_OBJECT
private slots:
    void FixedTextsFitTheirControls();
    void RealStylesTextsFitTheirControls();
    void GridCellHintIsItsWholeText();
    void MessageBoxIsWideEnoughForItsCaption();
    void OpenDialogShowsItsColumnsWhole();
};

void TestWindowTexts::FixedTextsFitTheirControls() {
    if (!HasWindowFont())
        QSKIP(NoWindowFont);
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    QVERIFY(fixture.ShowMain());
    Cuts cuts;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        cuts.Check(button->objectName(), button->text(), ButtonNeeds(*button), button->width());
    cuts.Check(QStringLiteral("CheckBox1"), window.RepeatBox()->text(),
               window.RepeatBox()->sizeHint().width(), window.RepeatBox()->width());
    // The labels' widths in the layout table: each was its text's width in the font it was drawn in.
    const std::pair<const char*, int> labels[] = {
        {"Label1", 25}, {"Label3", 19}, {"Label4", 59}, {"Label5", 48}, {"Label6", 56}};
    for (const auto& [name, width] : labels) {
        const auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY(label != nullptr);
        cuts.Check(QString::fromLatin1(name), label->text(), label->sizeHint().width(), width);
    }
    CheckGridCells(cuts, QStringLiteral("StringGrid2"), *window.CkfGrid());

    SettingsEditor& editor = fixture.Windows->Editor();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    StringGrid& settings = *editor.SettingsGrid();
    CheckGridCells(cuts, QStringLiteral("Form3.StringGrid1"), settings);
    for (const char* instrument : InstrumentNames)
        cuts.Check(QStringLiteral("Form3.StringGrid1"), QString::fromLatin1(instrument),
                   Advance(settings, QString::fromLatin1(instrument)) + 2 * settings.TextMargin(),
                   settings.columnWidth(1));
    QVERIFY2(cuts.Texts.isEmpty(), qPrintable(cuts.Texts.join('\n')));
}

// Every real style loaded and converted: its grid cells, its section lines and the channel lines
// of each of its sections.
void TestWindowTexts::RealStylesTextsFitTheirControls() {
    if (!HasWindowFont())
        QSKIP(NoWindowFont);
    const QDir styles(QString::fromUtf8(VORELIN_STYLES_DIR));
    const QStringList names = styles.entryList({QStringLiteral("*.sty")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        QSKIP("no style collection in VORELIN_STYLES_DIR");
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    QVERIFY(fixture.ShowMain());
    Cuts cuts;
    for (const QString& name : names) {
        window.LoadStyleFile(styles.filePath(name));
        window.ConvertNow();
        CheckGridCells(cuts, name, *window.CkfGrid());
        for (const QString& line : LinesOf(*window.SectionList()))
            CheckListLine(cuts, name, *window.SectionList(), line);
        const Workspace& ws = fixture.Ws();
        for (int s = 0; s <= ws.SectionCount && IsStyleSection(s); ++s)
            for (int n = 0; n < MidiChannels; ++n)
                CheckListLine(cuts, name, *window.ChannelList(), ShownText(ChannelLine(ws, s, n)));
    }
    QVERIFY2(cuts.Texts.isEmpty(), qPrintable(cuts.Texts.join('\n')));
}

void TestWindowTexts::GridCellHintIsItsWholeText() {
    GuiFixture fixture;
    StringGrid& grid = *fixture.Main().CkfGrid();
    fixture.Load(FourSectionStyle());
    fixture.Main().ConvertNow();
    QCOMPARE(grid.Cell(5, 2), QStringLiteral("Fill In AA(10)"));
    QCOMPARE(grid.item(2, 5)->toolTip(), QStringLiteral("Fill In AA(10)"));
    QCOMPARE(grid.item(0, 3)->toolTip(), QStringLiteral("Main A"));
    // An empty cell has no hint of its own: the grid's shows.
    QVERIFY(grid.Cell(1, 5).isEmpty());
    QVERIFY(grid.item(5, 1)->toolTip().isEmpty());
    fixture.Main().PressGridCell(MouseButton::Right, 5, 2);
    QVERIFY(grid.item(2, 5)->toolTip().isEmpty());
}

// A window manager's caption holds the icon and three buttons beside the title, in a larger bold
// font: a box of a short message must leave them room, or the title is cut.
void TestWindowTexts::MessageBoxIsWideEnoughForItsCaption() {
    const Message message{QMessageBox::NoIcon, QStringLiteral("VORELIN"),
                          QString::fromLatin1(Texts::CasmNotFound)};
    const auto box = MakeMessageBox(nullptr, message);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QFont caption = QApplication::font();
    caption.setBold(true);
    constexpr int CaptionButtons = 4; // the icon and three buttons, each about as wide as high
    const QFontMetrics metrics(caption);
    const int needs = metrics.horizontalAdvance(message.Title) + CaptionButtons * 2 * metrics.height();
    QVERIFY2(box->width() >= needs, qPrintable(QStringLiteral("%1 of %2").arg(box->width()).arg(needs)));
    QCOMPARE(box->font(), WindowFont());
}

// Qt's own open dialog, where the system has none: the size, type and date of a style show whole,
// and so do their headers, with the name beside them, in a desktop's larger font too.
void TestWindowTexts::OpenDialogShowsItsColumnsWhole() {
    GuiFixture fixture;
    QVERIFY(WriteBytes(fixture.PathOf(QStringLiteral("Bossa Nova Ballroom.sty")), FourSectionStyle()));
    QFont desktop = QApplication::font();
    desktop.setPixelSize(16);
    const QFont before = QApplication::font();
    QApplication::setFont(desktop);
    const auto dialog = MakeOpenStyleDialog(nullptr, fixture.Folder.path());
    QApplication::setFont(before);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(files != nullptr);
    QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 1);
    QCoreApplication::processEvents();
    const QHeaderView& header = *files->header();
    QCOMPARE(header.count(), 4);
    QStyleOptionViewItem option;
    option.initFrom(files);
    int right = 0;
    for (int column = 1; column < header.count(); ++column) {
        const QModelIndex cell = files->model()->index(0, column, files->rootIndex());
        const int needs = std::max(header.sectionSizeHint(column),
                                   files->itemDelegateForIndex(cell)->sizeHint(option, cell).width());
        QVERIFY2(header.sectionSize(column) >= needs, qPrintable(QStringLiteral("column %1: %2 of %3")
                                                                     .arg(column)
                                                                     .arg(header.sectionSize(column))
                                                                     .arg(needs)));
        right = std::max(right, header.sectionViewportPosition(column) + header.sectionSize(column));
    }
    QVERIFY(right <= files->viewport()->width());
    const QString name = files->model()->index(0, 0, files->rootIndex()).data().toString();
    QVERIFY2(header.sectionSize(0) >=
                 files->fontMetrics().horizontalAdvance(name) + files->iconSize().width(),
             qPrintable(name));
}

QTEST_MAIN(TestWindowTexts)
#include "tst_WindowTexts.moc"
