// The settings editor: made hidden with the settings of "Intro A", shows a section when it is
// chosen, and only then.
#include "app/CoreText.h"
#include "app/StringGrid.h"
#include "tests/gui/GuiTestSupport.h"
#include "workspace/NameTables.h"

#include <QComboBox>
#include <QPointer>
#include <QTest>

using namespace vorelin;
using namespace vorelin::testing;

namespace {

QStringList Row(const StringGrid& grid, int row) {
    QStringList cells;
    for (int c = 0; c < grid.columnCount(); ++c)
        cells << grid.Cell(c, row);
    return cells;
}

const QStringList StartRow = {"", "Acoustic Grand", "0", "0", "0", "0", "0", "0", "0", "0", "", ""};

} // namespace

class TestTForm3 : public QObject {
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

void TestTForm3::MadeHiddenAsTabled() {
    GuiFixture fixture;
    TForm3& form = fixture.Windows->Form3;
    QVERIFY(form.isHidden());
    QVERIFY(form.isWindow());
    QCOMPARE(form.windowTitle(), QStringLiteral("VORELIN Editor"));
    StringGrid& grid = *form.StringGrid1;
    QCOMPARE(grid.geometry(), QRect(8, 56, 561, 169));
    QCOMPARE(grid.columnCount(), 12);
    QCOMPARE(grid.rowCount(), 6);
    const int widths[] = {64, 110, 40, 36, 36, 32, 32, 37, 34, 34, 34, 36};
    for (int c = 0; c < 12; ++c)
        QCOMPARE(grid.columnWidth(c), widths[c]);
    for (int r = 0; r < 6; ++r)
        QCOMPARE(grid.rowHeight(r), 24);
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    QStringList headers = {""};
    for (const char* header : SettingHeaders)
        headers << QString::fromLatin1(header);
    QCOMPARE(Row(grid, 0), headers);
    QComboBox& sections = *form.ComboBox1;
    QCOMPARE(sections.geometry(), QRect(64, 24, 145, 21));
    QVERIFY(sections.isEditable());
    QCOMPARE(sections.count(), CkfSections);
    for (int j = 0; j < CkfSections; ++j)
        QCOMPARE(sections.itemText(j), QString::fromLatin1(CkfSectionNames[j]));
    QCOMPARE(TabOrder(grid), QStringList({"StringGrid1", "ComboBox1"}));
}

void TestTForm3::PlacedAndSizedOnScreen() {
    GuiFixture fixture;
    TForm3& form = fixture.Windows->Form3;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.frameGeometry(), QRect(62, 203, 598, 375));
}

void TestTForm3::StartsWithIntroA() {
    GuiFixture fixture;
    TForm3& form = fixture.Windows->Form3;
    QCOMPARE(form.ComboBox1->currentIndex(), 0);
    QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("Intro A"));
    for (int r = 1; r <= CkfParts; ++r)
        QCOMPARE(Row(*form.StringGrid1, r), StartRow);
}

void TestTForm3::ChoosingSectionShowsItsSettings() {
    GuiFixture fixture;
    TForm3& form = fixture.Windows->Form3;
    fixture.Ws().PatternSettings[9][1] = {32, 1, 100, 64, 40, 10, 2, 3};
    form.ComboBox1->setCurrentIndex(9);
    const QStringList bass = {"", "Acoustic Bass", "32", "1", "100", "64", "40", "10", "2", "3", "", ""};
    QCOMPARE(Row(*form.StringGrid1, 2), bass);
    for (int r : {1, 3, 4, 5})
        QCOMPARE(Row(*form.StringGrid1, r), StartRow);
}

void TestTForm3::ShowsNothingNewUntilSectionChosen() {
    GuiFixture fixture;
    TForm3& form = fixture.Windows->Form3;
    fixture.Ws().PatternSettings[0][0].Tone = 32;
    form.show();
    QCOMPARE(Row(*form.StringGrid1, 1), StartRow);
    form.ComboBox1->setCurrentIndex(1);
    form.ComboBox1->setCurrentIndex(0);
    QCOMPARE(form.StringGrid1->Cell(1, 1), QStringLiteral("Acoustic Bass"));
}

void TestTForm3::TextOfNoSectionLeavesGrid() {
    GuiFixture fixture;
    TForm3& form = fixture.Windows->Form3;
    fixture.Ws().PatternSettings[0][4].Tone = 32;
    form.ComboBox1->setEditText(QStringLiteral("Intro"));
    QCOMPARE(Row(*form.StringGrid1, 5), StartRow);
    form.ComboBox1->setEditText(QStringLiteral("Intro A")); // typed to the end: a section again
    QCOMPARE(form.StringGrid1->Cell(2, 5), QStringLiteral("32"));
}

void TestTForm3::ClosingHides() {
    GuiFixture fixture;
    TForm3& form = fixture.Windows->Form3;
    QPointer<TForm3> alive = &form;
    fixture.Form1().Button2Click();
    QVERIFY(form.isVisible());
    QVERIFY(form.close());
    QVERIFY(form.isHidden());
    QVERIFY(!alive.isNull());
}

QTEST_MAIN(TestTForm3)
#include "tst_SettingsEditor.moc"
