/*
 * Puts messages of the core and the window into modal boxes, pumps Qt's events for the core and
 * passes on its view changes. The calls that show a message differ in icon and second line, and
 * meet in Show, which refreshes the views and then hands the message to a shower that can be
 * replaced. A guard object lends ShowMessage the name of a file for as long as the guard lives.
 */
#include "app/QtUiServices.h"

#include "app/Captions.h"
#include "app/CoreText.h"
#include "app/WindowGeometry.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>

#include <QCoreApplication>
#include <memory>
#include <utility>

namespace vorelin {

namespace {
// What a window manager's caption holds beside its title: the window's icon and three buttons,
// each about a caption high, and the caption's margins.
constexpr int CaptionExtras = 5;
constexpr double CaptionTitleScale = 1.25; // captions are set larger and bold
} // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const Message& message) {
    auto box =
        std::make_unique<QMessageBox>(message.Icon, message.Title, message.Text, QMessageBox::Ok, parent);
    box->setFont(WindowFont());
    if (!message.Detail.isEmpty())
        box->setInformativeText(message.Detail);
    // A short text makes a box too narrow for its caption, whose title the window manager then cuts.
    QFont caption = QApplication::font();
    caption.setBold(true);
    caption.setPointSizeF(caption.pointSizeF() * CaptionTitleScale);
    const QFontMetrics metrics(caption);
    // A title 120 pixels wide in a font 20 pixels high asks for 120 + 5 * 20 = 220 pixels.
    const int width = metrics.horizontalAdvance(message.Title) + CaptionExtras * metrics.height();
    // The spacer gets a row of its own below the last and spans every column, so it widens the box
    // without moving its contents. The cast is checked because the layout is Qt's choice: with
    // another kind, the box just keeps its own width.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    return box;
}

void ShowModalMessage(QWidget* parent, const Message& message) {
    MakeMessageBox(parent, message)->exec();
}

QtUiServices::QtUiServices(QWidget* parent, ViewRefresher refresher, std::function<void()> refreshAll)
    : m_parent(parent), m_refresher(std::move(refresher)), m_refreshAll(std::move(refreshAll)) {}

void QtUiServices::ShowMessage(const std::string& text) {
    Show(
        {QMessageBox::Warning, QString::fromUtf8(Captions::MessageTitle), ShownText(text), m_fileInQuestion});
}

void QtUiServices::ShowFailure(const std::string& text, const std::string& reason) {
    const QString why = QString::fromStdString(reason);
    if (m_failureLog)
        m_failureLog(why.isEmpty() ? ShownText(text)
                                   : Text(Captions::FailureLogLine).arg(ShownText(text), why));
    Show({QMessageBox::Warning, QString::fromUtf8(Captions::MessageTitle), ShownText(text), why});
}

// The name set before is kept, so guards can nest: one for b.ckf made inside one for a.ckf gives
// a.ckf back when it ends. They have to end in the reverse order of their making, and within the
// life of ui.
QtUiServices::FileInQuestion::FileInQuestion(QtUiServices& ui, const QString& path)
    : m_ui(ui), m_before(std::exchange(ui.m_fileInQuestion, QFileInfo(path).fileName())) {}

QtUiServices::FileInQuestion::~FileInQuestion() {
    m_ui.m_fileInQuestion = m_before;
}

void QtUiServices::Show(const Message& message) {
    if (m_refreshAll)
        m_refreshAll();
    m_shower(m_parent, message);
}

// Handles what is pending and returns without waiting for more. The window's handlers run inside
// this call, so a new command can start before the one that called has ended.
void QtUiServices::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtUiServices::ViewChanged(View view) {
    if (m_refresher)
        m_refresher(view);
}

void QtUiServices::ShowInformation(const QString& text) {
    Show({QMessageBox::Information, QString::fromUtf8(Captions::MessageTitle), text});
}

void QtUiServices::ShowWarning(const QString& text) {
    Show({QMessageBox::Warning, QString::fromUtf8(Captions::MessageTitle), text});
}

void QtUiServices::ShowError(const QString& text) {
    Show({QMessageBox::Critical, QString::fromUtf8(Captions::MessageTitle), text});
}

} // namespace vorelin
