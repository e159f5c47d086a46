#pragma once
// The file dialogs as the program shows them. Where the system has no dialog of its own, Qt's
// lists the files with their size, type and date: those columns take their texts' width and the
// dialog grows so that the names keep room beside them.
#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

namespace vorelin {

// The open dialog for a style (one filter, "*.sty"), starting in folder.
std::unique_ptr<QFileDialog> MakeOpenStyleDialog(QWidget* parent, const QString& folder);
// Fits the columns of a dialog of Qt's own; nothing for the system's.
void FitFileColumns(QFileDialog& dialog);

} // namespace vorelin
