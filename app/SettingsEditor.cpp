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
constexpr QSize ControlsEnd{StringGrid1Place.right() + 1, StringGrid1Place.bottom() + 1};

constexpr int GridColumns = 12;
constexpr int GridRows = CkfParts + 1;
constexpr int RowHeight = 24;
constexpr int InstrumentColumn = 1;
constexpr int FirstValueColumn = 2;

QString Decimal(std::uint8_t value) {
    return QString::number(value);
}
} // namespace

TForm3::TForm3(const Workspace& ws) : FixedWindow(OuterSize, ControlsEnd, ScreenPlace), m_ws(ws) {
    setObjectName(QStringLiteral("Form3"));
    StringGrid1 = new StringGrid(GridColumns, GridRows, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(StringGrid1Place);
    StringGrid1->SetColumnWidths({64, 110, 40, 36, 36, 32, 32, 37, 34, 34, 34, 36});
    StringGrid1->SetRowHeights(RowHeight);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(ComboBox1Place);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    setTabOrder(StringGrid1, ComboBox1);
    FormCreate();
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TForm3::ComboBox1Change);
    connect(ComboBox1, &QComboBox::editTextChanged, this, &TForm3::ComboBox1Change);
}

void TForm3::FormCreate() {
    setWindowTitle(QString::fromUtf8(Captions::Form3));
    for (int c = 1; c < GridColumns; ++c)
        StringGrid1->SetCell(c, 0, ShownText(SettingHeaders[c - 1]));
    const QSignalBlocker blocker(ComboBox1);
    for (const char* name : CkfSectionNames)
        ComboBox1->addItem(ShownText(name));
    ComboBox1->setCurrentIndex(0);
    ComboBox1Change();
}

void TForm3::ComboBox1Change() {
    const int k = ComboBox1->findText(ComboBox1->currentText(), Qt::MatchExactly);
    if (IsCkfSection(k))
        ShowSettings(k);
}

void TForm3::ShowSettings(int j) {
    for (int p = 0; p < CkfParts; ++p) {
        const PartSetting& setting = m_ws.PatternSettings[j][p];
        const int row = p + 1;
        StringGrid1->SetCell(InstrumentColumn, row, ShownText(InstrumentName(setting.Tone)));
        const std::uint8_t values[] = {setting.Tone,   setting.Bank,   setting.Volume, setting.Pane,
                                       setting.Reverb, setting.Chorus, setting.Table,  setting.Break};
        int column = FirstValueColumn;
        for (const std::uint8_t value : values)
            StringGrid1->SetCell(column++, row, Decimal(value));
    }
}

} // namespace vorelin
