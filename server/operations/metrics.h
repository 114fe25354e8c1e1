// What an operator's monitoring reads at GET /metrics, in Prometheus' text
// format: provider calls, their errors and durations by provider, sessions,
// the argon2id checks, the database connections.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace server::operations {

// True for 127.0.0.1, ::1 or one of `allowed` (addresses as text; an IPv4
// address seen IPv6-mapped counts as itself).
bool mayWatch(const std::string& peer, const std::vector<std::string>& allowed);

// Read when the page is made.
struct Gauges {
    long long sessions = -1;  // live in the store; -1 when it cannot be read
    int passwordChecksRunning = 0;
    int passwordChecksWaiting = 0;
    long long passwordChecksTotal = 0;
    std::map<std::string, int> connections;  // open database connections by database code
};

class Metrics {
public:
    // Upper bounds of the duration buckets, in seconds.
    static const std::vector<double>& buckets();

    // A call of a provider of the registry (so the names are bounded).
    void providerCall(const std::string& provider, std::chrono::steady_clock::duration took, bool failed);
    void sessionOpened();

    std::string page(const Gauges& gauges) const;

private:
    struct Histogram {
        std::vector<long long> counts;  // per bucket, not cumulative
        long long count = 0;
        double sum = 0;
        long long errors = 0;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Histogram> providers_;
    long long sessionsOpened_ = 0;
};

}  // namespace server::operations
