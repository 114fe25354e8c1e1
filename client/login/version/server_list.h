// The central server list the maker's web server publishes:
// "@START", then "@CODE,Descriptive Name,host1:port,host2:port" per
// database, then "@END"; line breaks may stand between records.
#pragma once

#include <QString>
#include <QVector>

struct ServerRecord {
    QString code;  // upper case
    QString name;
    QString serverOne;  // lower case, host:port
    QString serverTwo;

    bool operator==(const ServerRecord&) const = default;
};

// The records in list order; none when the text has no "@END".
QVector<ServerRecord> parseServerList(const QString& text);
