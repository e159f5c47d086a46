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

std::string CorePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString ShownPath(const std::string& corePath) {
    return QFile::decodeName(QByteArray::fromStdString(corePath));
}

std::vector<std::string> LogLines(const Workspace& ws) {
    return ConversionLogLines(ws);
}

} // namespace vorelin
