// The HTTP front: accepts connections on a few network threads and runs each
// request on a fixed pool of workers.
#pragma once

#include "config.h"
#include "front/exchange.h"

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
    void setLog(LogLine log);
    void log(const std::string& line);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server::front
