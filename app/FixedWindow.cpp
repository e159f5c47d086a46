/*
 * Sizes and places a window from its outer measures: in the constructor, once more from the event
 * loop after the first show, and later when a move or resize event finds a changed frame.
 */
#include "app/FixedWindow.h"

#include "app/WindowGeometry.h"

#include <QEvent>
#include <QTimer>

namespace vorelin {

FixedWindow::FixedWindow(QSize outer, QSize minimumClient, std::optional<QPoint> place)
    : m_outer(outer), m_minimumClient(minimumClient), m_place(place) {
    setFont(WindowFont());
    ApplyGeometry();
}

void FixedWindow::ShowWithoutBlocking() {
    show();
    raise();
    activateWindow();
}

void FixedWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QTimer::singleShot(0, this, [this] { ApplyGeometry(); });
}

// The window manager's answer to a show or a resize comes as a move or a resize of the window.
bool FixedWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (m_shown && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        FollowFrame();
    return handled;
}

void FixedWindow::ApplyGeometry() {
    // Stored before the resize and the move, whose own events come back to FollowFrame and stop
    // there at an unchanged frame.
    m_frame = FrameSize(*this);
    SetOuterSize(*this, m_outer, m_minimumClient);
    if (m_place)
        move(*m_place);
    else
        CentreOnScreen(*this);
    // Stays false while the frame has no width or no height. Once true, a changed frame only
    // resizes the window, so it stays where the user moved it.
    m_placedWithFrame = !m_frame.isEmpty();
}

void FixedWindow::FollowFrame() {
    const QSize frame = FrameSize(*this);
    if (frame == m_frame)
        return;
    if (!m_placedWithFrame) {
        ApplyGeometry();
        return;
    }
    m_frame = frame;
    SetOuterSize(*this, m_outer, m_minimumClient);
}

} // namespace vorelin
