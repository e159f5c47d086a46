#pragma once
// TForm3, the pattern settings editor: the eight settings of the five parts of one CKF section.
// It only shows them, and only when a section is chosen in its list.
#include "app/FixedWindow.h"
#include "workspace/Workspace.h"

class QComboBox;

namespace vorelin {

class StringGrid;

class TForm3 : public FixedWindow {
    Q_OBJECT
public:
    explicit TForm3(const Workspace& ws);

    // Shows the settings of the CKF section chosen in ComboBox1; with a text that names no
    // section the grid stays as it was.
    void ComboBox1Change();

    StringGrid* StringGrid1;
    QComboBox* ComboBox1;

private:
    void FormCreate();
    void ShowSettings(int j);

    const Workspace& m_ws;
};

} // namespace vorelin
