// A TCP proxy on a loopback port between a client and a real server that
// breaks the way on the test's command: it cuts the answer to a request the
// server has already handled, stalls it, or refuses connections.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FaultProxy {
public:
    enum class Fault {
        CutAnswer,     // forward the request; once the server answers, close both sides, forwarding nothing
        CutMidAnswer,  // forward the request and the first half of the answer's first piece, then close
        Stall,         // forward the request; swallow the answer and hold the connection open
    };

    // Forwards to 127.0.0.1:targetPort from a port of its own.
    explicit FaultProxy(int targetPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    int port() const { return port_; }

    // Arms `fault` for the next `times` requests whose request line contains
    // `pathPart` (empty: any request); later ones pass again.
    void failNext(Fault fault, const std::string& pathPart = {}, int times = 1);
    // While refusing, nothing listens on the port (a connect is refused) and
    // open connections are closed; afterwards the same port listens again.
    void setRefusing(bool refusing);
    // Closes every open connection, as a server restart or a Wi-Fi drop would.
    void dropConnections();

    // "METHOD target" of every request forwarded, in order.
    std::vector<std::string> requests() const;
    int connectionsAccepted() const { return accepted_; }

private:
    struct Armed {
        Fault fault;
        std::string pathPart;
        int times;
    };
    struct Link {
        int client = -1;
        int upstream = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    bool listen();
    void acceptLoop();
    void stopAccepting();
    void relay(Link& link);
    // The fault armed for this request line, if any (consumed).
    bool takeFault(const std::string& requestLine, Fault* fault);
    void closeLinks(bool all);

    const int targetPort_;
    int port_ = 0;
    int listener_ = -1;
    std::atomic<bool> accepting_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    mutable std::mutex mutex_;
    std::deque<Armed> armed_;
    std::vector<std::string> requests_;
    std::vector<std::unique_ptr<Link>> links_;
    std::thread acceptor_;
};
