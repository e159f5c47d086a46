#pragma once
// The log window: the trace of the last part conversion or CKF section audition. Its text can be
// typed into; nothing reads what is typed.
#include "app/FixedWindow.h"
#include "workspace/Workspace.h"

#include <QString>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace vorelin {

class LogWindow : public FixedWindow {
    Q_OBJECT
public:
    explicit LogWindow(const Workspace& ws);

    // Shows the conversion log when it changed since it was last shown, so what the user typed
    // stays until a command writes a new log.
    void ShowLog();
    // Adds a line under the log, until the next log that differs replaces them both.
    void AddNote(const QString& line);

    // The log's text box (Memo1 in the layout table), for the tests.
    QPlainTextEdit* LogText() const { return m_logText; }

private:
    const Workspace& m_ws;
    std::vector<std::string> m_shownLog;
    QPlainTextEdit* m_logText = nullptr;
};

} // namespace vorelin
