// Plain-text GETs from the maker's web server over verified HTTPS.
#pragma once

#include <QString>

#include <stdexcept>

struct WebSource {
    QString baseUrl;   // https://host[:port], no trailing path
    QString caBundle;  // PEM file of trusted CAs; empty: the system's
};

// ULMIRA_WEB_URL and ULMIRA_WEB_CA_BUNDLE.
WebSource webSourceFromSettings();

// A failed GET, sorted by what went wrong.
class WebError : public std::runtime_error {
public:
    enum class Kind {
        HttpStatus,        // the server answered outside 2xx
        ConnectionClosed,  // the server hung up without a (whole) answer
        Socket,            // the operating system's socket calls failed
        Client,            // anything else the HTTP client detected
    };

    WebError(Kind kind, QString code, const QString& message);

    Kind kind() const { return kind_; }
    // The status, the errno or the name of the client error kind.
    const QString& code() const { return code_; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind kind_;
    QString code_;
};

// One connection, reused by the GETs made through it.
class WebClient {
public:
    explicit WebClient(const WebSource& source);
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The body of base URL + path, as UTF-8 text. Throws WebError.
    QString get(const QString& path);

private:
    void* curl_;
    QString baseUrl_;
    QByteArray caBundle_;
};
