/*
 * Walks the list text from one "@" to the next, dropping what has been used from the front of
 * rest, and collects a ServerRecord per entry until "@END" is at the front.
 */
#include "login/version/server_list.h"

#include <QStringList>

namespace {

// The record without its leading "@", cut at its first three commas; the
// fourth field keeps any further commas.
ServerRecord recordFrom(const QString& record) {
    const QStringList fields = record.mid(1).split(QLatin1Char(','));
    auto field = [&](qsizetype index) { return index < fields.size() ? fields[index].trimmed() : QString(); };
    const QString rest = fields.size() > 3 ? fields.mid(3).join(QLatin1Char(',')).trimmed() : QString();
    return ServerRecord{field(0).toUpper(), field(1), field(2).toLower(), rest.toLower()};
}

}  // namespace

QVector<ServerRecord> parseServerList(const QString& text) {
    const QString atSign = QStringLiteral("@");
    QVector<ServerRecord> records;
    QString rest = text;
    while (rest.size() > 5) {
        if (rest.contains(QStringLiteral("@START"))) {
            const qsizetype next = rest.indexOf(atSign, 1);
            if (next < 0) break;
            rest.remove(0, next);
        } else if (rest.indexOf(QStringLiteral("@END")) >= 4) {
            // "@END" lies further on, so this search finds an "@". From "@X1,Site,A:1,B:2@END" it
            // cuts the record X1 and leaves "@END", whose 4 characters end the loop.
            const qsizetype next = rest.indexOf(atSign, 1);
            records << recordFrom(rest.left(next));
            rest.remove(0, next);
        } else {
            break;
        }
    }
    return records;
}
