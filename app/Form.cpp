/*
 * Sets a form's font, size and place when it is made and applies size and place once more from the
 * event loop after the first show; later shows leave both alone.
 */
#include "app/Form.h"

#include "app/FormGeometry.h"

#include <QTimer>

namespace vorelin {

Form::Form(QSize outer, QSize minimumClient, std::optional<QPoint> place)
    : m_outer(outer), m_minimumClient(minimumClient), m_place(place) {
    setFont(FormFont());
    ApplyGeometry();
}

void Form::ShowWithoutBlocking() {
    show();
    raise();
    activateWindow();
}

void Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QTimer::singleShot(0, this, [this] { ApplyGeometry(); });
}

void Form::ApplyGeometry() {
    // Sized before it is placed, since the centre depends on the size.
    SetOuterSize(*this, m_outer, m_minimumClient);
    if (m_place)
        move(*m_place);
    else
        CentreOnScreen(*this);
}

} // namespace vorelin
