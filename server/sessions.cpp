/*
 * Keeps client sessions under the hash of their token: those without a login in local_,
 * authenticated ones in the app_session table, and recently confirmed logins in a short-lived
 * cache. open makes a pending session and remember moves it to the table, or back into local_ when
 * the disk is full; touch looks in local_ first, then in the table. confirm fills the cache that
 * recent reads. localMutex_ guards local_ and its counters, confirmedMutex_ the cache, and the two
 * are never held together.
 */
#include "sessions.h"

#include "password.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace server {
namespace {

using wire::Value;

constexpr std::size_t kTokenLength = 64;  // hex of 32 random bytes
// However many addresses open them, sessions waiting for a login stay few.
constexpr std::size_t kMaxLocal = 1u << 17;

// Turns away anything but 64 lower-case hex digits before it costs a hash or a query.
bool wellFormed(const std::string& token) {
    return token.size() == kTokenLength && std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The token carries 256 random bits, so a plain hash cannot be reversed by
// guessing; a stolen table opens no session.
std::string tokenHash(const std::string& token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    // Two digits a byte, and one more place for the terminating zero that sodium_bin2hex writes.
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

Value text(const QString& value) { return Value::string(value.toStdString()); }

std::string text(const db::Cell& cell) { return std::string(cell.bytes); }

std::chrono::milliseconds stepFor(std::chrono::seconds idle) {
    // A thirtieth of the idle time, within limits: 600 s idle gives 20 s, while 3600 s would give
    // 120 s and is cut to 60 s.
    const auto step = std::chrono::duration_cast<std::chrono::milliseconds>(idle) / 30;
    return std::clamp(step, std::chrono::milliseconds(100), std::chrono::milliseconds(60000));
}

}  // namespace

Sessions::Sessions(Databases& databases, const DatabaseConfig& store, std::chrono::seconds idle,
                   PendingSessions pending, Now now)
    : databases_(databases),
      store_(store),
      idle_(idle),
      step_(stepFor(idle)),
      pending_(pending),
      now_(std::move(now)) {}

void Sessions::check() { store(); }

db::Connection& Sessions::store() {
    return databases_.reach(store_, "The session store");
}

long long Sessions::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_().time_since_epoch()).count();
}

std::optional<std::string> Sessions::open(const std::string& address) {
    const long long now = nowMs();
    std::lock_guard lock(localMutex_);
    // Comes before the limits are tested, so that outdated sessions do not count against a new
    // one.
    dropOldPending(now);
    int& count = pendingCount_[address];
    if (count >= pending_.perAddress || local_.size() >= kMaxLocal) {
        // The lookup above created the entry if there was none; a refused address must not leave a
        // zero count behind.
        if (count == 0) pendingCount_.erase(address);
        return std::nullopt;
    }
    std::string token = randomToken();
    const std::string hash = tokenHash(token);
    local_[hash] = Local{address, now, std::nullopt};
    ++count;
    // Appended under the lock with the opening time, which keeps the oldest session at the front,
    // where dropOldPending starts.
    pendingOrder_.emplace_back(now, hash);
    return token;
}

// The caller holds localMutex_. Entries must leave local_ through here: one with a login is
// counted in unsaved_, one without in its address's count, and a bare erase would leave those
// counts too high.
void Sessions::dropLocal(std::map<std::string, Local>::iterator it) {
    if (it->second.login) --unsaved_;
    if (!it->second.login) {
        const auto count = pendingCount_.find(it->second.address);
        if (count != pendingCount_.end() && --count->second <= 0) pendingCount_.erase(count);
    }
    local_.erase(it);
}

// Pending sessions go in the order they were opened; one authenticated or
// ended since leaves only its place in the order behind. Sessions kept here
// for want of disk space go once idle.
void Sessions::dropOldPending(long long now) {
    const long long lifetime = std::chrono::duration_cast<std::chrono::milliseconds>(pending_.lifetime).count();
    while (!pendingOrder_.empty() && now - pendingOrder_.front().first > lifetime) {
        const auto it = local_.find(pendingOrder_.front().second);
        // The hash may by now stand for an authenticated session that remember put back; that one
        // goes by the idle time below.
        if (it != local_.end() && !it->second.login) dropLocal(it);
        pendingOrder_.pop_front();
    }
    if (pendingOrder_.size() > 2 * kMaxLocal) pendingOrder_.clear();
    // With unsaved_ at zero the walk is skipped. The iterator moves on before the drop, which
    // invalidates the one it is given.
    for (auto it = local_.begin(); unsaved_ > 0 && it != local_.end();) {
        const auto current = it++;
        if (current->second.login && now - current->second.lastUsed > (idle_ + step_).count()) dropLocal(current);
    }
}

SessionLookup Sessions::touch(const std::string& token, std::optional<SessionLogin>* login) {
    if (!wellFormed(token)) return SessionLookup::Unknown;
    const std::string hash = tokenHash(token);
    const long long now = nowMs();
    {
        // The lock is released before the store is asked, so a slow database does not hold up the
        // sessions in memory.
        std::lock_guard lock(localMutex_);
        if (const auto it = local_.find(hash); it != local_.end()) {
            Local& local = it->second;
            if (!local.login) {
                // A pending session is found without a login, and its time is not renewed: its
                // lifetime runs from the opening, however often it is used.
                if (now - local.lastUsed <= pending_.lifetime.count() * 1000) return SessionLookup::Found;
                dropLocal(it);
                return SessionLookup::Unknown;
            }
            if (now - local.lastUsed > (idle_ + step_).count()) {
                dropLocal(it);
                return SessionLookup::Expired;
            }
            local.lastUsed = now;
            *login = local.login;
            return SessionLookup::Found;
        }
    }
    db::Connection& db = store();
    long long lastUsed = 0;
    {
        // The block lets go of the query before the same row is deleted or updated; the texts are
        // copied out while it is open.
        auto found = db.statement(
            "SELECT last_used, database_code, username, credential FROM app_session "
            "WHERE token_hash = :HASH");
        found->run({Value::string(hash)});
        if (!found->next()) return SessionLookup::Unknown;
        lastUsed = found->cell(0).integer;
        const db::Cell database = found->cell(1), username = found->cell(2), credential = found->cell(3);
        // A null credential becomes an empty string; a null database or user leaves login as the
        // caller passed it.
        if (database.kind != db::Cell::Kind::Null && username.kind != db::Cell::Kind::Null)
            *login = SessionLogin{QString::fromStdString(text(database)), QString::fromStdString(text(username)),
                                  credential.kind == db::Cell::Kind::Null ? std::string() : text(credential)};
    }
    // The stored time may lag the real last use by up to a step, hence the allowance: with 600 s
    // idle and a 20 s step, a row expires once it is more than 620 s old.
    if (now - lastUsed > (idle_ + step_).count()) {
        db.statement("DELETE FROM app_session WHERE token_hash = :HASH")->run({Value::string(hash)});
        // Already filled from the row above, and an expired session must not hand out a login.
        login->reset();
        return SessionLookup::Expired;
    }
    // A lost last-use write costs the session at most its early end; the
    // call itself goes on, full disk or not.
    if (now - lastUsed > step_.count()) {
        try {
            // The last condition keeps an instance that is behind from moving the time back after
            // another has written a later one.
            db.statement(
                  "UPDATE app_session SET last_used = :NOW WHERE token_hash = :HASH "
                  "AND last_used < :NOW")
                ->run({Value::integer(now), Value::string(hash)});
        } catch (const std::exception&) {
        }
    }
    return SessionLookup::Found;
}

std::optional<SessionLogin> Sessions::recent(const std::string& token) {
    if (!wellFormed(token)) return std::nullopt;
    const std::string hash = tokenHash(token);
    const long long now = nowMs();
    std::lock_guard lock(confirmedMutex_);
    const auto it = confirmed_.find(hash);
    if (it == confirmed_.end()) return std::nullopt;
    // A clock set back must not stretch the time.
    if (const long long age = now - it->second.at; age >= 0 && age < kRecheck.count()) return it->second.login;
    confirmed_.erase(it);
    return std::nullopt;
}

void Sessions::confirm(const std::string& token, const SessionLogin& login) {
    if (!wellFormed(token)) return;
    const std::string hash = tokenHash(token);
    const long long now = nowMs();
    std::lock_guard lock(confirmedMutex_);
    // Outdated entries are cleared only when the cache is full. If that frees nothing, the login
    // is simply not cached, and recent finds nothing for it.
    if (confirmed_.size() >= kMaxLocal) {
        std::erase_if(confirmed_, [now](const auto& entry) {
            const long long age = now - entry.second.at;
            return age < 0 || age >= kRecheck.count();
        });
        if (confirmed_.size() >= kMaxLocal) return;
    }
    confirmed_[hash] = Confirmed{login, now};
}

// Only a full disk gives false, which sends remember to its fallback; other errors reach the
// caller.
bool Sessions::insert(const std::string& hash, const SessionLogin& login) {
    try {
        // The store's next synced commit takes it to the disk (at a login
        // usually its access-log entry, right after); lost at a power cut
        // before that, it costs the tablet a new login.
        db::Connection& db = store();
        const db::LightCommits light(db);
        db.statement(
              "INSERT INTO app_session (token_hash, last_used, database_code, username, credential) "
              "VALUES (:HASH, :NOW, :DATABASE, :USERNAME, :CREDENTIAL)")
            ->run({Value::string(hash), Value::integer(nowMs()), text(login.database), text(login.username),
                   Value::string(login.credential)});
        return true;
    } catch (const db::DiskFull&) {
        return false;
    }
}

bool Sessions::remember(const std::string& token, const SessionLogin& login) {
    const std::string hash = tokenHash(token);
    const long long now = nowMs();
    {
        std::lock_guard lock(confirmedMutex_);
        // The session may be about to change its user, so the login cached for it must not be
        // served any longer.
        confirmed_.erase(hash);
    }
    std::optional<Local> local;
    {
        std::lock_guard lock(localMutex_);
        if (const auto it = local_.find(hash); it != local_.end()) {
            // Copied before the drop destroys the entry, since the address is needed again if the
            // store has no room.
            local = it->second;
            dropLocal(it);
        }
    }
    bool stored = false;
    // A session found in memory has its row inserted; any other is taken to have one already,
    // which is updated.
    if (local) {
        try {
            // Clearing old rows is a side job, so its failure does not stop the login.
            dropExpired(now);
        } catch (const std::exception&) {
        }
        stored = insert(hash, login);
    } else {
        try {
            store()
                .statement(
                    "UPDATE app_session SET database_code = :DATABASE, username = :USERNAME, "
                    "credential = :CREDENTIAL, last_used = :NOW WHERE token_hash = :HASH")
                ->run({text(login.database), text(login.username), Value::string(login.credential), Value::integer(now),
                       Value::string(hash)});
            stored = true;
        } catch (const db::DiskFull&) {
        }
    }
    if (stored) return true;
    std::lock_guard lock(localMutex_);
    // The lock was let go in between, so another call may have put an entry back. Dropping it
    // first keeps unsaved_ at one for each session kept here.
    if (const auto it = local_.find(hash); it != local_.end()) dropLocal(it);
    // The address is empty for a session that came from the store; dropLocal does not use it for
    // an entry with a login.
    local_[hash] = Local{local ? local->address : std::string(), now, login};
    ++unsaved_;
    return false;
}

void Sessions::end(const std::string& token) {
    if (!wellFormed(token)) return;
    const std::string hash = tokenHash(token);
    {
        std::lock_guard lock(confirmedMutex_);
        confirmed_.erase(hash);
    }
    {
        std::lock_guard lock(localMutex_);
        if (const auto it = local_.find(hash); it != local_.end()) dropLocal(it);
    }
    store().statement("DELETE FROM app_session WHERE token_hash = :HASH")->run({Value::string(hash)});
}

long long Sessions::endAllOf(const SessionLogin& login) {
    {
        std::lock_guard lock(confirmedMutex_);
        // The cache is keyed by token hash, so finding a user's sessions means looking at each
        // entry.
        std::erase_if(confirmed_, [&login](const auto& entry) {
            return entry.second.login.database == login.database && entry.second.login.username == login.username;
        });
    }
    auto ended = store().statement("DELETE FROM app_session WHERE database_code = :DATABASE AND username = :USERNAME");
    ended->run({text(login.database), text(login.username)});
    return ended->affected();
}

// Run before a session is stored, the only thing that adds rows, at most
// once a step per instance: the table holds no more than the sessions
// authenticated within the idle time and two steps.
void Sessions::dropExpired(long long now) {
    long long last = lastCleanup_;
    // Of several threads arriving together, only the one that exchanges the time goes on. The time
    // is set before the delete, so a failed cleanup is tried again a step later, not at once.
    if (now - last < step_.count() || !lastCleanup_.compare_exchange_strong(last, now)) return;
    store()
        .statement("DELETE FROM app_session WHERE last_used < :OLDEST")
        ->run({Value::integer(now - (idle_ + step_).count())});
}

}  // namespace server
