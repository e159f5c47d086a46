#include "app/StringGrid.h"

#include "app/ListBox.h"

#include <QDropEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

namespace vorelin {

namespace {
// Draws the keyboard's cell as the others unless the keyboard is in use: a cell pressed with the
// mouse has been played or erased, and a mark left on it would say it is chosen.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(StringGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell(option);
        if (!m_grid.MarksKeyboardCell())
            cell.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, cell, index);
    }

private:
    StringGrid& m_grid;
};

// The core tells only the left and the right button from the others.
MouseButton CoreButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::RightButton:
        return MouseButton::Right;
    default:
        return MouseButton::Other;
    }
}
} // namespace

StringGrid::StringGrid(int columns, int rows, QWidget* parent) : QTableWidget(rows, columns, parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The last column and row take what the others leave, so the cells fill the grid's box.
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setStretchLastSection(true);
    // The layout's widths and heights hold in every style and font: a header's own minimum, which
    // the Windows style takes from its font, would widen narrow columns past the grid's box.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A press plays or erases a cell and is over: a highlight left on it would say it is chosen.
    setSelectionMode(QAbstractItemView::NoSelection);
    setTabKeyNavigation(false); // Tab moves on to the next control
    setWordWrap(false);
    setItemDelegate(new CellDelegate(*this));
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            auto* item = new QTableWidgetItem;
            if (IsFixed(column, row)) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(palette().button());
                item->setForeground(palette().buttonText());
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            setItem(row, column, item);
        }
    }
    ClearHighlight();
}

// The keyboard starts on the first cell that is not a header.
void StringGrid::ClearHighlight() {
    // NoUpdate moves the current cell without selecting it, so no cell is left highlighted.
    clearSelection();
    if (columnCount() > 1 && rowCount() > 1)
        selectionModel()->setCurrentIndex(model()->index(1, 1), QItemSelectionModel::NoUpdate);
}

void StringGrid::SetColumnWidths(int width) {
    m_widths = QList<int>(columnCount(), width);
    FitColumns();
}

void StringGrid::SetColumnWidths(std::initializer_list<int> widths) {
    m_widths = QList<int>(widths);
    m_widths.resize(columnCount(), columnWidth(static_cast<int>(m_widths.size())));
    FitColumns();
}

void StringGrid::SetRowHeights(int height) {
    for (int row = 0; row < rowCount(); ++row)
        setRowHeight(row, height);
}

QString StringGrid::Cell(int column, int row) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell == nullptr ? QString() : cell->text();
}

// A cell's hint is its whole text, which a narrow column may cut; an empty cell shows the grid's.
void StringGrid::SetCell(int column, int row, const QString& text) {
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr || cell->text() == text)
        return;
    cell->setText(text);
    cell->setData(Qt::ToolTipRole, text.isEmpty() ? QVariant() : QVariant(text));
    if (m_spareColumn)
        FitColumns();
}

int StringGrid::TextMargin() const {
    // Qt's styles leave this same margin on either side of an item's text.
    return style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
}

void StringGrid::FitColumnsToTexts(int spareColumn) {
    m_spareColumn = spareColumn;
    FitColumns();
}

void StringGrid::FitColumns() {
    QList<int> widths = m_widths;
    if (m_spareColumn) {
        int total = 0;
        for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
            for (int row = 0; row < rowCount(); ++row)
                widths[column] = std::max(widths[column], fontMetrics().horizontalAdvance(Cell(column, row)) +
                                                              2 * TextMargin());
            total += widths[column];
        }
        int& spare = widths[*m_spareColumn];
        spare = std::max(spare - std::max(total - contentsRect().width(), 0), 2 * TextMargin());
    }
    for (int column = 0; column < static_cast<int>(widths.size()); ++column)
        setColumnWidth(column, widths[column]);
}

void StringGrid::changeEvent(QEvent* event) {
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitColumns();
}

void StringGrid::AcceptListDrops() {
    m_acceptListDrops = true;
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    m_marksKeyboardCell = true;
    viewport()->update();
    QTableWidget::keyPressEvent(event);
}

void StringGrid::focusInEvent(QFocusEvent* event) {
    m_marksKeyboardCell = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QTableWidget::focusInEvent(event);
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    m_marksKeyboardCell = false;
    QTableWidget::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    emit MouseDown(CoreButton(event->button()), columnAt(point.x()), rowAt(point.y()));
}

void StringGrid::AcceptOrRefuse(QDropEvent* event) {
    if (m_acceptListDrops && ListLineSource(event->mimeData()) != DragSource::Other) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        // Qt offers a refused drag to the parent widget next, so a file dragged over the grid can
        // still reach the window's own handlers.
        event->ignore();
    }
}

void StringGrid::Drop(QDropEvent* event, QPoint point) {
    AcceptOrRefuse(event);
    // Column and row are looked up separately; either is -1 where the point lies outside the
    // cells.
    if (event->isAccepted())
        emit ListLineDropped(ListLineSource(event->mimeData()), columnAt(point.x()), rowAt(point.y()));
}

void StringGrid::dragEnterEvent(QDragEnterEvent* event) {
    AcceptOrRefuse(event);
}

void StringGrid::dragMoveEvent(QDragMoveEvent* event) {
    AcceptOrRefuse(event);
}

void StringGrid::dropEvent(QDropEvent* event) {
    Drop(event, event->position().toPoint());
}

bool StringGrid::FrameDragEvent(QEvent* event) {
    auto* drag = static_cast<QDropEvent*>(event);
    // This position counts from the frame's corner, while columnAt and rowAt expect viewport
    // coordinates, so it is mapped first; dropEvent gets viewport coordinates already.
    if (event->type() == QEvent::Drop)
        Drop(drag, viewport()->mapFrom(this, drag->position().toPoint()));
    else
        AcceptOrRefuse(drag);
    return true;
}

bool StringGrid::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // The base class does not pass the frame's own drag events to the drag handlers, so
        // without this case a line dropped on the border would be lost.
        return FrameDragEvent(event);
    default:
        return QTableWidget::event(event);
    }
}

} // namespace vorelin
