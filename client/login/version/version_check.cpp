/*
 * Fetches the three published texts with one WebClient and turns the outcome into lines for the
 * screen. The results are filled step by step, so a failure keeps what was fetched before it: a
 * version without a release is still compared, and the previous server list stays until a new one
 * has arrived.
 */
#include "login/version/version_check.h"

#include "base/log.h"
#include "login/version/server_list.h"

namespace {

const QString kUnknown = QStringLiteral("<unknown>");

QStringList debugListing(const QString& version, const QString& release, const QString& serverList) {
    QStringList lines = {QStringLiteral("[Ver: ") + version.trimmed() + QStringLiteral(" ]"),
                         QStringLiteral("[Rel: ") + release.trimmed() + QStringLiteral(" ]"), QString()};
    for (const ServerRecord& record : parseServerList(serverList)) {
        // The four values go in with one arg call, so a "%1" inside a name is not taken for a
        // placeholder.
        lines << QStringLiteral("[ %1 (%2) %3/%4 ]").arg(record.code, record.name, record.serverOne, record.serverTwo);
    }
    lines << QString();
    return lines;
}

}  // namespace

QString errorLine(const WebError& error) {
    switch (error.kind()) {
    case WebError::Kind::ConnectionClosed: return QStringLiteral("ERR: Conn closed.");
    case WebError::Kind::HttpStatus:
    case WebError::Kind::Socket:
    case WebError::Kind::Client: break;
    }
    // A missing page, for example, reads "ERR:404/Not Found".
    return QStringLiteral("ERR:") + error.code() + QLatin1Char('/') + error.message();
}

VersionCheckResult checkVersion(const WebSource& source, const QString& runningVersion, bool debug,
                                const QString& previousServerList) {
    QString version = kUnknown;
    QString release = kUnknown;
    VersionCheckResult result{{}, previousServerList};
    try {
        WebClient client(source);
        version = client.get(QStringLiteral("/ulmira_version.txt"));
        release = client.get(QStringLiteral("/ulmira_release.txt"));
        result.serverList = client.get(QStringLiteral("/ulmira_servers.txt"));
    } catch (const WebError& error) {
        result.lines << errorLine(error);
        qCWarning(lcVersion).noquote() << "version check failed:" << result.lines.last();
    } catch (const std::exception& error) {
        // Reached for instance when WebClient cannot start. WebError is itself a
        // std::runtime_error, so its handler has to come first.
        result.lines << QStringLiteral("ERR:") + QString::fromUtf8(error.what());
        qCWarning(lcVersion).noquote() << "version check failed:" << result.lines.last();
    }

    if (version != kUnknown) {
        // Any difference after trimming counts as an update; the versions are not ordered. When
        // only the release failed to arrive, the line ends "Released <unknown>."
        if (version.trimmed() != runningVersion.trimmed()) {
            result.lines << QStringLiteral("Ulmira App version update available: v") + version.trimmed() +
                                QStringLiteral(".  Released ") + release.trimmed() + QLatin1Char('.');
        } else {
            result.lines << QStringLiteral("Ulmira App version is current.");
        }
    }
    if (debug) result.lines << debugListing(version, release, result.serverList);
    return result;
}

VersionCheckResult checkVersion(const QString& runningVersion, bool debug, const QString& previousServerList) {
    return checkVersion(webSourceFromSettings(), runningVersion, debug, previousServerList);
}
