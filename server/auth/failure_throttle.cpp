/*
 * Counts failures per key and turns the count into a delay that doubles with each failure past the
 * free ones, up to a maximum. reserve() tells an attempt its wait, failed() and passed() record
 * how it ended, and the three share one table under one mutex.
 */
#include "auth/failure_throttle.h"

#include <algorithm>

namespace server {
namespace {

// Beyond this many keys the old ones are dropped at once, so a flood of
// addresses cannot grow the table without end.
constexpr std::size_t kMaxKeys = 100000;

}  // namespace

std::chrono::milliseconds FailureThrottle::step(int failures) const {
    const int over = failures - settings_.freeFailures;
    if (over <= 0) return std::chrono::milliseconds(0);
    // With 3 free failures and a first delay of 1 second, the 4th failure gives 1 second, the 5th
    // 2 and the 6th 4. The exponent stops at 20 to keep the shift within its type however long the
    // failures go on.
    const auto delay = settings_.firstDelay * (1ll << std::min(over - 1, 20));
    return std::min<std::chrono::milliseconds>(delay, settings_.maxDelay);
}

std::chrono::milliseconds FailureThrottle::reserve(const std::string& key) {
    const auto now = now_();
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::chrono::milliseconds(0);
    Entry& entry = it->second;
    if (now - entry.lastFailure > settings_.forgetAfter) {
        entries_.erase(it);
        return std::chrono::milliseconds(0);
    }
    const auto delay = step(entry.failures);
    if (delay.count() == 0) return delay;
    // At a delay of 4 seconds, two attempts arriving together wait 4 and 8. The outer limit keeps
    // a long queue of turns from pushing a wait past maxDelay.
    const auto turn = std::min(std::max(entry.nextTurn, now + delay), now + settings_.maxDelay);
    entry.nextTurn = turn + delay;
    return std::chrono::duration_cast<std::chrono::milliseconds>(turn - now);
}

int FailureThrottle::failed(const std::string& key) {
    const auto now = now_();
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kMaxKeys) forgetOld(now);
    Entry& entry = entries_[key];
    entry.lastFailure = now;
    return ++entry.failures;
}

void FailureThrottle::passed(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

void FailureThrottle::forgetOld(Clock::time_point now) {
    std::erase_if(entries_, [&](const auto& entry) { return now - entry.second.lastFailure > settings_.forgetAfter; });
    // Still full of recent keys: the table is emptied and counting starts over for each.
    if (entries_.size() >= kMaxKeys) entries_.clear();
}

}  // namespace server
