#include "app/CoreText.h"

#include "workspace/ConversionLog.h"
#include "workspace/Cp1252.h"

#include <QFile>

namespace vorelin {

QString ShownText(const std::string& cp1252) {
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

QString ShownLines(const std::vector<std::string>& cp1252Lines) {
    std::string joined;
    for (std::size_t i = 0; i < cp1252Lines.size(); ++i) {
        if (i > 0)
            joined += '\n';
        joined += Cp1252ToUtf8(cp1252Lines[i]);
    }
    return QString::fromStdString(joined);
}

// The core's paths and the system's texts are UTF-8 on Windows, where the core speaks UTF-16 to
// the system; elsewhere they are what the system takes, in its own encoding.
std::string CorePath(const QString& path) {
#ifdef Q_OS_WIN
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString ShownPath(const std::string& corePath) {
#ifdef Q_OS_WIN
    return QString::fromStdString(corePath);
#else
    return QFile::decodeName(QByteArray::fromStdString(corePath));
#endif
}

QString SystemText(const std::string& text) {
#ifdef Q_OS_WIN
    return QString::fromStdString(text);
#else
    return QString::fromLocal8Bit(text);
#endif
}

std::vector<std::string> LogLines(const Workspace& ws) {
    return ConversionLogLines(ws);
}

} // namespace vorelin
