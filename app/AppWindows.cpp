/*
 * Puts up the main window first and makes the two hidden ones on first need, either at once, after
 * the first paint, or when an accessor asks sooner.
 */
#include "app/AppWindows.h"

namespace vorelin {

AppWindows::AppWindows(MidiOutput& midi, Clock& clock, PortListing ports) : Main(Ws, midi, clock, ports) {
    if (ports == PortListing::AfterFirstPaint)
        Main.AfterFirstPaint([this] { MakeHiddenWindows(); });
    else
        MakeHiddenWindows();
}

LogWindow& AppWindows::Log() {
    MakeHiddenWindows();
    return *m_log;
}

SettingsEditor& AppWindows::Editor() {
    MakeHiddenWindows();
    return *m_editor;
}

void AppWindows::MakeHiddenWindows() {
    // Both windows are made together, so testing one is enough, and the deferred call does nothing
    // after an accessor came first.
    if (m_log != nullptr)
        return;
    m_log = std::make_unique<LogWindow>(Ws);
    m_editor = std::make_unique<SettingsEditor>(Ws);
    Main.AttachWindows(*m_log, *m_editor);
}

} // namespace vorelin
