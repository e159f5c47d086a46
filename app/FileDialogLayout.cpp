#include "app/FileDialogLayout.h"

#include "app/Captions.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

namespace vorelin {

namespace {
// The room the file names keep beside the size, type and date, in widths of an average letter.
constexpr int NameLetters = 32;
constexpr int NameColumn = 0;
} // namespace

std::unique_ptr<QFileDialog> MakeOpenStyleDialog(QWidget* parent, const QString& folder) {
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), folder,
                                                QString::fromUtf8(Captions::OpenDialog1Filter));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    FitFileColumns(*dialog);
    return dialog;
}

void FitFileColumns(QFileDialog& dialog) {
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (files == nullptr)
        return; // the system's dialog, which lays itself out
    QHeaderView* header = files->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    // The other columns follow the files as they are listed; the dialog grows with them.
    QObject::connect(header, &QHeaderView::sectionResized, &dialog, [&dialog, files, header](int column) {
        if (column == NameColumn)
            return;
        int others = 0;
        for (int c = 0; c < header->count(); ++c)
            if (c != NameColumn)
                others += header->sectionSize(c);
        const int needed = others + NameLetters * files->fontMetrics().averageCharWidth() +
                           (dialog.width() - files->viewport()->width());
        if (needed > dialog.width())
            dialog.resize(needed, dialog.height());
    });
}

} // namespace vorelin
