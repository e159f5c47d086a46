/*
 * Settles the path and the format of a save, and builds the boxes and texts around it. A SaveType
 * is also the index of its filter in the dialog's list, so the enum and that list have to keep the
 * same order. The type found there and the name typed then go through SaveTargetOf, where a known
 * extension outweighs the type.
 */
#include "app/SaveDialog.h"

#include "ac7/Ac7Reader.h"
#include "app/Captions.h"
#include "app/CoreText.h"
#include "app/QtUiServices.h"
#include "ckf/CkfReader.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace vorelin {

namespace {

bool IsAc7Type(int type) {
    return type == SaveAsAc7Twelve || type == SaveAsAc7Six;
}

} // namespace

QString SaveSuffix(int type) {
    return Text(type == SaveAsCkf ? Captions::CkfSuffix : Captions::Ac7Suffix);
}

// With the twelve-element type chosen, "song.ckf" is still saved as CKF; with the CKF type chosen,
// "song.ac7" becomes a twelve-element AC7. "song" and "song." both become "song.ckf" under the CKF
// type.
SaveTarget SaveTargetOf(const QString& typed, int chosenType) {
    // The core's name tests, which the CLI's output name goes by too.
    const std::string name = CorePath(typed);
    if (IsCkfFile(name, {}))
        return {typed, SaveAsCkf};
    if (IsAc7Name(name))
        return {typed, IsAc7Type(chosenType) ? chosenType : SaveAsAc7Twelve};
    // "song." ends in the dot its extension needs.
    const QString dot = typed.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
    return {typed + dot + SaveSuffix(chosenType), chosenType};
}

std::pair<QString, int> AskRhythmFile(QWidget* parent, const QString& path) {
    const QStringList types = {Text(Captions::SaveDialog1Filter), Text(Captions::SaveAc7TwelveFilter),
                               Text(Captions::SaveAc7SixFilter)};
    QFileDialog dialog(parent, QString(), path, types.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(Text(Captions::CkfSuffix));
    // The extension the dialog adds follows the type chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, types](const QString& filter) {
        dialog.setDefaultSuffix(SaveSuffix(static_cast<int>(types.indexOf(filter))));
    });
    dialog.selectFile(path);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {QString(), SaveAsCkf};
    // A filter that is not in the list has index -1, which max turns into 0, the CKF type.
    const auto type = static_cast<int>(std::max<qsizetype>(types.indexOf(dialog.selectedNameFilter()), 0));
    return {dialog.selectedFiles().front(), type};
}

bool ConfirmReplace(QWidget* parent, const QString& path) {
    const QString name = QDir::toNativeSeparators(QFileInfo(path).fileName());
    const auto box = MakeMessageBox(
        parent, {QMessageBox::Warning, Text(Captions::MessageTitle), Text(Captions::ReplaceFile).arg(name)});
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Enter pressed without reading keeps the file.
    box->setDefaultButton(QMessageBox::No);
    return box->exec() == QMessageBox::Yes;
}

// Eight warnings with a limit of five give the heading, five lines and a last line that counts the
// other 3. Exactly five give no such last line.
QString WarningsText(const QString& heading, const std::vector<std::string>& warnings) {
    QStringList lines = {heading};
    const std::size_t listed = std::min(warnings.size(), ListedSaveWarnings);
    for (std::size_t i = 0; i < listed; ++i)
        lines << ShownText(warnings[i]);
    if (warnings.size() > listed)
        lines << Text(Captions::MoreSaveWarnings).arg(warnings.size() - listed);
    return lines.join(QLatin1Char('\n'));
}

} // namespace vorelin
