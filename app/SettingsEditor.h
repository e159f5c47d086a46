#pragma once
// The pattern settings editor: the eight settings of the five parts of one CKF section. It only
// shows them, and only when a section is chosen in its list.
#include "app/FixedWindow.h"
#include "workspace/Workspace.h"

class QComboBox;

namespace vorelin {

class StringGrid;

class SettingsEditor : public FixedWindow {
    Q_OBJECT
public:
    explicit SettingsEditor(const Workspace& ws);

    // Shows the settings of the CKF section chosen in the section list; with a text that names no
    // section the grid stays as it was.
    void ShowChosenSection();

    // The controls (StringGrid1 and ComboBox1 in the layout table), for the tests.
    StringGrid* SettingsGrid() const { return m_settingsGrid; }
    QComboBox* SectionBox() const { return m_sectionBox; }

private:
    // The caption, the grid's headers and the section list, before its handler is connected.
    void Initialise();
    void ShowSectionSettings(int j);

    const Workspace& m_ws;
    StringGrid* m_settingsGrid = nullptr;
    QComboBox* m_sectionBox = nullptr;
};

} // namespace vorelin
