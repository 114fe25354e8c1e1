// Writes that act once however often their request arrives: the answer to a
// write that carried an Idempotency-Key is kept per key and user, in the
// session store's database so every instance sees it, and a repeat gets it
// back without running again.
#pragma once

#include "databases.h"
#include "front/exchange.h"
#include "sessions.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace server {

class WriteKeys {
public:
    using Clock = std::chrono::system_clock;
    using Now = std::function<Clock::time_point()>;

    WriteKeys(Databases& databases, const DatabaseConfig& store, std::chrono::hours keep, Now now = &Clock::now);

    // Runs `write` on `target` (the database it writes to) unless this
    // user's `key` has been answered: then the answer kept for it, or 422
    // when the key came with another `request` (its path and body). Only
    // 2xx answers are kept; a failed write may be sent again. Where the
    // target is the store itself, the write and its kept answer commit
    // together, and a second request with the key waits for the first.
    // An empty key runs `write` alone. Either way `write` runs in one
    // transaction on `target`. Throws RequestError (400) for a malformed key.
    front::Answer once(const std::string& key, const SessionLogin& login, std::string_view request,
                       db::Connection& target, const std::function<front::Answer()>& write);

private:
    db::Connection& store();
    long long nowMs() const;
    void dropForgotten(db::Connection& db, long long now);
    // Claims the key for this request; false when it is claimed already.
    bool claim(db::Connection& db, const std::vector<wire::Value>& id, const std::string& hash, long long now);
    front::Answer kept(db::Connection& db, const std::vector<wire::Value>& id, const std::string& hash);
    void keep(db::Connection& db, const std::vector<wire::Value>& id, const front::Answer& answer);
    front::Answer inOneTransaction(db::Connection& db, const std::vector<wire::Value>& id, const std::string& hash,
                                   long long now, const std::function<front::Answer()>& write);
    front::Answer claimedFirst(db::Connection& db, db::Connection& target, const std::vector<wire::Value>& id,
                               const std::string& hash, long long now, const std::function<front::Answer()>& write);

    Databases& databases_;
    const DatabaseConfig& store_;
    const std::chrono::milliseconds keep_;
    const Now now_;
    std::atomic<long long> lastCleanup_{0};
};

}  // namespace server
