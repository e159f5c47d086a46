#include "app/WindowGeometry.h"

#include <QApplication>
#include <QFontDatabase>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <optional>

namespace vorelin {

namespace {
// The layout was drawn for an 8-point interface font at 96 dpi, whose letters are narrower than
// those of the usual desktop fonts at the same height: the first family of these that the system
// has, at the pixel size whose texts keep within the layout's controls.
struct FontChoice {
    const char* Family;
    int Pixels;
};
constexpr FontChoice WindowFonts[] = {
    {"Tahoma", 11},                // Windows' own dialog font at 8 points
    {"DejaVu Sans Condensed", 10}, // Debian's fonts-dejavu-extra
};
constexpr int FallbackPixels = 10;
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

bool HasWindowFont() {
    for (const FontChoice& choice : WindowFonts)
        if (QFontDatabase::hasFamily(QString::fromLatin1(choice.Family)))
            return true;
    return false;
}

QFont WindowFont() {
    // Looked up once: each look for a family the system lacks asks the font configuration again,
    // which every window and message box would pay.
    static const std::optional<FontChoice> chosen = []() -> std::optional<FontChoice> {
        for (const FontChoice& choice : WindowFonts)
            if (QFontDatabase::hasFamily(QString::fromLatin1(choice.Family)))
                return choice;
        return std::nullopt;
    }();
    QFont font = QApplication::font();
    font.setPixelSize(FallbackPixels);
    if (chosen) {
        font.setFamily(QString::fromLatin1(chosen->Family));
        font.setPixelSize(chosen->Pixels);
    }
    return font;
}

} // namespace vorelin
