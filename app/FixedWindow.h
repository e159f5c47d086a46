#pragma once
// A top-level window laid out in fixed pixels at 96 dpi (Qt scales them on denser screens): its
// outer size, frame and caption included, and its place on the screen. The window system tells
// the frame only once the window is shown, so both are applied again at the first show.
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <optional>

namespace vorelin {

class FixedWindow : public QWidget {
public:
    // Shows the window beside the others without waiting for it to be closed.
    void ShowWithoutBlocking();

protected:
    // place is the outer top-left corner on the screen; without it the window is centred.
    // minimumClient is where the controls end: the client area never gets smaller.
    FixedWindow(QSize outer, QSize minimumClient, std::optional<QPoint> place);

    void showEvent(QShowEvent* event) override;

private:
    void ApplyGeometry();

    QSize m_outer;
    QSize m_minimumClient;
    std::optional<QPoint> m_place;
    bool m_shown = false;
};

} // namespace vorelin
