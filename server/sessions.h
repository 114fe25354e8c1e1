// Sessions of client connections: a random bearer token per connection that
// remembers the database and user of its last passed authentication test.
//
// An authenticated session lives in a table of one configured database, the
// session store, so every server instance on that database honours a session
// any of them authenticated. A row holds a hash of the token, never the token
// itself. A session not yet authenticated costs the store nothing: it lives
// in this instance's memory, for a short while and a few per client address.
#pragma once

#include "config.h"
#include "databases.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

struct SessionLogin {
    QString database;  // code as configured
    QString username;  // upper case
    // Tells the user's stored password hash as it was at the login: a new
    // password, a disabled or a removed account no longer matches it.
    std::string credential;
};

enum class SessionLookup { Found, Unknown, Expired };

class Sessions {
public:
    // Wall-clock time: instances on different machines compare it.
    using Clock = std::chrono::system_clock;
    using Now = std::function<Clock::time_point()>;

    Sessions(Databases& databases, const DatabaseConfig& store, std::chrono::seconds idle, PendingSessions pending,
             Now now = &Clock::now);

    // Opens the store from the calling thread, its table ensured; throws
    // std::runtime_error when it cannot be reached.
    void check();

    // A new session for a client at `address`; nothing when that address has
    // its fill of sessions waiting for a login.
    std::optional<std::string> open(const std::string& address);
    // Finds a live session and marks it used; `login` receives what it remembers.
    SessionLookup touch(const std::string& token, std::optional<SessionLogin>* login);

    // A call within this time of the last full look at its session (the
    // store's row and the user's account) takes that look's verdict and reads
    // nothing; an end or an account change on another instance, or in the
    // database itself, is therefore seen within this time.
    static constexpr std::chrono::milliseconds kRecheck{500};
    // The login of an authenticated session looked at in full within
    // kRecheck by this instance; nothing otherwise.
    std::optional<SessionLogin> recent(const std::string& token);
    // The session was found live and its user's account as at the login.
    void confirm(const std::string& token, const SessionLogin& login);
    // Binds the session to a user. False when the store cannot take it for
    // want of disk space: this instance alone then keeps it.
    bool remember(const std::string& token, const SessionLogin& login);
    // Ends the session, wherever it lives.
    void end(const std::string& token);
    // Ends every session that acts as this user of this database; returns how many.
    long long endAllOf(const SessionLogin& login);

    // Last use is written back only once it is older than this, so a call
    // costs a read; a session therefore lives from `idle` to `idle` plus
    // this after its last use.
    std::chrono::milliseconds refreshStep() const { return step_; }

private:
    struct Local {
        std::string address;
        long long lastUsed = 0;
        std::optional<SessionLogin> login;  // set: authenticated, but not in the store
    };

    db::Connection& store();
    long long nowMs() const;
    void dropExpired(long long now);
    void dropLocal(std::map<std::string, Local>::iterator it);
    void dropOldPending(long long now);
    bool insert(const std::string& hash, const SessionLogin& login);

    Databases& databases_;
    const DatabaseConfig& store_;
    const std::chrono::milliseconds idle_;
    const std::chrono::milliseconds step_;
    const PendingSessions pending_;
    const Now now_;
    std::atomic<long long> lastCleanup_{0};

    std::mutex localMutex_;
    std::map<std::string, Local> local_;                          // by token hash
    std::unordered_map<std::string, int> pendingCount_;           // by address
    std::deque<std::pair<long long, std::string>> pendingOrder_;  // opened at, token hash
    std::size_t unsaved_ = 0;                                     // authenticated sessions the store had no room for

    struct Confirmed {
        SessionLogin login;
        long long at = 0;
    };
    std::mutex confirmedMutex_;
    std::unordered_map<std::string, Confirmed> confirmed_;  // by token hash
};

}  // namespace server
