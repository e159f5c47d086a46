// The window in each font it may be shown in, under the styles of Windows and of Qt's own: the
// Windows build's Tahoma (or, where Windows' own is not installed, Wine's, made to its metrics),
// Debian's condensed face, and the faces of a fallback to the desktop's font. In each, every section
// line and the sixteen channel lines show whole without a scroll bar, the selected line stands out
// from the others, and the settings editor's headers show whole.
#include "app/ListBox.h"
#include "app/SettingsEditor.h"
#include "app/StringGrid.h"
#include "demo/DemoStyle.h"
#include "tests/gui/GuiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>

using namespace vorelin;
using namespace vorelin::testing;

namespace {

struct FontCase {
    const char* Family;
    int Pixels;
    const char* Where; // what installs it, for a skip
};
const FontCase Fonts[] = {
    {"Tahoma", 11, "Windows, or Debian's fonts-wine"},
    {"DejaVu Sans Condensed", 10, "Debian's fonts-dejavu-extra"},
    {"DejaVu Sans", 10, "Debian's fonts-dejavu-core"},
    {"Liberation Sans", 10, "Debian's fonts-liberation2"}, // the metrics of Windows' Arial
};
constexpr const char* Styles[] = {"Fusion", "Windows"};
// Wine's own Tahoma, where the system has no font of that name.
constexpr const char* WineTahoma = "/usr/share/wine/fonts/tahoma.ttf";

QFont FontOf(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// The demo style, and every real style there is.
QStringList StylesToShow(const QString& demo) {
    QStringList paths = {demo};
    const QDir styles(QString::fromUtf8(VORELIN_STYLES_DIR));
    for (const QString& name : styles.entryList({QStringLiteral("*.sty")}, QDir::Files, QDir::Name))
        paths << styles.filePath(name);
    return paths;
}

// Each line of list that its line font would not show whole in the list's viewport.
QStringList CutLines(const ListBox& list, const QString& where) {
    QStringList cut;
    const QFontMetrics metrics(list.LineFont());
    for (int line = 0; line < list.count(); ++line) {
        const QString text = list.item(line)->text();
        const int needs = metrics.horizontalAdvance(text) + 2 * ListBox::TextMargin;
        if (needs > list.viewport()->width() ||
            list.visualItemRect(list.item(line)).height() < metrics.height())
            cut << QStringLiteral("%1: \"%2\" needs %3 of %4")
                       .arg(where, text)
                       .arg(needs)
                       .arg(list.viewport()->width());
    }
    return cut;
}

QColor RowEnd(const QImage& image, const QRect& row) {
    return image.pixelColor(row.right() - 1, row.center().y());
}

} // namespace

class TestWindowFonts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ListsShowEveryLineWhole_data() { Rows(); }
    void ListsShowEveryLineWhole();
    void SelectedLineStandsOut_data() { Rows(); }
    void SelectedLineStandsOut();
    void SettingsHeadersShowWhole_data() { Rows(); }
    void SettingsHeadersShowWhole();
    void TimingBoxShowsItsTextWhole_data() { Rows(); }
    void TimingBoxShowsItsTextWhole();

private:
    void Rows();
    // The row's font and style, or a skip where the font is not installed.
    bool Prepare(QFont& font);
};

void TestWindowFonts::initTestCase() {
    if (!QFontDatabase::hasFamily(QStringLiteral("Tahoma")) && QFile::exists(QString::fromLatin1(WineTahoma)))
        QVERIFY(QFontDatabase::addApplicationFont(QString::fromLatin1(WineTahoma)) >= 0);
}

void TestWindowFonts::Rows() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("where");
    for (const char* style : Styles)
        for (const FontCase& font : Fonts)
            QTest::addRow("%s, %s %d px", style, font.Family, font.Pixels)
                << QString::fromLatin1(style) << QString::fromLatin1(font.Family) << font.Pixels
                << QString::fromLatin1(font.Where);
}

bool TestWindowFonts::Prepare(QFont& font) {
    QFETCH(QString, style);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(QString, where);
    if (!QFontDatabase::hasFamily(family)) {
        QTest::qSkip(qPrintable(family + QStringLiteral(" is not installed (") + where + QStringLiteral(")")),
                     __FILE__, __LINE__);
        return false;
    }
    QApplication::setStyle(QStyleFactory::create(style));
    font = FontOf(family, pixels);
    return true;
}

void TestWindowFonts::ListsShowEveryLineWhole() {
    QFont font;
    if (!Prepare(font))
        return;
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    window.setFont(font);
    QVERIFY(fixture.ShowMain());
    const QString demo = fixture.PathOf(QStringLiteral("Demo.sty"));
    QVERIFY(WriteBytes(demo, demo::DemoStyle()));
    ListBox& sections = *window.SectionList();
    ListBox& channels = *window.ChannelList();
    QStringList cut;
    for (const QString& style : StylesToShow(demo)) {
        window.LoadStyleFile(style);
        const QString name = QFileInfo(style).fileName();
        cut << CutLines(sections, name);
        for (int line = 0; line < sections.count(); ++line) {
            sections.setCurrentRow(line);
            QCOMPARE(channels.count(), MidiChannels);
            QCoreApplication::processEvents(); // the scroll bars follow the lines
            const QString where = QStringLiteral("%1, section line %2").arg(name).arg(line);
            QVERIFY2(!channels.verticalScrollBar()->isVisible(), qPrintable(where));
            const QRect last = channels.visualItemRect(channels.item(MidiChannels - 1));
            QVERIFY2(last.bottom() < channels.viewport()->height(), qPrintable(where));
            cut << CutLines(channels, where);
        }
    }
    // The lines keep the face; they are no smaller than they must be.
    QCOMPARE(channels.LineFont().family(), font.family());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

// The selection in the palette's colours, whether the window is active or not: with the
// inactive selection a shade off the list's white (as seen under Wine), it still stands out.
void TestWindowFonts::SelectedLineStandsOut() {
    QFont font;
    if (!Prepare(font))
        return;
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xF2, 0xF2, 0xF2));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x00, 0x78, 0xD7));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    window.setFont(font);
    window.setPalette(palette);
    QVERIFY(fixture.ShowMain());
    fixture.Load(demo::DemoStyle());
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!window.isActiveWindow());
    ListBox& channels = *window.ChannelList();
    channels.setCurrentRow(9);
    for (ListBox* list : {window.SectionList(), &channels}) {
        const int selected = list->SelectedLine();
        QVERIFY(selected >= 0 && selected + 1 < list->count());
        const QImage image = list->viewport()->grab().toImage();
        const QColor on = RowEnd(image, list->visualItemRect(list->item(selected)));
        const QColor off = RowEnd(image, list->visualItemRect(list->item(selected + 1)));
        QCOMPARE(on, palette.color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(off, palette.color(QPalette::Base));
    }
}

// Each header of the settings editor whole within its column, and every column within the grid.
void TestWindowFonts::SettingsHeadersShowWhole() {
    QFont font;
    if (!Prepare(font))
        return;
    GuiFixture fixture;
    SettingsEditor& editor = fixture.Windows->Editor();
    editor.setFont(font);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const StringGrid& grid = *editor.SettingsGrid();
    const QFontMetrics metrics(grid.font());
    QCOMPARE(metrics.height(), QFontMetrics(font).height());
    int right = 0;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QString header = grid.Cell(c, 0);
        const int needs = metrics.horizontalAdvance(header) + 2 * grid.TextMargin();
        QVERIFY2(
            grid.columnWidth(c) >= needs,
            qPrintable(
                QStringLiteral("\"%1\" needs %2 of %3").arg(header).arg(needs).arg(grid.columnWidth(c))));
        right = grid.columnViewportPosition(c) + grid.columnWidth(c);
    }
    QVERIFY2(right <= grid.viewport()->width(), qPrintable(QString::number(right)));
}

// The timing box's text, which is the longest beside the grid's buttons, within the box.
void TestWindowFonts::TimingBoxShowsItsTextWhole() {
    QFont font;
    if (!Prepare(font))
        return;
    GuiFixture fixture;
    MainWindow& window = fixture.Main();
    window.setFont(font);
    QVERIFY(fixture.ShowMain());
    const QCheckBox& box = *window.TimingBox();
    QVERIFY2(box.sizeHint().width() <= box.width(),
             qPrintable(QStringLiteral("needs %1 of %2").arg(box.sizeHint().width()).arg(box.width())));
}

QTEST_MAIN(TestWindowFonts)
#include "tst_WindowFonts.moc"
