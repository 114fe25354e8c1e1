#include "sessions.h"

#include "password.h"

namespace server {

std::string Sessions::open()
{
    std::string token = randomToken();
    const auto now = now_();
    std::lock_guard lock(mutex_);
    dropExpired(now);
    entries_[token] = Entry{now, std::nullopt};
    return token;
}

SessionLookup Sessions::touch(const std::string& token, std::optional<SessionLogin>* login)
{
    const auto now = now_();
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(token);
    if (it == entries_.end())
        return SessionLookup::Unknown;
    if (now - it->second.lastUsed > idle_) {
        entries_.erase(it);
        return SessionLookup::Expired;
    }
    it->second.lastUsed = now;
    *login = it->second.login;
    return SessionLookup::Found;
}

void Sessions::remember(const std::string& token, SessionLogin login)
{
    std::lock_guard lock(mutex_);
    if (const auto it = entries_.find(token); it != entries_.end())
        it->second.login = std::move(login);
}

void Sessions::dropExpired(Clock::time_point now)
{
    std::erase_if(entries_, [&](const auto& entry) { return now - entry.second.lastUsed > idle_; });
}

}  // namespace server
