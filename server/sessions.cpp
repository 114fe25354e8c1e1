#include "sessions.h"

#include "password.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace server {
namespace {

using wire::Value;

constexpr std::size_t kTokenLength = 64;  // hex of 32 random bytes

bool wellFormed(const std::string& token) {
    return token.size() == kTokenLength && std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The token carries 256 random bits, so a plain hash cannot be reversed by
// guessing; a stolen table opens no session.
Value tokenHash(const std::string& token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return Value::string(hex);
}

Value text(const QString& value) { return Value::string(value.toStdString()); }

QString text(const db::Cell& cell) { return QString::fromUtf8(cell.bytes.data(), qsizetype(cell.bytes.size())); }

std::chrono::milliseconds stepFor(std::chrono::seconds idle) {
    const auto step = std::chrono::duration_cast<std::chrono::milliseconds>(idle) / 30;
    return std::clamp(step, std::chrono::milliseconds(100), std::chrono::milliseconds(60000));
}

}  // namespace

Sessions::Sessions(Databases& databases, const DatabaseConfig& store, std::chrono::seconds idle, Now now)
    : databases_(databases), store_(store), idle_(idle), step_(stepFor(idle)), now_(std::move(now)) {}

void Sessions::check() { store(); }

db::Connection& Sessions::store() {
    QString error;
    db::Connection* db = databases_.open(store_, &error);
    if (!db)
        throw std::runtime_error("The session store " + store_.code.toStdString() +
                                 " cannot be reached: " + error.toStdString());
    return *db;
}

long long Sessions::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_().time_since_epoch()).count();
}

std::string Sessions::open() {
    std::string token = randomToken();
    const long long now = nowMs();
    dropExpired(now);
    store()
        .statement("INSERT INTO app_session (token_hash, last_used) VALUES (:HASH, :NOW)")
        ->run({tokenHash(token), Value::integer(now)});
    return token;
}

SessionLookup Sessions::touch(const std::string& token, std::optional<SessionLogin>* login) {
    if (!wellFormed(token)) return SessionLookup::Unknown;
    const Value hash = tokenHash(token);
    db::Connection& db = store();
    long long lastUsed = 0;
    {
        auto found = db.statement(
            "SELECT last_used, database_code, username FROM app_session "
            "WHERE token_hash = :HASH");
        found->run({hash});
        if (!found->next()) return SessionLookup::Unknown;
        lastUsed = found->cell(0).integer;
        const db::Cell database = found->cell(1), username = found->cell(2);
        if (database.kind != db::Cell::Kind::Null && username.kind != db::Cell::Kind::Null)
            *login = SessionLogin{text(database), text(username)};
    }
    const long long now = nowMs();
    if (now - lastUsed > (idle_ + step_).count()) {
        db.statement("DELETE FROM app_session WHERE token_hash = :HASH")->run({hash});
        login->reset();
        return SessionLookup::Expired;
    }
    if (now - lastUsed > step_.count())
        db.statement(
              "UPDATE app_session SET last_used = :NOW WHERE token_hash = :HASH "
              "AND last_used < :NOW")
            ->run({Value::integer(now), hash});
    return SessionLookup::Found;
}

void Sessions::remember(const std::string& token, const SessionLogin& login) {
    store()
        .statement(
            "UPDATE app_session SET database_code = :DATABASE, username = :USERNAME, "
            "last_used = :NOW WHERE token_hash = :HASH")
        ->run({text(login.database), text(login.username), Value::integer(nowMs()), tokenHash(token)});
}

long long Sessions::endAllOf(const SessionLogin& login) {
    auto ended = store().statement("DELETE FROM app_session WHERE database_code = :DATABASE AND username = :USERNAME");
    ended->run({text(login.database), text(login.username)});
    return ended->affected();
}

// Run on session opens, the only thing that adds rows, at most once a step
// per instance: the table holds no more than the sessions opened within the
// idle time and two steps.
void Sessions::dropExpired(long long now) {
    long long last = lastCleanup_;
    if (now - last < step_.count() || !lastCleanup_.compare_exchange_strong(last, now)) return;
    store()
        .statement("DELETE FROM app_session WHERE last_used < :OLDEST")
        ->run({Value::integer(now - (idle_ + step_).count())});
}

}  // namespace server
