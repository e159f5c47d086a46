#include "app/FixedWindow.h"

#include "app/WindowGeometry.h"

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

void FixedWindow::ApplyGeometry() {
    SetOuterSize(*this, m_outer, m_minimumClient);
    if (m_place)
        move(*m_place);
    else
        CentreOnScreen(*this);
}

} // namespace vorelin
