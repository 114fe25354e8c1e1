// Guessing held to a rate: failed authentications are counted per key (a
// client address, a user name) in a token bucket that every connection
// shares and that nothing but time refills. An attempt takes a turn on each
// of its keys; past an empty bucket it is refused at once, before any
// password check.
#pragma once

#include "config.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

class AttemptBuckets {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    explicit AttemptBuckets(AttemptLimits limits, Now now = &Clock::now) : limits_(limits), now_(std::move(now)) {}

    struct Admission {
        bool admitted = false;
        // No key has failed within its bucket nor has another attempt under
        // way: the attempt is checked ahead of the others.
        bool clean = false;
        // The keys that have failed within their bucket: checks for one of
        // them run one at a time.
        std::vector<std::string> failed;
        std::chrono::seconds retryAfter{0};  // when refused: until each bucket has a turn again
    };
    // Admitted attempts each hold a turn of every key until finish(), so
    // that attempts arriving together cannot pass the bucket either.
    Admission admit(const std::vector<std::string>& keys);
    // A failure uses up the turns it held; a success gives them back.
    void finish(const std::vector<std::string>& keys, bool failed);
    // The failures a key may still have at once.
    int left(const std::string& key);

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point updated;
        int held = 0;
    };
    Bucket& bucket(const std::string& key, Clock::time_point now);
    void refill(Bucket& bucket, Clock::time_point now) const;
    void sweep(Clock::time_point now);

    const AttemptLimits limits_;
    const Now now_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
