/*
 * Formats Qt messages into lines, appends them to a size-limited file and hands them on to the
 * handler that was there before. install opens the file and puts handle in place; from then on
 * handle writes through the one Sink, calling turnOver when the file is full, and lastLines reads
 * the tail back. The sink's mutex guards the file and its limits, because messages can come from
 * several threads; turnOver expects it to be held already.
 */
#include "base/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

Q_LOGGING_CATEGORY(lcApp, "ulmira.app")
Q_LOGGING_CATEGORY(lcErrors, "ulmira.errors")
Q_LOGGING_CATEGORY(lcRemote, "ulmira.remote")
Q_LOGGING_CATEGORY(lcLogin, "ulmira.login")
Q_LOGGING_CATEGORY(lcSettings, "ulmira.settings")
Q_LOGGING_CATEGORY(lcVersion, "ulmira.version")
Q_LOGGING_CATEGORY(lcMenu, "ulmira.menu")
Q_LOGGING_CATEGORY(lcModules, "ulmira.modules")

namespace client_log {
namespace {

struct Sink {
    std::mutex mutex;
    QFile file;
    Limits limits;
    QtMessageHandler previous = nullptr;
};

Sink& sink() {
    static Sink instance;
    return instance;
}

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "?";
}

QString numbered(const QString& path, int number) { return path + QLatin1Char('.') + QString::number(number); }

// ulmira.log becomes ulmira.log.1, .1 becomes .2, and the oldest goes.
void turnOver(Sink& s) {
    const QString path = s.file.fileName();
    s.file.close();
    // With keptFiles 3, .3 is deleted, .2 becomes .3 and .1 becomes .2. The order from the highest
    // number down matters because QFile::rename does not overwrite an existing file.
    QFile::remove(numbered(path, s.limits.keptFiles));
    for (int number = s.limits.keptFiles - 1; number >= 1; --number)
        QFile::rename(numbered(path, number), numbered(path, number + 1));
    if (s.limits.keptFiles > 0)
        QFile::rename(path, numbered(path, 1));
    else
        QFile::remove(path);
    s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    Sink& s = sink();
    {
        // The values go into one arg call, so a %1 inside the message stays as it is.
        const QByteArray line = QStringLiteral("%1 %2 %3: %4\n")
                                    .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                                         QLatin1String(levelName(type)),
                                         QLatin1String(context.category ? context.category : "default"), message)
                                    .toUtf8();
        std::lock_guard lock(s.mutex);
        if (s.file.isOpen()) {
            // Sizes are in UTF-8 bytes: at 1048500 bytes a 100-byte line would pass 1048576, so
            // the file is turned over first. A line longer than the limit still goes into an empty
            // file.
            if (s.file.size() > 0 && s.file.size() + line.size() > s.limits.fileBytes) turnOver(s);
            s.file.write(line);
            // lastLines opens the file separately and would miss text still held in this object's
            // buffer.
            s.file.flush();
        }
    }
    // Called after the lock is released, so a slow earlier handler does not hold up file writes
    // from other threads.
    if (s.previous) s.previous(type, context, message);
}

QStringList tailOf(const QString& path, int count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(qMax(0, lines.size() - count));
}

}  // namespace

QString defaultPath() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty()) state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/ulmira/ulmira.log");
}

bool install(const QString& path, Limits limits) {
    QLoggingCategory::setFilterRules(QStringLiteral("ulmira.*.debug=false\nulmira.*.info=false"));
    Sink& s = sink();
    bool opened = false;
    {
        std::lock_guard lock(s.mutex);
        s.limits = limits;
        // A QFile has to be closed before it is given another name.
        s.file.close();
        s.file.setFileName(path);
        opened = QDir().mkpath(QFileInfo(path).absolutePath()) &&
                 s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
    QtMessageHandler previous = qInstallMessageHandler(handle);
    // On a second install the replaced handler is handle itself; storing it would make handle call
    // itself without end.
    if (previous != handle) s.previous = previous;
    return opened;
}

void uninstall() {
    Sink& s = sink();
    qInstallMessageHandler(s.previous);
    std::lock_guard lock(s.mutex);
    s.file.close();
    s.previous = nullptr;
}

QStringList lastLines(int count) {
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    if (s.file.fileName().isEmpty()) return {};
    QStringList lines = tailOf(s.file.fileName(), count);
    // If 50 lines are asked for and the current file has 20, up to 30 come from the .1 file and go
    // in front.
    if (lines.size() < count) lines = tailOf(numbered(s.file.fileName(), 1), count - int(lines.size())) + lines;
    return lines;
}

}  // namespace client_log
