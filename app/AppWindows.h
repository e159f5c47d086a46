#pragma once
// The program's three windows over its one workspace, made in the order the program starts them:
// the main window (which fills its views and its port list as it is made), the log window, the
// settings editor (which shows the first section as it is made). The log window and the editor
// start hidden.
#include "app/LogWindow.h"
#include "app/MainWindow.h"
#include "app/SettingsEditor.h"
#include "platform/Clock.h"
#include "platform/MidiOutput.h"
#include "workspace/Workspace.h"

namespace vorelin {

struct AppWindows {
    AppWindows(MidiOutput& midi, Clock& clock, PortListing ports = PortListing::AtCreation);

    Workspace Ws;
    MainWindow Main;
    LogWindow Log;
    SettingsEditor Editor;
};

} // namespace vorelin
