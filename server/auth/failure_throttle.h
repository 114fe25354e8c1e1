// Slows down guessing: after a few failed authentications for one key (a
// client address, a user name) each further attempt for it waits its turn,
// the turns growing apart up to a maximum. A success clears the key.
#pragma once

#include "config.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class FailureThrottle {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    explicit FailureThrottle(FailureDelays settings, Now now = &Clock::now)
        : settings_(settings), now_(std::move(now)) {}

    // How long an attempt for `key` must wait; reserves its turn, so attempts
    // arriving together are spread out.
    std::chrono::milliseconds reserve(const std::string& key);
    // Returns the key's failures so far.
    int failed(const std::string& key);
    void passed(const std::string& key);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point lastFailure;
        Clock::time_point nextTurn;
    };
    std::chrono::milliseconds step(int failures) const;
    void forgetOld(Clock::time_point now);

    const FailureDelays settings_;
    const Now now_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace server
