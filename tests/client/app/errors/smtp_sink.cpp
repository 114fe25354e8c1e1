/*
 * Plays the server side of SMTP on a loopback port, so that a test can read back what a client
 * sent. The constructor opens the listener and starts a thread that serves one client at a time.
 * Finished messages go into a list under a mutex, from which the test takes a copy. Two free
 * functions then pick the body or a header out of a stored message.
 */
#include "smtp_sink.h"

#include <QByteArray>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace {

// MSG_NOSIGNAL turns a write to a closed connection into an error, ignored here, instead of a
// SIGPIPE that would end the test process.
void say(int client, const char* reply) { (void)!::send(client, reply, std::strlen(reply), MSG_NOSIGNAL); }

// Only the line is upper-cased, so `command` must be given in capitals.
bool startsWith(const std::string& line, const char* command) {
    return QByteArray::fromStdString(line).toUpper().startsWith(command);
}

}  // namespace

SmtpSink::SmtpSink() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the system picks a free one at bind; getsockname then reads it back
    // for url().
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("SMTP sink could not listen");
    }
    port_ = ntohs(address.sin_port);
    // Started last, because run() needs the listener to be open already.
    thread_ = std::thread(&SmtpSink::run, this);
}

SmtpSink::~SmtpSink() {
    // The flag must come before the join, or run() would never leave its loop. The listener is
    // closed after the join, so the thread never polls a closed descriptor.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

QString SmtpSink::url() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(port_); }

std::vector<SmtpSink::Mail> SmtpSink::mails() const {
    std::lock_guard lock(mutex_);
    return mails_;
}

void SmtpSink::run() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // Waits at most 50 ms at a time, so that stopping_ is noticed without a connection.
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        ++connections_;
        // A client silent for five seconds makes recv fail, which ends converse() and lets the
        // thread go on.
        timeval limit{5, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        converse(client);
        ::close(client);
    }
}

// Just enough of SMTP for one client that behaves.
void SmtpSink::converse(int client) {
    say(client, "220 sink ready\r\n");
    std::string pending;
    Mail mail;
    bool inData = false;
    char buffer[4096];
    for (;;) {
        // One recv may bring half a line or several, so lines are cut from `pending` and more is
        // read only when no complete one is left.
        const size_t end = pending.find("\r\n");
        if (end == std::string::npos) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            pending.append(buffer, static_cast<size_t>(got));
            continue;
        }
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        if (inData) {
            if (line == ".") {
                inData = false;
                {
                    std::lock_guard lock(mutex_);
                    mails_.push_back(mail);
                }
                mail = Mail{};
                say(client, "250 queued\r\n");
            } else {
                // The sender doubles a leading dot to tell it from the end mark, so "..a" is
                // stored as ".a".
                mail.data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
            }
        } else if (startsWith(line, "EHLO") || startsWith(line, "HELO")) {
            say(client, "250 sink\r\n");
        } else if (startsWith(line, "MAIL FROM:")) {
            mail.from = line.substr(10);
            say(client, "250 ok\r\n");
        } else if (startsWith(line, "RCPT TO:")) {
            // Keeps what follows the eight characters of "RCPT TO:", brackets included; a second
            // recipient replaces the first.
            mail.to = line.substr(8);
            say(client, "250 ok\r\n");
        } else if (startsWith(line, "DATA")) {
            inData = true;
            say(client, "354 go ahead\r\n");
        } else if (startsWith(line, "QUIT")) {
            say(client, "221 bye\r\n");
            return;
        } else {
            say(client, "250 ok\r\n");
        }
    }
}

QString mailBody(const SmtpSink::Mail& mail) {
    const QByteArray data = QByteArray::fromStdString(mail.data);
    const qsizetype split = data.indexOf("\r\n\r\n");
    QByteArray encoded = data.mid(split + 4);
    encoded.replace("\r\n", "");
    return QString::fromUtf8(QByteArray::fromBase64(encoded));
}

QString mailHeader(const SmtpSink::Mail& mail, const QString& name) {
    const QString data = QString::fromStdString(mail.data);
    // Stops at the first blank line, so text in the body is never taken for a header.
    const QStringList lines = data.left(data.indexOf(QStringLiteral("\r\n\r\n"))).split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        // For "Subject" the value starts at 7 + 2 = 9, after the colon and space. The match is
        // case-sensitive, and only the header's first line is returned.
        if (line.startsWith(name + QStringLiteral(": "))) return line.mid(name.size() + 2);
    }
    return {};
}
