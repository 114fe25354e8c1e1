#pragma once

#include "demo/demo_context.h"

#include <QDate>
#include <QDateTime>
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

// The same at another scale (DemoScale::site(): 500 workers in 10 teams, three
// years of work, for measuring).
bool createDemoDatabase(const QString& file, unsigned seed, const QDate& today, const DemoScale& scale,
                        QTextStream& out, QString* error);

// The overloads above hold the whole of their day's work. This one is the
// plant as it stands at `now`: today's punches and intervals up to that
// moment, none later (the late shift has not clocked in at nine).
bool createDemoDatabase(const QString& file, unsigned seed, const QDateTime& now, const DemoScale& scale,
                        QTextStream& out, QString* error);
