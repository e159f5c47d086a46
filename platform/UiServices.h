#pragma once
// What the core needs of the window framework: the modal message box, handling pending
// window messages, and the state of the Repeat box. The window, the CLI and the tests each
// implement it; the core never shows anything itself.
#include <string>

namespace vorelin {

class UiServices {
public:
    virtual ~UiServices() = default;
    // Shows a modal message and returns when the user has closed it. Text in Windows-1252.
    virtual void ShowMessage(const std::string& text) = 0;
    // Handles all pending window messages (the player calls this while it waits).
    virtual void ProcessMessages() {}
    // Whether the main window's "Repeat" box is ticked.
    virtual bool RepeatChecked() const { return false; }
};

} // namespace vorelin
