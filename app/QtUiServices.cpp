#include "app/QtUiServices.h"

#include "app/Captions.h"
#include "app/CoreText.h"

#include <QCoreApplication>
#include <utility>

namespace vorelin {

void ShowModalMessage(QWidget* parent, const Message& message) {
    QMessageBox box(message.Icon, message.Title, message.Text, QMessageBox::Ok, parent);
    box.exec();
}

QtUiServices::QtUiServices(QWidget* parent, ViewRefresher refresher, std::function<void()> refreshAll)
    : m_parent(parent), m_refresher(std::move(refresher)), m_refreshAll(std::move(refreshAll)) {}

void QtUiServices::ShowMessage(const std::string& text) {
    Show({QMessageBox::NoIcon, QString::fromUtf8(Captions::MessageTitle), ShownText(text)});
}

void QtUiServices::Show(const Message& message) {
    if (m_refreshAll)
        m_refreshAll();
    m_shower(m_parent, message);
}

void QtUiServices::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtUiServices::ViewChanged(View view) {
    if (m_refresher)
        m_refresher(view);
}

void QtUiServices::ShowError(const QString& text) {
    Show({QMessageBox::Critical, QString::fromUtf8(Captions::MessageTitle), text});
}

} // namespace vorelin
