#pragma once
// The save dialog of "Save CKF": its file types, what a typed name and a chosen type make of a
// save, and the box that lists what a save warns of.
#include <QString>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace vorelin {

// The file types of the save dialog, in its order.
enum SaveType { SaveAsCkf, SaveAsAc7Twelve, SaveAsAc7Six };
// The extension of a file of that type, without the dot.
QString SaveSuffix(int type);

// What a save writes (a SaveType) and where.
struct SaveTarget {
    QString Path;
    int Type = SaveAsCkf;

    bool operator==(const SaveTarget&) const = default;
};

// An extension typed that names a format (".ckf", ".ac7", in any case) decides it, as the CLI's
// output name does: an AC7 file has the generation chosen, or twelve elements when the CKF type
// was chosen. Any other name is of the chosen type and gets its extension.
SaveTarget SaveTargetOf(const QString& typed, int chosenType);

// The save dialog with its three types, proposing path: the path typed and the type chosen; an
// empty path for a cancel. It asks before replacing the file it names.
std::pair<QString, int> AskRhythmFile(QWidget* parent, const QString& path);
// Whether the user lets a save replace the file at path.
bool ConfirmReplace(QWidget* parent, const QString& path);

// The box after a save with warnings lists this many; the log window has them all.
constexpr std::size_t ListedSaveWarnings = 5;
// Its text: the heading (the file saved, or the conversion sent), the first warnings
// (Windows-1252), and how many more there are.
QString WarningsText(const QString& heading, const std::vector<std::string>& warnings);

} // namespace vorelin
