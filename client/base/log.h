// The client's log: one category per subsystem (warnings and errors by
// default; QT_LOGGING_RULES turns on more, e.g. "ulmira.remote.debug=true"),
// written to a file in the XDG state folder that is kept to a few MB, so
// that support has more than the error reports, and the reports carry its
// last lines.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcErrors)
Q_DECLARE_LOGGING_CATEGORY(lcRemote)
Q_DECLARE_LOGGING_CATEGORY(lcLogin)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcVersion)
Q_DECLARE_LOGGING_CATEGORY(lcMenu)
Q_DECLARE_LOGGING_CATEGORY(lcModules)

namespace client_log {

// $XDG_STATE_HOME/ulmira/ulmira.log ($HOME/.local/state when it is unset).
QString defaultPath();

struct Limits {
    qint64 fileBytes = 1024 * 1024;  // a file is turned over when it would grow past this
    int keptFiles = 3;               // ulmira.log.1 ... ulmira.log.3 beside the current one
};

// Sends every message to `path` as well as to stderr, from any thread; the
// debug and info messages of the ulmira categories are off unless
// QT_LOGGING_RULES turns them on. False when the file cannot be opened (the
// messages still reach stderr).
bool install(const QString& path = defaultPath(), Limits limits = {});
// Back to Qt's own handler, the file closed (tests).
void uninstall();

// The last `count` lines written, oldest first, across a turn-over.
QStringList lastLines(int count);

}  // namespace client_log
