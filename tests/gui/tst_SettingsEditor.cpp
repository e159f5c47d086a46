// The settings editor: made hidden with the settings of "Intro A", shows a section when it is
// chosen, and only then.
#include "app/CoreText.h"
#include "app/StringGrid.h"
#include "tests/gui/GuiTestSupport.h"
#include "workspace/NameTables.h"

#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <algorithm>

using namespace vorelin;
using namespace vorelin::testing;

namespace {

// Cell takes the column first, then the row. The list has one entry per column, so comparing it
// also checks how many columns there are.
QStringList Row(const StringGrid& grid, int row) {
    QStringList cells;
    for (int c = 0; c < grid.columnCount(); ++c)
        cells << grid.Cell(c, row);
    return cells;
}

// Twelve cells: an empty one, the instrument's name, eight values and two empty ones. A Tone of 0
// shows twice, as "Acoustic Grand" and as the first "0".
const QStringList StartRow = {"", "Acoustic Grand", "0", "0", "0", "0", "0", "0", "0", "0", "", ""};

} // namespace

// Qt Test runs the private slots in the order declared. Each makes its own GuiFixture, so none
// relies on a window an earlier one left open.
class TestSettingsEditor : public QObject {
    Q_OBJECT
private slots:
    void MadeHiddenAsTabled();
    void PlacedAndSizedOnScreen();
    void StartsWithIntroA();
    void ChoosingSectionShowsItsSettings();
    void ShowsNothingNewUntilSectionChosen();
    void TextOfNoSectionLeavesGrid();
    void ClosingHides();
};

void TestSettingsEditor::MadeHiddenAsTabled() {
    GuiFixture fixture;
    SettingsEditor& window = fixture.Windows->Editor();
    QVERIFY(window.isHidden());
    QVERIFY(window.isWindow());
    QCOMPARE(window.windowTitle(), QStringLiteral("VORELIN Editor"));
    StringGrid& grid = *window.SettingsGrid();
    QCOMPARE(grid.geometry(), QRect(8, 56, 561, 169));
    QCOMPARE(grid.columnCount(), 12);
    QCOMPARE(grid.rowCount(), 6);
    // A column whose header or values the font would cut grows to them, as a label grows to its
    // text; the empty first column gives what they then take beyond the grid.
    const int widths[] = {64, 110, 40, 36, 36, 32, 32, 37, 34, 34, 34, 36};
    int total = 0;
    for (int c = 1; c < 12; ++c) {
        // Starts from the tabled width, so a short text never narrows a column. Row 0 is measured
        // too, which lets a header widen its column.
        int fitted = widths[c];
        for (int r = 0; r < grid.rowCount(); ++r)
            fitted = std::max(fitted,
                              grid.fontMetrics().horizontalAdvance(grid.Cell(c, r)) + 2 * grid.TextMargin());
        total += fitted;
        if (c < 11) // the last column takes what the others leave
            QCOMPARE(grid.columnWidth(c), fitted);
    }
    // The tabled widths of columns 1 to 11 add up to 461. If the texts widened them to 501 in a
    // contents width of 557, the first column would get 56 instead of 64.
    QCOMPARE(grid.columnWidth(0), std::min(widths[0], grid.contentsRect().width() - total));
    for (int r = 0; r < 6; ++r)
        QCOMPARE(grid.rowHeight(r), 24);
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    QStringList headers = {""};
    for (const char* header : SettingHeaders)
        headers << QString::fromLatin1(header);
    QCOMPARE(Row(grid, 0), headers);
    QComboBox& sections = *window.SectionBox();
    QCOMPARE(sections.geometry(), QRect(64, 24, 145, 21));
    QVERIFY(sections.isEditable());
    QCOMPARE(sections.count(), CkfSections);
    // The order matters as well as the names: a section's place in the box is its first index into
    // PatternSettings.
    for (int j = 0; j < CkfSections; ++j)
        QCOMPARE(sections.itemText(j), QString::fromLatin1(CkfSectionNames[j]));
    QCOMPARE(TabOrder(grid), QStringList({"StringGrid1", "ComboBox1"}));
}

void TestSettingsEditor::PlacedAndSizedOnScreen() {
    GuiFixture fixture;
    SettingsEditor& window = fixture.Windows->Editor();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Retried, because a window manager may still place and frame the window after it is exposed.
    QTRY_COMPARE(window.frameGeometry(), QRect(62, 203, 598, 375));
}

void TestSettingsEditor::StartsWithIntroA() {
    GuiFixture fixture;
    SettingsEditor& window = fixture.Windows->Editor();
    QCOMPARE(window.SectionBox()->currentIndex(), 0);
    QCOMPARE(window.SectionBox()->currentText(), QStringLiteral("Intro A"));
    // Row 0 holds the headers, so part p is shown in row p + 1.
    for (int r = 1; r <= CkfParts; ++r)
        QCOMPARE(Row(*window.SettingsGrid(), r), StartRow);
}

void TestSettingsEditor::ChoosingSectionShowsItsSettings() {
    GuiFixture fixture;
    SettingsEditor& window = fixture.Windows->Editor();
    // Section 9, part 1, hence grid row 2. Written before the section is chosen, since choosing it
    // is what fills the grid.
    fixture.Ws().PatternSettings[9][1] = {32, 1, 100, 64, 40, 10, 2, 3};
    window.SectionBox()->setCurrentIndex(9);
    const QStringList bass = {"", "Acoustic Bass", "32", "1", "100", "64", "40", "10", "2", "3", "", ""};
    QCOMPARE(Row(*window.SettingsGrid(), 2), bass);
    for (int r : {1, 3, 4, 5})
        QCOMPARE(Row(*window.SettingsGrid(), r), StartRow);
}

void TestSettingsEditor::ShowsNothingNewUntilSectionChosen() {
    GuiFixture fixture;
    SettingsEditor& window = fixture.Windows->Editor();
    fixture.Ws().PatternSettings[0][0].Tone = 32;
    window.show();
    QCOMPARE(Row(*window.SettingsGrid(), 1), StartRow);
    // Index 0 is already current, and setting it again would change nothing for Qt to signal.
    // Going by way of 1 makes it a new choice.
    window.SectionBox()->setCurrentIndex(1);
    window.SectionBox()->setCurrentIndex(0);
    QCOMPARE(window.SettingsGrid()->Cell(1, 1), QStringLiteral("Acoustic Bass"));
}

void TestSettingsEditor::TextOfNoSectionLeavesGrid() {
    GuiFixture fixture;
    SettingsEditor& window = fixture.Windows->Editor();
    fixture.Ws().PatternSettings[0][4].Tone = 32;
    // Only the text changes here. "Intro" merely begins a section's name, so row 5 must keep its
    // old values although part 4 now has Tone 32.
    window.SectionBox()->setEditText(QStringLiteral("Intro"));
    QCOMPARE(Row(*window.SettingsGrid(), 5), StartRow);
    window.SectionBox()->setEditText(QStringLiteral("Intro A")); // typed to the end: a section again
    QCOMPARE(window.SettingsGrid()->Cell(2, 5), QStringLiteral("32"));
}

void TestSettingsEditor::ClosingHides() {
    GuiFixture fixture;
    SettingsEditor& window = fixture.Windows->Editor();
    // A QPointer turns null once its object is destroyed, so the last check tells a hidden window
    // from a deleted one.
    QPointer<SettingsEditor> alive = &window;
    fixture.Main().ShowSettingsEditor();
    QVERIFY(window.isVisible());
    QVERIFY(window.close());
    QVERIFY(window.isHidden());
    QVERIFY(!alive.isNull());
}

QTEST_MAIN(TestSettingsEditor)
#include "tst_SettingsEditor.moc"
