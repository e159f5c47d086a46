#pragma once
// The windows' sizes and places, given like their controls' in pixels at 96 dpi; Qt scales them
// on screens of other densities.
#include <QFont>
#include <QSize>

class QWidget;

namespace vorelin {

// Gives the window the outer size outer, frame and caption included, as far as the window
// system lets the client area keep at least minimumClient (where its controls end). The frame is
// only known once the window is shown, so call it again from the first show.
void SetOuterSize(QWidget& window, QSize outer, QSize minimumClient);

// What the window system adds around the client area: frame and caption; empty until the window
// manager has framed the window, and on a platform without one.
QSize FrameSize(const QWidget& window);

// Places the window in the centre of its screen's available area.
void CentreOnScreen(QWidget& window);

// The windows' font, whatever the desktop's: one whose texts fit the controls laid out for an
// 8-point interface font at 96 dpi (a condensed family at 10 pixels on Debian), else the
// application's family at 10 pixels.
QFont WindowFont();
// Whether the system has one of the fonts the layout's texts were fitted to.
bool HasWindowFont();

} // namespace vorelin
