/*
 * Reads two comma-separated tables from Qt resources and answers lookups in them. shipped loads
 * both through readRows the first time it is called and then hands out the same object; targetOf
 * and pictureFor search its rows in order, so the first of two equal codes wins.
 */
#include "login/customer_configuration.h"

#include <QFile>
#include <QStringList>

#include <stdexcept>

namespace {

// Comma-separated rows; "#" starts a comment line.
std::vector<QStringList> readRows(const QString& path, int columns) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw std::runtime_error("cannot read the customer configuration " + path.toStdString());
    }
    std::vector<QStringList> rows;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        QStringList cells = line.split(QLatin1Char(','));
        // Empty cells count, so "A,,2" has three columns. There is no quoting, so a comma inside a
        // cell makes the row malformed.
        if (cells.size() != columns) {
            throw std::runtime_error("malformed customer configuration row in " + path.toStdString() + ": " +
                                     line.toStdString());
        }
        for (QString& cell : cells) cell = cell.trimmed();
        rows.push_back(cells);
    }
    return rows;
}

}  // namespace

const CustomerConfiguration& CustomerConfiguration::shipped() {
    // If a table cannot be read, the exception reaches the caller and the next call tries the load
    // again, because the static was not initialised.
    static const CustomerConfiguration configuration = [] {
        CustomerConfiguration loaded;
        for (const QStringList& row : readRows(QStringLiteral(":/ulmira/database_aliases.csv"), 2)) {
            loaded.aliases.push_back({row[0], row[1]});
        }
        for (const QStringList& row : readRows(QStringLiteral(":/ulmira/login_pictures.csv"), 3)) {
            // A border width that is not a number becomes 0.
            loaded.pictures.push_back({row[0], row[1], row[2].toInt()});
        }
        return loaded;
    }();
    return configuration;
}

QString CustomerConfiguration::targetOf(const QString& loginCode) const {
    for (const DatabaseAlias& alias : aliases) {
        if (alias.loginCode == loginCode) return alias.targetCode;
    }
    return loginCode;
}

LoginPicture CustomerConfiguration::pictureFor(const QString& targetCode) const {
    for (const LoginPicture& row : pictures) {
        if (row.code == targetCode) return row;
    }
    return {targetCode, QLatin1String(kProductPicture), 1};
}
