#pragma once
// The program's three windows over its one workspace, made in the order the program starts them:
// the main window (which fills its views and its port list as it is made), the log window, the
// settings editor (which shows the first section as it is made). The log window and the editor
// start hidden; where the port list waits for the main window's first paint, so do they, so that
// the window a user sees first is up sooner.
#include "app/LogWindow.h"
#include "app/MainWindow.h"
#include "app/SettingsEditor.h"
#include "platform/Clock.h"
#include "platform/MidiOutput.h"
#include "workspace/Workspace.h"

#include <memory>

namespace vorelin {

class AppWindows {
public:
    AppWindows(MidiOutput& midi, Clock& clock, PortListing ports = PortListing::AtCreation);

    // The hidden windows, made here where they are not yet.
    LogWindow& Log();
    SettingsEditor& Editor();

    Workspace Ws;
    MainWindow Main;

private:
    void MakeHiddenWindows();

    std::unique_ptr<LogWindow> m_log;
    std::unique_ptr<SettingsEditor> m_editor;
};

} // namespace vorelin
