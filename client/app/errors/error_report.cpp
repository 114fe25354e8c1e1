/*
 * Composes the report of an unexpected error and stores it as a file. reportText gathers the
 * error's fields, the stack trace and recent log lines; the caller scrubs that text before handing
 * it to writeReportFile. Failures to store come back as an empty path, not as an exception,
 * because this runs while another error is being handled.
 */
#include "app/errors/error_report.h"

#include "base/build_settings.h"
#include "base/log.h"
#include "base/platform.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace errors {
namespace {

constexpr int kReportLogLines = 50;

}  // namespace

QString reportText(const ErrorInfo& info, const QString& account) {
    // The time is converted to a fixed offset from UTC because Qt's ISO format leaves the offset
    // out for plain local time; a reader elsewhere could not place it otherwise.
    QStringList lines = {
        QStringLiteral("Ulmira error report"),
        QStringLiteral("Tracking: ") + info.trackingId,
        QStringLiteral("Time: ") + info.time.toOffsetFromUtc(info.time.offsetFromUtc()).toString(Qt::ISODateWithMs),
        QStringLiteral("Version: ") + build_settings::version(),
        QStringLiteral("BugAccount: ") + account,
        QStringLiteral("Computer: ") + platform::computerName(),
        QStringLiteral("Error class: ") + info.className,
        QStringLiteral("Error message: ") + info.message,
        QStringLiteral("Stack trace:"),
    };
    for (const QString& frame : info.stackTrace) lines << QStringLiteral("  ") + frame;
    lines << QStringLiteral("Last log lines:");
    for (const QString& line : client_log::lastLines(kReportLogLines)) lines << QStringLiteral("  ") + line;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString reportFolder() {
    const QString configured = build_settings::value("ULMIRA_REPORT_DIR");
    if (!configured.isEmpty()) return configured;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/reports");
}

QString writeReportFile(const QString& folder, const ErrorInfo& info, const QString& text) {
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) return {};
    // The tracking identifier keeps apart two reports written within the same second.
    const QString path =
        QDir(folder).filePath(QStringLiteral("ulmira-error-%1-%2.txt")
                                  .arg(info.time.toString(QStringLiteral("yyyy-MM-dd-HHmmss")), info.trackingId));
    // QSaveFile writes to a temporary file and puts it in place only at commit, so an early return
    // leaves no partial report under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return {};
    // A report names the account and what it was doing: the user's alone.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return {};
    file.write(text.toUtf8());
    // commit also fails when an earlier write did, which is why the result of write needs no check
    // of its own.
    return file.commit() ? path : QString();
}

}  // namespace errors
