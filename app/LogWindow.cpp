/*
 * Lays out one text box in a fixed window and refills it from the workspace's log, comparing
 * against the lines last shown rather than the box's text.
 */
#include "app/LogWindow.h"

#include "app/Captions.h"
#include "app/CoreText.h"

#include <QPlainTextEdit>
#include <QRect>

namespace vorelin {

namespace {
constexpr QSize OuterSize{544, 375};
constexpr QPoint ScreenPlace{188, 191};
constexpr QRect Memo1Place{64, 64, 377, 249};
// QRect::right() is left + width - 1, hence the added 1: 64 + 377 = 441 wide, 64 + 249 = 313 high.
constexpr QSize ControlsEnd{Memo1Place.right() + 1, Memo1Place.bottom() + 1};
} // namespace

LogWindow::LogWindow(const Workspace& ws) : FixedWindow(OuterSize, ControlsEnd, ScreenPlace), m_ws(ws) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QString::fromUtf8(Captions::Form2));
    m_logText = new QPlainTextEdit(this);
    m_logText->setObjectName(QStringLiteral("Memo1"));
    m_logText->setGeometry(Memo1Place);
    m_logText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_logText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_logText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void LogWindow::ShowLog() {
    std::vector<std::string> log = LogLines(m_ws);
    if (log == m_shownLog)
        return;
    m_logText->setPlainText(ShownLines(log));
    m_shownLog = std::move(log);
}

void LogWindow::AddNote(const QString& line) {
    // Leaves m_shownLog alone, so showing the same log again keeps the note.
    m_logText->appendPlainText(line);
}

} // namespace vorelin
