#pragma once
// TForm2, the log window: the trace of the last part conversion or CKF section audition. Its
// text can be typed into; nothing reads what is typed.
#include "app/FixedWindow.h"
#include "workspace/Workspace.h"

#include <string>
#include <vector>

class QPlainTextEdit;

namespace vorelin {

class TForm2 : public FixedWindow {
    Q_OBJECT
public:
    explicit TForm2(const Workspace& ws);

    // Shows the conversion log when it changed since it was last shown, so what the user typed
    // stays until a command writes a new log.
    void ShowLog();

    QPlainTextEdit* Memo1;

private:
    const Workspace& m_ws;
    std::vector<std::string> m_shownLog;
};

} // namespace vorelin
