// Mails error reports over SMTP on worker threads, silently.
#pragma once

#include <QString>

namespace errors {

struct ReportMail {
    QString relayUrl;  // smtp://host:port or smtps://host:port
    QString user;      // empty: the relay takes mail without a login
    QString password;
    QString sender;
    QString senderName;
    QString recipient;
    QString subject;
    QString body;
};

// The relay, addresses and login of the build settings, with this subject and body.
ReportMail reportMailFromSettings(const QString& subject, const QString& body);

// Starts the delivery on its own thread and returns at once. A failed
// delivery is dropped without a word; every attempt is bounded in time.
void sendInBackground(const ReportMail& mail);

// Blocks until every delivery started so far has ended (delivered or given up).
void waitForPendingReports();

}  // namespace errors
