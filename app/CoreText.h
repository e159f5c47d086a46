#pragma once
// Where the core's texts meet the widgets: the core's Windows-1252 texts become Unicode only
// here, and file paths cross in the file system's own encoding (UTF-8 here).
#include "workspace/Workspace.h"

#include <QString>
#include <string>
#include <vector>

namespace vorelin {

// A Windows-1252 text of the core, as a widget shows it.
QString ShownText(const std::string& cp1252);
// Lines of the core joined for a multi-line text box.
QString ShownLines(const std::vector<std::string>& cp1252Lines);

// A file path as the core takes it, and a path the core holds as the user reads it.
std::string CorePath(const QString& path);
QString ShownPath(const std::string& corePath);
// What the system said of a failure (a FileError's reason, an exception's text).
QString SystemText(const std::string& text);

// The log window's lines; the one place that reads the conversion log.
std::vector<std::string> LogLines(const Workspace& ws);

} // namespace vorelin
