// A mail relay on loopback that accepts every message and keeps it.
#pragma once

#include <QString>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SmtpSink {
public:
    struct Mail {
        std::string from;  // MAIL FROM argument
        std::string to;    // RCPT TO argument
        std::string data;  // the message as sent, CRLF line ends
    };

    SmtpSink();
    ~SmtpSink();

    QString url() const;
    int connections() const { return connections_; }
    std::vector<Mail> mails() const;

private:
    void run();
    void converse(int client);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<Mail> mails_;
    std::thread thread_;
};

// The body of a sent mail, decoded from its Base64 lines.
QString mailBody(const SmtpSink::Mail& mail);
// One header's value ("Subject", "From", ...), empty when absent.
QString mailHeader(const SmtpSink::Mail& mail, const QString& name);
