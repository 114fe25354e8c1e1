#pragma once

#include <QDate>
#include <QString>
#include <QTextStream>

// Creates a new SQLite file holding a demo plant around today, prints the demo
// users with their passwords and a summary to `out`. The same seed on the same
// day gives the same content (only the password hashes' salts differ). Refuses
// a file that exists and is not empty. Needs a QCoreApplication (Qt loads the
// SQLite driver as a plugin).
bool createDemoDatabase(const QString& file, unsigned seed, QTextStream& out, QString* error);

// The same around a given day.
bool createDemoDatabase(const QString& file, unsigned seed, const QDate& today, QTextStream& out, QString* error);
