#include "app/ListBox.h"

#include "app/CoreText.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace vorelin {

namespace {
// A list line's text starts 2 pixels from the list's edge, as the layout's lists draw it; the
// style would leave 3 on either side, a pixel more than the longest section lines have.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem line(option);
        line.rect.adjust(-ListBox::ExtraTextRoom, 0, ListBox::ExtraTextRoom, 0);
        QStyledItemDelegate::paint(painter, line, index);
    }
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
    setItemDelegate(new LineDelegate(this));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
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
    }
    if (selected >= 0 && selected < count()) {
        setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
    } else {
        clearSelection();
        setCurrentRow(-1);
    }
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
