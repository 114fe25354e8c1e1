// Mails error reports over SMTP on worker threads, silently.
#pragma once

#include <functional>
#include <future>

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

// Starts the delivery on its own thread and returns at once; the future
// tells whether the relay took the mail. `delivered` runs on that thread once
// it has. Every attempt is bounded in time.
std::shared_future<bool> sendInBackground(const ReportMail& mail, std::function<void()> delivered = {});

// A report whose mail has not gone yet: a note beside it (in the folder's
// "unsent" subfolder, with the mail's subject) keeps it for the next start.
void keepUnsent(const QString& reportFile, const QString& subject);
void forgetUnsent(const QString& reportFile);
// Mails every kept report of the folder in the background; each one that
// goes loses its note.
void sendUnsentReports(const QString& folder);

// Blocks until every delivery started so far has ended (delivered or given up).
void waitForPendingReports();

}  // namespace errors
