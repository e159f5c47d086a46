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
constexpr QSize ControlsEnd{Memo1Place.right() + 1, Memo1Place.bottom() + 1};
} // namespace

TForm2::TForm2(const Workspace& ws) : FixedWindow(OuterSize, ControlsEnd, ScreenPlace), m_ws(ws) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QString::fromUtf8(Captions::Form2));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(Memo1Place);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TForm2::ShowLog() {
    std::vector<std::string> log = LogLines(m_ws);
    if (log == m_shownLog)
        return;
    Memo1->setPlainText(ShownLines(log));
    m_shownLog = std::move(log);
}

} // namespace vorelin
