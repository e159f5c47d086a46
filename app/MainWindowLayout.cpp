// The main window's controls: kind, place and size in the client area, start text, hint and the
// order in which the keyboard focus moves through them.
#include "app/Captions.h"
#include "app/ListBox.h"
#include "app/MainWindow.h"
#include "app/StringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <algorithm>
#include <iterator>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace vorelin {

namespace {
constexpr QRect Button1Place{232, 8, 75, 25};
constexpr QRect Edit1Place{360, 8, 225, 21};
constexpr QRect ListBox1Place{16, 240, 145, 265};
constexpr QRect ListBox2Place{168, 240, 361, 225};
constexpr QRect Button3Place{136, 8, 75, 25};
constexpr QRect StringGrid2Place{0, 40, 785, 155};
constexpr QRect Button4Place{688, 208, 75, 25};
constexpr QRect Button5Place{568, 424, 75, 25};
constexpr QRect Edit4Place{440, 216, 49, 21};
constexpr QRect Button6Place{576, 208, 75, 25};
constexpr QRect CheckBox1Place{600, 8, 97, 17};
// Our own, under "Convert now!" and "Save CKF", whose conversions it times.
constexpr QRect CheckBox2Place{552, 240, 233, 17};
// Our own, under the timing box, from the left of "Convert now!" to the right of "Save CKF".
constexpr QRect Button7Place{576, 264, 187, 25};
constexpr QRect Panel1Place{8, 208, 529, 305};
constexpr QRect ComboBox1Place{552, 392, 169, 21};
constexpr QRect Label1Place{320, 8, 25, 13};
constexpr QRect Label6Place{576, 376, 56, 13};
// The labels on Panel1, in the panel's own coordinates.
constexpr QRect Label3Place{392, 16, 19, 13};
constexpr QRect Label4Place{40, 16, 59, 13};
constexpr QRect Label5Place{232, 16, 48, 13};

constexpr int GridColumns = CkfSections + 1;
constexpr int GridRows = CkfParts + 1;
constexpr int GridColumnWidth = 70;
constexpr int GridRowHeight = 24;

// Where a window's active caption fades to: the style panel's colour. Windows has it as a system colour;
// elsewhere it is the Windows default.
QColor ActiveCaptionGradient() {
#ifdef Q_OS_WIN
    const COLORREF colour = GetSysColor(COLOR_GRADIENTACTIVECAPTION);
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
#else
    return QColor(0xB9, 0xD1, 0xEA);
#endif
}

template <typename Control> Control* Place(Control* control, const char* name, const QRect& place) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    return control;
}

QPushButton* Button(QWidget* parent, const char* name, const QRect& place, const char* caption,
                    const char* hint = nullptr) {
    auto* button = Place(new QPushButton(Text(caption), parent), name, place);
    if (hint != nullptr)
        button->setToolTip(Text(hint));
    return button;
}

// A label grows to its text where the font is wider than the one it was measured in, as a label
// that sizes itself does; its place and height stay.
QLabel* Label(QWidget* parent, const char* name, const QRect& place, const char* caption) {
    auto* label = Place(new QLabel(Text(caption), parent), name, place);
    label->resize(std::max(place.width(), label->sizeHint().width()), place.height());
    return label;
}
} // namespace

void MainWindow::CreateControls() {
    m_loadButton = Button(this, "Button1", Button1Place, Captions::Button1, Captions::Button1Hint);
    m_stylePathEdit = Place(new QLineEdit(this), "Edit1", Edit1Place);
    m_sectionList = Place(new ListBox(DragSource::SectionList, this), "ListBox1", ListBox1Place);
    m_sectionList->setToolTip(Text(Captions::ListBox1Hint));
    m_channelList = Place(new ListBox(DragSource::ChannelList, this), "ListBox2", ListBox2Place);
    m_channelList->setToolTip(Text(Captions::ListBox2Hint));
    m_channelList->ShowWhole(MidiChannels);
    m_stopButton = Button(this, "Button3", Button3Place, Captions::Button3, Captions::Button3Hint);
    m_ckfGrid = Place(new StringGrid(GridColumns, GridRows, this), "StringGrid2", StringGrid2Place);
    m_ckfGrid->SetColumnWidths(GridColumnWidth);
    m_ckfGrid->SetRowHeights(GridRowHeight);
    m_ckfGrid->AcceptListDrops();
    m_ckfGrid->setToolTip(Text(Captions::StringGrid2Hint));
    m_saveButton = Button(this, "Button4", Button4Place, Captions::Button4, Captions::Button4Hint);
    m_logButton = Button(this, "Button5", Button5Place, Captions::Button5);
    m_timeSignatureEdit = Place(new QLineEdit(this), "Edit4", Edit4Place);
    m_timeSignatureEdit->setReadOnly(true);
    m_convertButton = Button(this, "Button6", Button6Place, Captions::Button6, Captions::Button6Hint);
    m_repeatBox = Place(new QCheckBox(Text(Captions::CheckBox1), this), "CheckBox1", CheckBox1Place);
    m_repeatBox->setToolTip(Text(Captions::CheckBox1Hint));
    m_timingBox = Place(new QCheckBox(Text(Captions::CheckBox2), this), "CheckBox2", CheckBox2Place);
    m_timingBox->setToolTip(Text(Captions::CheckBox2Hint));
    m_sendButton = Button(this, "Button7", Button7Place, Captions::Button7, Captions::Button7Hint);
    CreateStylePanel();
    m_portList = Place(new QComboBox(this), "ComboBox1", ComboBox1Place);
    m_portList->setEditable(true);
    m_portList->setInsertPolicy(QComboBox::NoInsert);
    Label(this, "Label1", Label1Place, Captions::Label1);
    Label(this, "Label6", Label6Place, Captions::Label6);
    SetTabOrder();
}

// The style panel lies behind the two lists and the time signature, which belong to the window,
// and holds their three labels.
void MainWindow::CreateStylePanel() {
    m_stylePanel = Place(new QFrame(this), "Panel1", Panel1Place);
    m_stylePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_stylePanel->setAutoFillBackground(true);
    QPalette palette = m_stylePanel->palette();
    palette.setColor(QPalette::Window, ActiveCaptionGradient());
    m_stylePanel->setPalette(palette);
    m_stylePanel->lower();
    m_barLabel = Label(m_stylePanel, "Label3", Label3Place, Captions::Label3);
    m_sectionsLabel = Label(m_stylePanel, "Label4", Label4Place, Captions::Label4);
    m_channelsLabel = Label(m_stylePanel, "Label5", Label5Place, Captions::Label5);
}

// The timing box and the send button, which are ours, come after the tabled controls.
void MainWindow::SetTabOrder() {
    QWidget* const order[] = {m_loadButton,        m_stylePathEdit, m_sectionList, m_channelList,
                              m_stopButton,        m_ckfGrid,       m_saveButton,  m_logButton,
                              m_timeSignatureEdit, m_convertButton, m_repeatBox,   m_portList,
                              m_timingBox,         m_sendButton};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

} // namespace vorelin
