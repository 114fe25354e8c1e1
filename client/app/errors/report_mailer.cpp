/*
 * Builds a report as a MIME message and hands it to an SMTP relay through libcurl, one thread per
 * mail. A note in the "unsent" subfolder marks a report as still to go: keepUnsent must run before
 * sendInBackground, whose callback removes the note once the relay has taken the mail.
 * sendUnsentReports starts again from the notes left over. The threads are held in one shared
 * list, guarded by its mutex, until they are joined.
 */
#include "app/errors/report_mailer.h"

#include "base/build_settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace errors {
namespace {

// Connecting counts towards the total below, so a relay that cannot be reached is given up after 3
// seconds, not 10.
constexpr long kConnectTimeoutMs = 3000;
constexpr long kTotalTimeoutMs = 10000;  // also the longest wait after Cancel

// A header value on one line; non-ASCII text in an encoded word.
QByteArray headerValue(QString text) {
    // A line break inside a value would start a new header line, so "a\r\nb" becomes "a b".
    text.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray utf8 = text.toUtf8();
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return utf8;
    return "=?UTF-8?B?" + utf8.toBase64() + "?=";
}

QByteArray address(const QString& mailbox) { return "<" + headerValue(mailbox) + ">"; }

// The whole message: headers, then the body in Base64 so that any relay
// takes it, in lines of 76.
std::string messageText(const ReportMail& mail) {
    QByteArray message;
    message += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    message += "From: \"" + headerValue(mail.senderName) + "\" " + address(mail.sender) + "\r\n";
    message += "To: " + address(mail.recipient) + "\r\n";
    message += "Subject: " + headerValue(mail.subject) + "\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=UTF-8\r\n";
    message += "Content-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray body = mail.body.toUtf8().toBase64();
    // A body of 200 bytes gives 268 Base64 characters: three lines of 76 and one of 40.
    for (qsizetype at = 0; at < body.size(); at += 76) message += body.mid(at, 76) + "\r\n";
    return message.toStdString();
}

// The texts of one mail, owned by its thread, and in sent the number of message bytes libcurl has
// already fetched. The member order matters: sendInBackground fills them by position.
struct Delivery {
    std::string url, user, password, from, to, message;
    size_t sent = 0;
};

// libcurl calls this repeatedly for the next piece. A message of 20000 bytes read through a buffer
// of 16384 goes out as 16384, then 3616; the following 0 tells libcurl that the upload is
// complete.
size_t readMessage(char* buffer, size_t size, size_t count, void* userdata) {
    auto* delivery = static_cast<Delivery*>(userdata);
    const size_t chunk = std::min(size * count, delivery->message.size() - delivery->sent);
    std::memcpy(buffer, delivery->message.data() + delivery->sent, chunk);
    delivery->sent += chunk;
    return chunk;
}

bool deliver(Delivery& delivery) {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    // libcurl does not copy this list, so it must stay alive until the transfer has ended.
    curl_slist* recipients = curl_slist_append(nullptr, delivery.to.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, delivery.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, delivery.from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &delivery);
    // Without this libcurl may use signals for timeouts, which is not sound in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
    if (!delivery.user.empty()) {
        // A login never crosses the wire in clear.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_USERNAME, delivery.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, delivery.password.c_str());
    } else {
        // Without a login, TLS is used if the relay offers it; otherwise the mail goes
        // unencrypted.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    }
    const bool delivered = curl_easy_perform(curl) == CURLE_OK;
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return delivered;
}

QString unsentNote(const QString& reportFile) {
    const QFileInfo report(reportFile);
    // The note bears the report's own file name, as in reports/a.txt and reports/unsent/a.txt;
    // sendUnsentReports finds the report from the note by that name.
    return report.dir().filePath(QStringLiteral("unsent/") + report.fileName());
}

// Joins what is still running when the program ends normally.
struct PendingDeliveries {
    std::mutex mutex;
    std::vector<std::thread> threads;

    void joinAll() {
        // The list is emptied under the lock but joined outside it, so new deliveries can start
        // during the wait; this call does not wait for those.
        std::vector<std::thread> running;
        {
            std::lock_guard lock(mutex);
            running.swap(threads);
        }
        for (std::thread& thread : running) thread.join();
    }
    ~PendingDeliveries() { joinAll(); }
};

// Created at first use; its destructor joins the remaining threads at a normal exit.
PendingDeliveries& pending() {
    static PendingDeliveries deliveries;
    return deliveries;
}

}  // namespace

ReportMail reportMailFromSettings(const QString& subject, const QString& body) {
    // Filled by position, so the order must follow the members of ReportMail.
    return ReportMail{build_settings::value("ULMIRA_SMTP_URL"),
                      build_settings::value("ULMIRA_SMTP_USER"),
                      build_settings::value("ULMIRA_SMTP_PASSWORD"),
                      build_settings::value("ULMIRA_REPORT_SENDER"),
                      QStringLiteral("UlmiraTabletr-INIT"),
                      build_settings::value("ULMIRA_REPORT_RECIPIENT"),
                      subject,
                      body};
}

std::shared_future<bool> sendInBackground(const ReportMail& mail, std::function<void()> delivered) {
    static std::once_flag curlReady;
    // libcurl's global set-up has to be done once, before a worker uses it.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // All texts are converted here, so the worker needs nothing of the caller's mail.
    Delivery delivery{mail.relayUrl.toStdString(),           mail.user.toStdString(),
                      mail.password.toStdString(),           address(mail.sender).toStdString(),
                      address(mail.recipient).toStdString(), messageText(mail)};
    std::promise<bool> outcome;
    std::shared_future<bool> future = outcome.get_future().share();
    std::lock_guard lock(pending().mutex);
    pending().threads.emplace_back(
        [](Delivery delivery, std::promise<bool> outcome, std::function<void()> delivered) {
            // The callback runs before the outcome is set: whoever sees true in the future can
            // rely on the callback having finished.
            const bool went = deliver(delivery);
            if (went && delivered) delivered();
            outcome.set_value(went);
        },
        std::move(delivery), std::move(outcome), std::move(delivered));
    return future;
}

void keepUnsent(const QString& reportFile, const QString& subject) {
    const QString note = unsentNote(reportFile);
    // The file cannot be opened for writing unless its folder exists.
    QDir().mkpath(QFileInfo(note).path());
    QFile file(note);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(subject.toUtf8());
}

void forgetUnsent(const QString& reportFile) { QFile::remove(unsentNote(reportFile)); }

void sendUnsentReports(const QString& folder) {
    const QDir notes(QDir(folder).filePath(QStringLiteral("unsent")));
    // The names are listed before the loop, so workers can remove notes while it runs. A missing
    // folder gives an empty list.
    for (const QString& name : notes.entryList(QDir::Files)) {
        const QString note = notes.filePath(name);
        QFile report(QDir(folder).filePath(name)), subject(note);
        if (!report.open(QIODevice::ReadOnly)) {
            QFile::remove(note);  // its report is gone: nothing left to send
            continue;
        }
        // An unreadable note stays in place, and its report is passed over this time.
        if (!subject.open(QIODevice::ReadOnly)) continue;
        sendInBackground(reportMailFromSettings(QString::fromUtf8(subject.readAll()), QString::fromUtf8(report.readAll())),
                         [note] { QFile::remove(note); });
    }
}

// Must not be called from a delivery's callback, since that thread would then wait for itself.
void waitForPendingReports() { pending().joinAll(); }

}  // namespace errors
