/*
 * Asks for the section of each AC7 element in a combo box and reports just the picks that differ
 * from the defaults. Each entry shows the name as Unicode but carries its raw bytes as item data,
 * and preselection and comparison both work on those bytes. The boxes and m_defaults run in
 * parallel, indexed by element, so their order must stay the same.
 */
#include "app/Ac7ElementDialog.h"

#include "app/Captions.h"
#include "app/CoreText.h"

#include <QByteArray>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace vorelin {

namespace {

// Copies the bytes unconverted, so a chosen name goes back to the core exactly as it came.
QByteArray Raw(const std::string& name) {
    return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
}

// The sections with notes, and the default too when it has none, so it can be preselected; an
// element that takes no section by default offers that first.
QComboBox* SectionBoxFor(QWidget* parent, const std::vector<std::string>& withNotes,
                         const std::string& fallback) {
    auto* box = new QComboBox(parent);
    if (fallback.empty())
        box->addItem(QString::fromUtf8(Captions::Ac7NoSection), QByteArray());
    else if (std::find(withNotes.begin(), withNotes.end(), fallback) == withNotes.end())
        box->addItem(ShownText(fallback), Raw(fallback));
    for (const std::string& name : withNotes)
        box->addItem(ShownText(name), Raw(name));
    // The branches above make sure the default has an entry, so this finds one to select.
    box->setCurrentIndex(box->findData(Raw(fallback)));
    return box;
}

} // namespace

Ac7ElementDialog::Ac7ElementDialog(QWidget* parent, const Workspace& ws, Ac7Generation generation)
    : QDialog(parent), m_defaults(DefaultAc7Sections(ws, generation)) {
    setWindowTitle(QString::fromUtf8(Captions::Ac7ElementDialogTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8(Captions::Ac7ElementDialogText), this));
    auto* form = new QFormLayout;
    const std::vector<std::string> withNotes = Ac7SectionsWithNotes(ws);
    const int count = Ac7ElementCount(generation);
    for (int e = 0; e < count; ++e) {
        // Needs a default for every element up to count. The dialog is the box's parent and
        // deletes it.
        m_boxes.push_back(SectionBoxFor(this, withNotes, m_defaults[static_cast<std::size_t>(e)]));
        form->addRow(QString::fromUtf8(Ac7ElementName(count, e)), m_boxes.back());
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QComboBox* Ac7ElementDialog::SectionBox(int e) const {
    // Element -1 gives the first box; front() relies on there being at least one element.
    return e >= 0 && e < static_cast<int>(m_boxes.size()) ? m_boxes[static_cast<std::size_t>(e)]
                                                          : m_boxes.front();
}

std::vector<Ac7ElementChoice> Ac7ElementDialog::Choices() const {
    std::vector<Ac7ElementChoice> choices;
    for (std::size_t e = 0; e < m_boxes.size(); ++e) {
        const QByteArray chosen = m_boxes[e]->currentData().toByteArray();
        // With defaults X and Y, changing only the second box to Z yields the single choice {1,
        // Z}; picking Y again yields none.
        if (chosen != Raw(m_defaults[e]))
            choices.push_back({static_cast<int>(e), chosen.toStdString()});
    }
    return choices;
}

bool AskAc7Sections(QWidget* parent, const Workspace& ws, Ac7Generation generation,
                    std::vector<Ac7ElementChoice>& choices) {
    Ac7ElementDialog dialog(parent, ws, generation);
    // Cancel returns before choices is written, so the caller's list stays as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choices = dialog.Choices();
    return true;
}

} // namespace vorelin
