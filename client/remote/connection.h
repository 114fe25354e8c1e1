// A client connection to the application server (the login connection and
// the menu connection). Opening it opens a session on the server with the
// transport credentials (the site's, else those of the build); every later
// call of the server-method client and of the row sets bound to it travels in
// that session, over one kept-alive HTTP connection.
#pragma once

#include "remote/http_transfer.h"
#include "remote/offline_side.h"
#include "remote/write_key.h"

#include <QMap>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class RemoteConnection {
public:
    // Parameter names. Time-outs are in milliseconds.
    static constexpr const char* HostName = "HostName";
    static constexpr const char* Port = "Port";
    static constexpr const char* ConnectTimeout = "ConnectTimeout";
    static constexpr const char* CommunicationTimeout = "CommunicationTimeout";
    static constexpr const char* CommunicationIPVersion = "CommunicationIPVersion";  // "IP_IPv4" forces IPv4
    // "http" or "https"; empty: https when CaBundle is set, else http.
    static constexpr const char* Protocol = "Protocol";
    // https: PEM text of the certificates trusted, and no other; empty: the system's.
    static constexpr const char* CaBundle = "CaBundle";
    // The transport credentials; an empty user takes both from the build settings.
    static constexpr const char* DSAuthenticationUser = "DSAuthenticationUser";
    static constexpr const char* DSAuthenticationPassword = "DSAuthenticationPassword";

    // Used when a time-out parameter is missing, not a number or not positive.
    static constexpr long kDefaultConnectTimeoutMs = 10'000;
    static constexpr long kDefaultCommunicationTimeoutMs = 60'000;

    RemoteConnection() = default;
    RemoteConnection(const RemoteConnection&) = delete;
    RemoteConnection& operator=(const RemoteConnection&) = delete;

    QString param(const QString& name) const { return params_.value(name); }
    void setParam(const QString& name, const QString& value) { params_.insert(name, value); }
    const QMap<QString, QString>& params() const { return params_; }
    // The server, protocol, trust and credentials of `other`, for a second
    // connection to the server it reached.
    void copyTargetFrom(const RemoteConnection& other);

    // Opens a new session with the current parameters (an open connection is
    // closed first). Throws RemoteError when the server cannot be reached,
    // does not answer in time, is not the TLS server the parameters trust
    // (Kind::Untrusted, nothing sent), refuses, or answers something else
    // than a session; the connection is then closed.
    void open();
    // Opens with the session of `authenticated`, an open connection to the
    // same server, over an HTTP connection of its own: the session's login
    // holds for both, so none is repeated. Throws RemoteError (usage) when
    // that connection is closed or reaches another server.
    void openShared(const RemoteConnection& authenticated);
    // Forgets the session and drops the HTTP connection. Harmless when closed.
    void close();
    // Ends the session on the server (DELETE /datasnap/session), then
    // closes. A server that is gone or slow is no fault: the session then
    // ends by its idle time; this waits at most kEndTimeoutMs.
    void end();
    static constexpr long kEndTimeoutMs = 2'000;
    bool isOpen() const { return open_; }
    // Throws RemoteError (transport) when closed.
    void requireOpen() const;

    // Changes with every successful open; what was prepared for one session
    // is not used in another.
    std::uint64_t sessionNumber() const { return sessionNumber_; }
    // "host:port" for messages.
    QString serverName() const;

    // A POST in the session to `path` (below the server's address) for the
    // server-method client and the row sets. It returns the body of a 2xx
    // answer and throws RemoteError for everything else (a closed connection
    // included). A write passes the key of its user action: it goes along as
    // Idempotency-Key, and a request whose answer was lost on the way is sent
    // once more (the server answers a repeat without acting twice). A request
    // without a key is never sent twice.
    std::string post(std::string_view path, std::string_view body, const remote::WriteKey* key = nullptr);
    // The same, handing a 2xx body to `sink` as it arrives; what the sink
    // throws comes out of the call.
    void post(std::string_view path, std::string_view body, const remote::WriteKey* key,
              const remote::BodySink& sink);

    // What renews an expired or unknown session: it authenticates the new
    // session again (true when that passed). Once set, a call refused with
    // 401 opens a new session, runs it and repeats the call once, its write
    // key unchanged; when that fails the call throws RemoteError
    // (SessionEnded).
    using Renewal = std::function<bool()>;
    void setRenewal(Renewal renewal) { renewal_ = std::move(renewal); }

    // A write kept on the tablet and sent later, `pressedAge` after its
    // press: the server stamps it with the time of the press, not its own.
    std::string postKept(std::string_view path, std::string_view body, const remote::WriteKey& key,
                         std::chrono::milliseconds pressedAge);

    // The offline queue, once it is on: a write that cannot reach the server
    // is kept and throws RemoteError (Kept); it goes later, with the same
    // key. A read that cannot reach the server gets the last answer kept for
    // it, if any. Not owned; null switches it off.
    void setOfflineSide(remote::OfflineSide* side) { offline_ = side; }
    remote::OfflineSide* offlineSide() const { return offline_; }

private:
    struct Target {
        std::string baseUrl;
        long connectTimeoutMs;
        long communicationTimeoutMs;
        bool ipv4Only;
        bool https;
        std::string caBundle;
    };
    Target readTarget() const;
    std::string openSession();
    std::string exchange(std::string_view path, std::string_view body, const remote::WriteKey* key,
                         const remote::BodySink& sink);
    std::string offlineExchange(const std::string& path, std::string_view body, const remote::WriteKey* key,
                                const remote::BodySink& sink);
    std::string renewing(const std::string& path, std::string_view body, const remote::WriteKey* key,
                         const remote::BodySink& sink, const std::string& extraHeader = {});
    remote::HttpAnswer send(remote::HttpRequest request, const remote::WriteKey* key);
    std::string successBody(remote::HttpAnswer answer) const;
    void renew();

    QMap<QString, QString> params_;
    std::unique_ptr<remote::HttpHandle> http_;  // null while closed
    Target target_;
    std::string authorization_;  // the session's header line
    remote::HeaderList sessionHeaders_;
    Renewal renewal_;
    remote::OfflineSide* offline_ = nullptr;
    bool renewing_ = false;
    std::uint64_t sessionNumber_ = 0;
    bool open_ = false;
};
