// The start-up check of the published client version, which also fetches
// the central server list.
#pragma once

#include "login/version/web_client.h"

#include <QStringList>

struct VersionCheckResult {
    QStringList lines;   // to add to the login screen's messages, in order
    QString serverList;  // the new server list text; the previous one when not fetched
};

// Fetches "/ulmira_version.txt", "/ulmira_release.txt" and
// "/ulmira_servers.txt" in that order; the first failure ends the fetching and
// becomes one "ERR:" line. `debug` adds the listing of what was fetched.
VersionCheckResult checkVersion(const WebSource& source, const QString& runningVersion, bool debug,
                                const QString& previousServerList);

// The same against the web server of the build settings.
VersionCheckResult checkVersion(const QString& runningVersion, bool debug, const QString& previousServerList);

// The "ERR:" line of a failed GET.
QString errorLine(const WebError& error);
