#pragma once
// The window framework's services for the core: the modal message box, Qt's event processing as
// the message pump, and the refresh of a view that a command changed while it runs.
#include "platform/UiServices.h"

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace vorelin {

struct Message {
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QString Title;
    QString Text;
    // A second line under the text (the box's informative text): what the message is about, or
    // what the system said of the failure. None when empty.
    QString Detail = {};
};

// Shows one message and returns when the user has closed it. Tests put a recorder in its place,
// so that no modal loop waits for a click.
using MessageShower = std::function<void(QWidget* parent, const Message& message)>;

// The box the real one shows: an OK button, the windows' font, and wide enough for its caption.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const Message& message);
// The real one: that box, modal.
void ShowModalMessage(QWidget* parent, const Message& message);

class QtUiServices : public UiServices {
public:
    using ViewRefresher = std::function<void(View view)>;

    // refresher shows the view the core names anew from the workspace; refreshAll shows every
    // view, before each message box opens, so a box never stands over what its command replaced.
    QtUiServices(QWidget* parent, ViewRefresher refresher, std::function<void()> refreshAll);

    // The core's messages warn: each is a failure or a caution. While a file is in question
    // (InQuestion), its name is the second line.
    void ShowMessage(const std::string& text) override;
    // The reason is the second line, and goes to the failure log as well.
    void ShowFailure(const std::string& text, const std::string& reason) override;
    void ProcessMessages() override;
    void ViewChanged(View view) override;

    // The standard error box of a command that failed on a file or the system.
    void ShowError(const QString& text);
    // Why a command has nothing to do, or what it did.
    void ShowInformation(const QString& text);
    // A failure in a text the window put together (a port's name and the core's words); the
    // core's own messages come through ShowMessage.
    void ShowWarning(const QString& text);

    void SetMessageShower(MessageShower shower) { m_shower = std::move(shower); }
    // Where a failure and its reason are written down as well as shown, before the box opens.
    void SetFailureLog(std::function<void(const QString& line)> log) { m_failureLog = std::move(log); }

    // The file the core's messages are about while the returned guard lives: a load's.
    class FileInQuestion {
    public:
        FileInQuestion(QtUiServices& ui, const QString& path);
        ~FileInQuestion();
        FileInQuestion(const FileInQuestion&) = delete;
        FileInQuestion& operator=(const FileInQuestion&) = delete;

    private:
        QtUiServices& m_ui;
        QString m_before;
    };

private:
    void Show(const Message& message);

    QWidget* m_parent;
    QString m_fileInQuestion; // its name, as the user reads it
    ViewRefresher m_refresher;
    std::function<void()> m_refreshAll;
    MessageShower m_shower = ShowModalMessage;
    std::function<void(const QString& line)> m_failureLog;
};

} // namespace vorelin
