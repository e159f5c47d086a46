#pragma once
// A top-level window laid out in fixed pixels at 96 dpi (Qt scales them on denser screens): its
// outer size, frame and caption included, and its place on the screen. The window manager tells
// the frame only after the window is shown, and later than the show: the size follows every
// change of the frame, and the place is applied again when the frame is first known.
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

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ApplyGeometry();
    // Sizes the window anew when its frame has changed, and places it anew the first time it has
    // one: before that the window was placed without it.
    void FollowFrame();

    QSize m_outer;
    QSize m_minimumClient;
    std::optional<QPoint> m_place;
    bool m_shown = false;
    QSize m_frame; // the frame the size was last worked out with
    bool m_placedWithFrame = false;
};

} // namespace vorelin
