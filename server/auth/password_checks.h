// Argon2id checks with a bound on how many run at once: each takes the hash's
// memory (64 MiB for an interactive one), so the bound is what keeps the
// server's memory bounded whatever arrives.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

namespace server {

class PasswordChecks {
public:
    explicit PasswordChecks(int parallel) : parallel_(parallel < 1 ? 1 : parallel), free_(parallel_) {}

    bool verify(const std::string& hash, std::string_view password);
    // Checks run so far.
    long count() const { return count_; }
    // Checks running now, and waiting for their turn.
    int running() const;
    int waiting() const;

private:
    const int parallel_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    int free_;
    int waiting_ = 0;
    std::atomic<long> count_{0};
};

}  // namespace server
