// Upper case for names and codes, ASCII letters only: Unicode case mapping
// would make other names equal ("ſuper" upper-cases to "SUPER").
#pragma once

#include <QString>

namespace server {

inline QString asciiUpper(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

inline bool sameName(const QString& a, const QString& b) { return asciiUpper(a) == asciiUpper(b); }

}  // namespace server
