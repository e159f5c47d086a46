#pragma once
// A list box whose lines can be dragged onto the CKF grid. A drag carries, besides the list's
// usual data, which of the two lists it left, so the grid can tell its own lists from any other
// drag (another widget, another program).
//
// Its lines are drawn whole in whatever font the system gives: the rows are as high as the font's
// lines, and where the font is too large for the list's fixed box (a wider face, a taller one)
// the lines take the largest size of it that fits. The selected line is drawn in the palette's
// selection colours, whether or not the window is active, as the style of some systems would not.
#include "convert/SectionAssignment.h"

#include <QFont>
#include <QListWidget>
#include <string>
#include <vector>

class QMimeData;

namespace vorelin {

inline constexpr const char* ListLineMimeType = "application/x-vorelin-list-line";

// Which list a drag left: SectionList or ChannelList for a line of this program's lists, Other
// for anything else (a drag of another program that names a list too).
DragSource ListLineSource(const QMimeData* data);

class ListBox : public QListWidget {
    Q_OBJECT
public:
    ListBox(DragSource source, QWidget* parent);

    // The room a line's text leaves on either side within the list.
    static constexpr int TextMargin = 2;

    // The selected line, -1 when none is.
    int SelectedLine() const;
    // Shows the core's lines (Windows-1252) with line selected (-1: none), without signals.
    // The lines are only replaced when they changed, so the list keeps its scroll position.
    void ShowLines(const std::vector<std::string>& lines, int selected);

    // The list shows this many lines whole, without a scroll bar (the sixteen channels); 0, as
    // at first: as many as its lines' font lets it, with a scroll bar for the rest.
    void ShowWhole(int lines);
    // The font the lines are drawn in, and the height of a row.
    const QFont& LineFont() const { return m_lineFont; }
    int RowHeight() const { return m_rowHeight; }

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    // A line is copied onto the grid, never moved out of the list.
    void startDrag(Qt::DropActions supportedActions) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Chooses the lines' font and row height for the lines shown now and the list's box.
    void FitLines();
    // Whether the lines fit at this font, and the row height they then have.
    bool Fits(const QFont& font, int& rowHeight) const;

    DragSource m_source;
    std::vector<std::string> m_shownLines;
    int m_wholeLines = 0;
    QFont m_lineFont;
    int m_rowHeight = 0;
};

} // namespace vorelin
