#pragma once
// The program's three windows over its one workspace, made in the order the program starts them:
// the main window (its FormCreate runs as it is made), the log window, the settings editor (its
// own FormCreate too). The log window and the editor start hidden.
#include "app/LogWindow.h"
#include "app/MainWindow.h"
#include "app/SettingsEditor.h"
#include "platform/Clock.h"
#include "platform/MidiOutput.h"
#include "workspace/Workspace.h"

namespace vorelin {

struct Forms {
    Forms(MidiOutput& midi, Clock& clock);

    Workspace Ws;
    TForm1 Form1;
    TForm2 Form2;
    TForm3 Form3;
};

} // namespace vorelin
