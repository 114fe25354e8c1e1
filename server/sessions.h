// Sessions of client connections: a random bearer token per connection that
// remembers the database and user of its last passed authentication test.
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

struct SessionLogin {
    QString database;  // code as configured
    QString username;  // upper case
};

enum class SessionLookup { Found, Unknown, Expired };

class Sessions {
public:
    using Clock = std::chrono::steady_clock;

    using Now = std::function<Clock::time_point()>;

    explicit Sessions(std::chrono::seconds idle, Now now = &Clock::now)
        : idle_(idle), now_(std::move(now)) {}

    std::string open();
    // Finds a live session and marks it used; `login` receives what it remembers.
    SessionLookup touch(const std::string& token, std::optional<SessionLogin>* login);
    void remember(const std::string& token, SessionLogin login);

private:
    struct Entry {
        Clock::time_point lastUsed;
        std::optional<SessionLogin> login;
    };
    void dropExpired(Clock::time_point now);

    const std::chrono::seconds idle_;
    const Now now_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace server
