// The HTTP front: accepts connections on a few network threads and runs each
// request on a fixed pool of workers.
#pragma once

#include "config.h"
#include "front/exchange.h"
#include "front/request_log.h"

#include <memory>

namespace server::front {

class HttpFront {
public:
    // Throws std::runtime_error when the TLS certificate or key cannot be loaded.
    HttpFront(const Config& config, Application& application);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    int bind();
    void run();
    void stop();
    bool isRunning() const;
    void setLog(LogSink log);
    void log(const LogEntry& entry);
    // Runs `job` on a worker; dropped once the front stops.
    void post(std::function<void()> job);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server::front
