// The HTTP front: accepts connections and gives each to one of a fixed set of
// workers, each with its own event loop on one thread, which reads, answers
// and writes it; a small call never changes threads.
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
    // How to finish, later and from another thread, what the calling thread
    // began: on a worker, the returned call queues the job on that worker's
    // loop (dropped once the front stops); on any other thread it runs the
    // job on the thread that calls it.
    std::function<void(std::function<void()> job)> resumeHere() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server::front
