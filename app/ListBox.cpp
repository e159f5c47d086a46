#include "app/ListBox.h"

#include "app/CoreText.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

namespace vorelin {

namespace {
// A row's height beyond its font's, where the list has the room: a pixel above and below.
constexpr int RowSpacing = 2;
// The smallest size a line's font is made to fit: past it, a line too long for the list is cut.
constexpr int MinLinePixels = 8;

// Draws a line in the list's line font, the selected one in the palette's active selection
// colours: some styles draw a selection a shade away from the list's background, and others
// grey it out while the window is not the active one, where the user cannot find it.
class LineDelegate : public QStyledItemDelegate {
public:
    explicit LineDelegate(ListBox& list) : QStyledItemDelegate(&list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QPalette::ColorGroup group =
            option.state.testFlag(QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
        painter->save();
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        painter->setFont(m_list.LineFont());
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect text = option.rect.adjusted(ListBox::TextMargin, 0, -ListBox::TextMargin, 0);
        const QString line = index.data(Qt::DisplayRole).toString();
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(m_list.LineFont()).elidedText(line, Qt::ElideRight, text.width()));
        painter->restore();
        if (option.state.testFlag(QStyle::State_HasFocus)) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.backgroundColor =
                option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
            m_list.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &m_list);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& index) const override {
        const int width =
            QFontMetrics(m_list.LineFont()).horizontalAdvance(index.data(Qt::DisplayRole).toString());
        return {width + 2 * ListBox::TextMargin, m_list.RowHeight()};
    }

private:
    ListBox& m_list;
};

// The payload names the process as well as the list, so a line dragged from another running
// copy of the program is not taken for one of ours.
QByteArray Payload(DragSource source) {
    const char* list = source == DragSource::SectionList ? "ListBox1" : "ListBox2";
    return QByteArray::number(QCoreApplication::applicationPid()) + ' ' + list;
}
} // namespace

DragSource ListLineSource(const QMimeData* data) {
    if (data == nullptr || !data->hasFormat(QString::fromLatin1(ListLineMimeType)))
        return DragSource::Other;
    const QByteArray payload = data->data(QString::fromLatin1(ListLineMimeType));
    for (const DragSource source : {DragSource::SectionList, DragSource::ChannelList})
        if (payload == Payload(source))
            return source;
    return DragSource::Other;
}

ListBox::ListBox(DragSource source, QWidget* parent) : QListWidget(parent), m_source(source) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Lines are cut at the edge, as the list draws them; a scroll bar would hide two of them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setItemDelegate(new LineDelegate(*this));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    FitLines();
}

int ListBox::SelectedLine() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.front());
}

void ListBox::ShowLines(const std::vector<std::string>& lines, int selected) {
    const QSignalBlocker blocker(this);
    if (lines != m_shownLines || count() != static_cast<int>(lines.size())) {
        clear();
        for (const std::string& line : lines)
            addItem(ShownText(line));
        m_shownLines = lines;
        FitLines();
    }
    if (selected >= 0 && selected < count()) {
        setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
    } else {
        clearSelection();
        setCurrentRow(-1);
    }
}

void ListBox::ShowWhole(int lines) {
    m_wholeLines = lines;
    FitLines();
}

bool ListBox::Fits(const QFont& font, int& rowHeight) const {
    const QFontMetrics metrics(font);
    const QRect room = contentsRect();
    rowHeight = metrics.height() + RowSpacing;
    if (m_wholeLines > 0) {
        if (m_wholeLines * metrics.height() > room.height())
            return false;
        rowHeight = std::min(rowHeight, room.height() / m_wholeLines);
    }
    const bool scrolls = count() * rowHeight > room.height();
    const int width =
        room.width() - (scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0);
    for (int line = 0; line < count(); ++line)
        if (metrics.horizontalAdvance(item(line)->text()) + 2 * TextMargin > width)
            return false;
    return true;
}

void ListBox::FitLines() {
    QFont fitted = font();
    int rowHeight = 0;
    for (int pixels = QFontInfo(font()).pixelSize(); pixels >= MinLinePixels; --pixels) {
        fitted.setPixelSize(pixels);
        if (Fits(fitted, rowHeight))
            break;
    }
    if (fitted == m_lineFont && rowHeight == m_rowHeight)
        return;
    m_lineFont = fitted;
    m_rowHeight = rowHeight;
    doItemsLayout();
    viewport()->update();
}

void ListBox::changeEvent(QEvent* event) {
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitLines();
}

void ListBox::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    FitLines();
}

QStringList ListBox::mimeTypes() const {
    return QListWidget::mimeTypes() << QString::fromLatin1(ListLineMimeType);
}

QMimeData* ListBox::mimeData(const QList<QListWidgetItem*>& items) const {
    QMimeData* lines = QListWidget::mimeData(items);
    if (lines != nullptr)
        lines->setData(QString::fromLatin1(ListLineMimeType), Payload(m_source));
    return lines;
}

void ListBox::startDrag(Qt::DropActions /*supportedActions*/) {
    QListWidget::startDrag(Qt::CopyAction);
}

} // namespace vorelin
