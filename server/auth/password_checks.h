// Argon2id checks on threads of their own, so that a flood of logins never
// holds the workers that serve everyone else. Each check takes the hash's
// memory (64 MiB for an interactive one), so the number of threads is what
// keeps the server's memory bounded whatever arrives. Checks wait in order,
// those marked `first` ahead of the rest, and no two run at once for one
// key (a client address, a user name that has failed): a flood from one
// address or at one name holds one thread at most, while the logins of a
// shift from one address run side by side. Each thread has its check run
// by a child process of its own (see CheckProcess).
#pragma once

#include "auth/check_process.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace server {

class PasswordChecks {
public:
    explicit PasswordChecks(int threads);
    ~PasswordChecks();  // stop()
    PasswordChecks(const PasswordChecks&) = delete;
    PasswordChecks& operator=(const PasswordChecks&) = delete;

    struct Check {
        std::string hash;
        std::string password;  // wiped once checked
        std::vector<std::string> keys;
        bool first = false;
        // On the checking thread; not run for a check dropped by stop().
        std::function<void(bool verified)> done;
    };
    void submit(Check check);
    // Drops the waiting checks and joins; later submissions are dropped.
    void stop();

    // Checks run so far.
    long count() const { return count_; }
    // Checks running now, and waiting for their turn.
    int running() const;
    int waiting() const;

private:
    void work(CheckProcess& process);
    // The first waiting check whose keys are free, taken from its queue.
    bool takeRunnable(Check* check);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Check> first_, rest_;
    std::multiset<std::string> running_;  // keys of the checks being run
    int runningCount_ = 0;
    bool stopping_ = false;
    std::atomic<long> count_{0};
    std::vector<std::unique_ptr<CheckProcess>> processes_;  // one per thread
    std::vector<std::thread> threads_;
};

}  // namespace server
