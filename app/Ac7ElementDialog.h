#pragma once
// The dialog after an AC7 file is chosen: which style section each element is made of, each
// preselected with the one the conversion takes unless told, so OK untouched saves what the CLI
// saves.
#include "convert/Ac7Conversion.h"
#include "workspace/Workspace.h"

#include <QDialog>
#include <vector>

class QComboBox;

namespace vorelin {

class Ac7ElementDialog : public QDialog {
    Q_OBJECT
public:
    Ac7ElementDialog(QWidget* parent, const Workspace& ws, Ac7Generation generation);

    // Element e's list of sections (0-based), the first for a bad e.
    QComboBox* SectionBox(int e) const;
    // The elements whose section is not their default, with the section chosen.
    std::vector<Ac7ElementChoice> Choices() const;

private:
    std::vector<QComboBox*> m_boxes;
    std::vector<std::string> m_defaults;
};

// Shows the dialog: on OK true and the choices, on Cancel false.
bool AskAc7Sections(QWidget* parent, const Workspace& ws, Ac7Generation generation,
                    std::vector<Ac7ElementChoice>& choices);

} // namespace vorelin
