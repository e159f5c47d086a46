#include "app/WindowGeometry.h"

#include <QApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace vorelin {

namespace {
constexpr int WindowFontPixels = 11;
} // namespace

QSize FrameSize(const QWidget& window) {
    return window.frameGeometry().size() - window.geometry().size();
}

void SetOuterSize(QWidget& window, QSize outer, QSize minimumClient) {
    window.resize((outer - FrameSize(window)).expandedTo(minimumClient));
}

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

QFont WindowFont() {
    QFont font = QApplication::font();
    font.setPixelSize(WindowFontPixels);
    return font;
}

} // namespace vorelin
