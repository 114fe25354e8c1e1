// ulmira-server's HTTP front: sessions, server methods and providers as in
// docs/protocol.md.
#pragma once

#include "config.h"
#include "front/exchange.h"
#include "front/request_log.h"
#include "providers.h"

#include <functional>
#include <memory>
#include <string>

namespace server {

class Server {
public:
    explicit Server(Config config);
    Server(Config config, ProviderRegistry providers);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the configured address and port (0: a free one) and returns the
    // port; throws std::runtime_error when it cannot, or when the session
    // store cannot be reached.
    int bind();
    // Serves until stop(); call after bind().
    void run();
    // Ends run(); callable from any thread once isRunning().
    void stop();
    bool isRunning() const;

    // One entry per request and per notable event (a failed authentication,
    // a refused or dropped connection), on stderr as a line of fields
    // (default on), or to `log`.
    using RequestLog = front::LogSink;
    void setRequestLog(bool on);
    void setRequestLog(RequestLog log);

    // Argon2id checks run so far.
    long passwordChecks() const;

    // What the front hands requests to, for driving the server without a
    // socket (the request fuzzer): it answers on the calling thread, or
    // after a password check on the check's, without bind() and run().
    front::Application& application();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
