/*
 * Keeps a token bucket per key and decides whether an attempt may start. admit() takes a turn on
 * every key or on none, and finish() must follow once with the same keys for each admitted
 * attempt: it lets the turns go and, after a failure, takes a token from each key. Buckets are
 * refilled when they are touched rather than by a timer, and one mutex guards the table.
 */
#include "auth/attempt_buckets.h"

#include <algorithm>
#include <cmath>

namespace server {
namespace {

// A full bucket that holds no turn is forgotten; beyond this many the full
// ones are swept out at once, so a flood of names cannot grow the table
// without end.
constexpr std::size_t kMaxKeys = 100000;

}  // namespace

void AttemptBuckets::refill(Bucket& bucket, Clock::time_point now) const {
    const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
    // Fractions count: with a burst of 5 and a refill of 60, 3 tokens become 3.5 after 30 seconds
    // and stop at 5 after 120.
    bucket.tokens = std::min(double(limits_.burst), bucket.tokens + elapsed / double(limits_.refill.count()));
    bucket.updated = now;
}

AttemptBuckets::Bucket& AttemptBuckets::bucket(const std::string& key, Clock::time_point now) {
    auto it = buckets_.find(key);
    if (it == buckets_.end()) {
        if (buckets_.size() >= kMaxKeys) sweep(now);
        it = buckets_.emplace(key, Bucket{double(limits_.burst), now, 0}).first;
    }
    refill(it->second, now);
    return it->second;
}

void AttemptBuckets::sweep(Clock::time_point now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        refill(it->second, now);
        if (it->second.held == 0 && it->second.tokens >= double(limits_.burst))
            it = buckets_.erase(it);
        else
            ++it;
    }
}

AttemptBuckets::Admission AttemptBuckets::admit(const std::vector<std::string>& keys) {
    const auto now = now_();
    std::lock_guard lock(mutex_);
    Admission admission{true, true, {}};
    double longestWait = 0;
    for (const std::string& key : keys) {
        Bucket& b = bucket(key, now);
        // Turns held by attempts under way count as spent: 2.5 tokens with 2 held leave 0.5, so
        // the attempt is refused and, at a refill of 60, this key asks for 30 seconds.
        const double free = b.tokens - b.held;
        if (free < 1) {
            admission.admitted = false;
            longestWait = std::max(longestWait, (1 - free) * double(limits_.refill.count()));
        }
        if (b.tokens < double(limits_.burst)) admission.failed.push_back(key);
        if (b.tokens < double(limits_.burst) || b.held > 0) admission.clean = false;
    }
    if (!admission.admitted) {
        admission.clean = false;
        admission.retryAfter = std::chrono::seconds(std::max(1ll, (long long)std::ceil(longestWait)));
        return admission;
    }
    // Only now are turns taken, so a refusal leaves nothing to give back. Each bucket is looked up
    // anew because making a later key's bucket may have swept out an earlier full one.
    for (const std::string& key : keys) ++bucket(key, now).held;
    return admission;
}

void AttemptBuckets::finish(const std::vector<std::string>& keys, bool failed) {
    const auto now = now_();
    std::lock_guard lock(mutex_);
    for (const std::string& key : keys) {
        Bucket& b = bucket(key, now);
        b.held = std::max(0, b.held - 1);
        if (failed) b.tokens = std::max(0.0, b.tokens - 1);
        // A full bucket with no turn held says no more than a missing one, since bucket() starts a
        // new key full.
        if (b.held == 0 && b.tokens >= double(limits_.burst)) buckets_.erase(key);
    }
}

int AttemptBuckets::left(const std::string& key) {
    const auto now = now_();
    std::lock_guard lock(mutex_);
    const auto it = buckets_.find(key);
    if (it == buckets_.end()) return limits_.burst;
    refill(it->second, now);
    // Rounded down to whole failures; turns held by attempts under way are not taken off.
    return int(it->second.tokens);
}

}  // namespace server
