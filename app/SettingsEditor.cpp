/*
 * Builds a fixed-size window whose grid displays the settings of one section of a workspace. The
 * constructor lays out the controls, fills headers and section list, shows the first section, and
 * only then connects the box's signals. From there each change of the box's text or index is
 * looked up in the list, and a match rewrites the grid's value rows. Data flows one way, from the
 * workspace to the cells.
 */
#include "app/SettingsEditor.h"

#include "app/Captions.h"
#include "app/CoreText.h"
#include "app/StringGrid.h"
#include "workspace/NameTables.h"

#include <QComboBox>
#include <QRect>
#include <QSignalBlocker>

namespace vorelin {

namespace {
constexpr QSize OuterSize{598, 375};
constexpr QPoint ScreenPlace{62, 203};
constexpr QRect StringGrid1Place{8, 56, 561, 169};
constexpr QRect ComboBox1Place{64, 24, 145, 21};
// QRect::right() and bottom() name the last pixel inside, hence the + 1: 8 + 561 gives 569 and 56
// + 169 gives 225.
constexpr QSize ControlsEnd{StringGrid1Place.right() + 1, StringGrid1Place.bottom() + 1};

constexpr int GridColumns = 12;
constexpr int GridRows = CkfParts + 1;
constexpr int RowHeight = 24;
constexpr int EmptyColumn = 0; // the rows carry no label
constexpr int InstrumentColumn = 1;
constexpr int FirstValueColumn = 2;

QString Decimal(std::uint8_t value) {
    return QString::number(value);
}
} // namespace

// The workspace is held by reference, so it must outlive the window; its later changes appear only
// when a section is next shown.
SettingsEditor::SettingsEditor(const Workspace& ws)
    : FixedWindow(OuterSize, ControlsEnd, ScreenPlace), m_ws(ws) {
    setObjectName(QStringLiteral("Form3"));
    m_settingsGrid = new StringGrid(GridColumns, GridRows, this);
    m_settingsGrid->setObjectName(QStringLiteral("StringGrid1"));
    m_settingsGrid->setGeometry(StringGrid1Place);
    m_settingsGrid->SetColumnWidths({64, 110, 40, 36, 36, 32, 32, 37, 34, 34, 34, 36});
    m_settingsGrid->SetRowHeights(RowHeight);
    m_sectionBox = new QComboBox(this);
    m_sectionBox->setObjectName(QStringLiteral("ComboBox1"));
    m_sectionBox->setGeometry(ComboBox1Place);
    m_sectionBox->setEditable(true);
    // Typed text must not become an item, because an item's index serves as its section number.
    m_sectionBox->setInsertPolicy(QComboBox::NoInsert);
    setTabOrder(m_settingsGrid, m_sectionBox);
    Initialise();
    connect(m_sectionBox, &QComboBox::currentIndexChanged, this, &SettingsEditor::ShowChosenSection);
    connect(m_sectionBox, &QComboBox::editTextChanged, this, &SettingsEditor::ShowChosenSection);
}

void SettingsEditor::Initialise() {
    setWindowTitle(QString::fromUtf8(Captions::Form3));
    for (int c = 1; c < GridColumns; ++c)
        m_settingsGrid->SetCell(c, 0, ShownText(SettingHeaders[c - 1]));
    // "Reverb", "Inversion" and "Retrigger" are wider than their columns in any legible font; the
    // grid has the room, and the empty first column gives what more a wide font takes.
    m_settingsGrid->FitColumnsToTexts(EmptyColumn);
    const QSignalBlocker blocker(m_sectionBox);
    for (const char* name : CkfSectionNames)
        m_sectionBox->addItem(ShownText(name));
    m_sectionBox->setCurrentIndex(0);
    ShowChosenSection();
}

void SettingsEditor::ShowChosenSection() {
    // Typing need not move the current index, so the text itself is looked up; no match gives -1.
    const int k = m_sectionBox->findText(m_sectionBox->currentText(), Qt::MatchExactly);
    if (IsCkfSection(k))
        ShowSectionSettings(k);
}

void SettingsEditor::ShowSectionSettings(int j) {
    for (int p = 0; p < CkfParts; ++p) {
        const PartSetting& setting = m_ws.PatternSettings[j][p];
        const int row = p + 1;
        m_settingsGrid->SetCell(InstrumentColumn, row, ShownText(InstrumentName(setting.Tone)));
        // The order here fixes the columns: Tone goes to column 2, Break to column 9.
        const std::uint8_t values[] = {setting.Tone,   setting.Bank,   setting.Volume, setting.Pane,
                                       setting.Reverb, setting.Chorus, setting.Table,  setting.Break};
        int column = FirstValueColumn;
        for (const std::uint8_t value : values)
            m_settingsGrid->SetCell(column++, row, Decimal(value));
    }
}

} // namespace vorelin
