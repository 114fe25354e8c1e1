// A web server on loopback serving fixed texts over HTTPS, with a throwaway
// CA of its own.
#pragma once

#include <httplib.h>

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <string>
#include <thread>

// A CA and a certificate for 127.0.0.1 and localhost signed by it, made with
// the openssl command in a temporary folder.
class TestCertificates {
public:
    TestCertificates();
    QString caBundle() const { return dir_.filePath(QStringLiteral("ca.pem")); }
    QString certificate() const { return dir_.filePath(QStringLiteral("server.pem")); }
    QString privateKey() const { return dir_.filePath(QStringLiteral("server.key")); }

private:
    QTemporaryDir dir_;
};

class HttpsFixture {
public:
    struct Answer {
        int status;
        std::string body;
    };

    // Paths not in `files` answer 404.
    HttpsFixture(const TestCertificates& certificates, std::map<std::string, Answer> files);
    ~HttpsFixture();

    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(port_); }
    int requests() const { return requests_; }

private:
    httplib::SSLServer server_;
    std::map<std::string, Answer> files_;
    std::atomic<int> requests_{0};
    int port_ = 0;
    std::thread thread_;
};
