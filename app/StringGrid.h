#pragma once
// A grid of text cells addressed (column, row) with one fixed header row and one fixed header
// column, drawn as headers; no scroll bars, no typing into cells. The header cells are cells of
// the grid like the others, so a press or a drop on them names their column and row.
#include "convert/SectionAssignment.h"
#include "playback/Audition.h"

#include <QList>
#include <QTableWidget>
#include <initializer_list>
#include <optional>

namespace vorelin {

class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    StringGrid(int columns, int rows, QWidget* parent);

    void SetColumnWidths(int width);
    void SetColumnWidths(std::initializer_list<int> widths);
    void SetRowHeights(int height);

    QString Cell(int column, int row) const;
    // The room a cell's text leaves on either side within its column.
    int TextMargin() const;
    // Widens the columns whose texts would be cut, as a label grows to its text, now and whenever
    // the texts or the font change; what they then take beyond the grid's width comes out of
    // spareColumn, a column that shows nothing.
    void FitColumnsToTexts(int spareColumn);
    // Sets a cell's text; nothing for a cell outside the grid.
    void SetCell(int column, int row, const QString& text);

    // The keyboard back on the first cell that is not a header. No cell is ever highlighted, and
    // the keyboard's cell is marked only while the keyboard moves in the grid.
    void ClearHighlight();
    bool MarksKeyboardCell() const { return m_marksKeyboardCell; }

    // Lines dragged from this program's two list boxes are accepted anywhere over the grid.
    void AcceptListDrops();

signals:
    // Any mouse button pressed, as the core names it; column and row are -1 where the pointer is
    // outside every cell.
    void MouseDown(MouseButton button, int column, int row);
    // A list line dropped; column and row as for MouseDown.
    void ListLineDropped(DragSource source, int column, int row);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool IsFixed(int column, int row) const { return column == 0 || row == 0; }
    // point is in the viewport's coordinates.
    void AcceptOrRefuse(QDropEvent* event);
    void Drop(QDropEvent* event, QPoint point);
    // A drag over the grid's frame reaches the grid itself, not its viewport.
    bool FrameDragEvent(QEvent* event);

    // The widths set, which a fit starts from.
    QList<int> m_widths;
    std::optional<int> m_spareColumn; // set: the columns are fitted to their texts
    void FitColumns();

    bool m_acceptListDrops = false;
    bool m_marksKeyboardCell = false;
};

} // namespace vorelin
