// Sessions of client connections: a random bearer token per connection that
// remembers the database and user of its last passed authentication test.
//
// They live in a table of one configured database, the session store, so
// every server instance on that database honours a session any of them
// opened. A row holds a hash of the token, never the token itself.
#pragma once

#include "config.h"
#include "databases.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace server {

struct SessionLogin {
    QString database;  // code as configured
    QString username;  // upper case
};

enum class SessionLookup { Found, Unknown, Expired };

class Sessions {
public:
    // Wall-clock time: instances on different machines compare it.
    using Clock = std::chrono::system_clock;
    using Now = std::function<Clock::time_point()>;

    Sessions(Databases& databases, const DatabaseConfig& store, std::chrono::seconds idle, Now now = &Clock::now);

    // Opens the store from the calling thread, its table ensured; throws
    // std::runtime_error when it cannot be reached.
    void check();

    std::string open();
    // Finds a live session and marks it used; `login` receives what it remembers.
    SessionLookup touch(const std::string& token, std::optional<SessionLogin>* login);
    void remember(const std::string& token, const SessionLogin& login);
    // Ends every session that acts as this user of this database; returns how many.
    long long endAllOf(const SessionLogin& login);

    // Last use is written back only once it is older than this, so a call
    // costs a read; a session therefore lives from `idle` to `idle` plus
    // this after its last use.
    std::chrono::milliseconds refreshStep() const { return step_; }

private:
    db::Connection& store();
    long long nowMs() const;
    void dropExpired(long long now);

    Databases& databases_;
    const DatabaseConfig& store_;
    const std::chrono::milliseconds idle_;
    const std::chrono::milliseconds step_;
    const Now now_;
    std::atomic<long long> lastCleanup_{0};
};

}  // namespace server
