#pragma once
// A list box whose lines can be dragged onto the CKF grid. A drag carries, besides the list's
// usual data, which of the two lists it left, so the grid can tell its own lists from any other
// drag (another widget, another program).
#include "convert/SectionAssignment.h"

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

    // How much nearer the edges a line's text is drawn than the style's margin would have it.
    static constexpr int ExtraTextRoom = 1;

    // The selected line, -1 when none is.
    int SelectedLine() const;
    // Shows the core's lines (Windows-1252) with line selected (-1: none), without signals.
    // The lines are only replaced when they changed, so the list keeps its scroll position.
    void ShowLines(const std::vector<std::string>& lines, int selected);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    // A line is copied onto the grid, never moved out of the list.
    void startDrag(Qt::DropActions supportedActions) override;

private:
    DragSource m_source;
    std::vector<std::string> m_shownLines;
};

} // namespace vorelin
