#pragma once
// What the core needs of the window framework: the modal message box, handling pending window
// messages, and word that a view changed while a command is still running. The window, the CLI
// and the tests each implement it; the core never shows anything itself.
#include <string>

namespace vorelin {

// The views that the core writes into, named after the workspace members that hold their content
// (EventListing is Workspace::Listing; ConversionLog is the log window's text, PatternSettings the
// settings editor's grid).
enum class View {
    StylePath,
    PpqnText,
    TimeSignatureText,
    LoadLog,
    EventListing,
    SectionLines,
    ChannelLines,
    PlayLog,
    GridCells,
    Repeat,
    ConversionLog,
    PatternSettings,
};

class UiServices {
public:
    virtual ~UiServices() = default;
    // Shows a modal message and returns when the user has closed it. Text in Windows-1252.
    virtual void ShowMessage(const std::string& text) = 0;
    // The same message with what the system said of the failure it reports (UTF-8), for the host
    // to show beside it; a host that cannot shows the message alone, and so does an empty reason.
    virtual void ShowFailure(const std::string& text, const std::string& /*reason*/) { ShowMessage(text); }
    // Handles all pending window messages (the player calls this while it waits), so any command
    // of the window can run inside it.
    virtual void ProcessMessages() {}
    // The core changed what view shows in the middle of a command, before it hands control back
    // to the host (ProcessMessages, ShowMessage): a play adds its count line to PlayLog between
    // passes. The host may show it at once. When a command returns the host shows every view
    // anew anyway, so changes on the way to that return need no word.
    virtual void ViewChanged(View /*view*/) {}
};

} // namespace vorelin
