#include "write_keys.h"

#include "providers.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace server {
namespace {

using wire::Value;

constexpr std::size_t kMaxKeyLength = 64;
constexpr long long kCleanupStepMs = 60'000;

bool wellFormed(const std::string& key) {
    return !key.empty() && key.size() <= kMaxKeyLength && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                      c == '_';
           });
}

std::string hashOf(std::string_view request) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(request.data()), request.size(),
                       nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool succeeded(const front::Answer& answer) { return answer.status >= 200 && answer.status < 300 && !answer.more; }

// A write of several statements stands or falls whole.
front::Answer inTransaction(db::Connection& target, const std::function<front::Answer()>& write) {
    db::Transaction transaction(target);
    front::Answer answer = write();
    if (succeeded(answer)) transaction.commit();
    return answer;
}

front::Answer refusal(int status, const std::string& message) {
    return front::Answer{status, wire::encodeError(message), {}, {}};
}

// Either way nothing of the write stays behind.
struct ReleaseOnFailure {
    std::function<void()> release;
    bool armed = true;
    ~ReleaseOnFailure() {
        if (armed) release();
    }
};

}  // namespace

WriteKeys::WriteKeys(Databases& databases, const DatabaseConfig& store, std::chrono::hours keep, Now now)
    : databases_(databases), store_(store), keep_(keep), now_(std::move(now)) {}

db::Connection& WriteKeys::store() {
    return databases_.reach(store_, "The session store");
}

long long WriteKeys::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_().time_since_epoch()).count();
}

front::Answer WriteKeys::once(const std::string& key, const SessionLogin& login, std::string_view request,
                              db::Connection& target, const std::function<front::Answer()>& write) {
    if (key.empty()) return inTransaction(target, write);
    if (!wellFormed(key))
        throw RequestError(400, "The Idempotency-Key must be 1 to 64 letters, digits, '-' or '_'.");
    db::Connection& db = store();
    const long long now = nowMs();
    dropForgotten(db, now);
    const std::vector<Value> id{Value::string(login.database.toStdString()),
                                Value::string(login.username.toStdString()), Value::string(key)};
    const std::string hash = hashOf(request);
    if (&db == &target) return inOneTransaction(db, id, hash, now, write);
    return claimedFirst(db, target, id, hash, now, write);
}

// The claim's row lock (PostgreSQL) or the write lock (SQLite) holds a second
// request with the key until this one has committed or rolled back; a crash
// leaves neither the write nor its key behind.
front::Answer WriteKeys::inOneTransaction(db::Connection& db, const std::vector<Value>& id, const std::string& hash,
                                          long long now, const std::function<front::Answer()>& write) {
    db::Transaction transaction(db);
    if (!claim(db, id, hash, now)) {
        front::Answer answer = kept(db, id, hash);
        transaction.commit();
        return answer;
    }
    front::Answer answer = write();
    if (!succeeded(answer)) return answer;  // rolled back with the claim
    keep(db, id, answer);
    transaction.commit();
    return answer;
}

// The write goes to another database than the store: the claim is committed
// first, so another request with the key finds it running. Should the
// server die during the write, the claim stays until it is forgotten and
// the key is not run again.
front::Answer WriteKeys::claimedFirst(db::Connection& db, db::Connection& target, const std::vector<Value>& id,
                                      const std::string& hash, long long now,
                                      const std::function<front::Answer()>& write) {
    if (!claim(db, id, hash, now)) return kept(db, id, hash);
    ReleaseOnFailure release{[&db, &id] {
        try {
            db.statement(
                  "DELETE FROM write_key WHERE database_code = :DATABASE AND username = :USERNAME "
                  "AND write_key = :WRITEKEY AND status IS NULL")
                ->run(id);
        } catch (const std::exception&) {
        }
    }};
    front::Answer answer = inTransaction(target, write);
    if (!succeeded(answer)) return answer;
    keep(db, id, answer);
    release.armed = false;
    return answer;
}

bool WriteKeys::claim(db::Connection& db, const std::vector<Value>& id, const std::string& hash, long long now) {
    std::vector<Value> forgotten = id;
    forgotten.push_back(Value::integer(now - keep_.count()));
    db.statement(
          "DELETE FROM write_key WHERE database_code = :DATABASE AND username = :USERNAME "
          "AND write_key = :WRITEKEY AND created < :OLDEST")
        ->run(std::move(forgotten));
    std::vector<Value> row = id;
    row.push_back(Value::string(hash));
    row.push_back(Value::integer(now));
    db::StatementLease insert = db.statement(
        "INSERT INTO write_key (database_code, username, write_key, request_hash, created) "
        "VALUES (:DATABASE, :USERNAME, :WRITEKEY, :HASH, :NOW) ON CONFLICT DO NOTHING");
    insert->run(std::move(row));
    return insert->affected() == 1;
}

front::Answer WriteKeys::kept(db::Connection& db, const std::vector<Value>& id, const std::string& hash) {
    db::StatementLease found = db.statement(
        "SELECT request_hash, status, answer FROM write_key WHERE database_code = :DATABASE "
        "AND username = :USERNAME AND write_key = :WRITEKEY");
    found->run(id);
    // Gone between the claim and the read: forgotten just now, or its
    // write failed and released it. Either way nothing is kept for it.
    if (!found->next())
        return refusal(409, "The request with this Idempotency-Key did not finish; send it again.");
    if (found->cell(0).bytes != hash)
        return refusal(422, "This Idempotency-Key was used for another request; nothing was done.");
    if (found->cell(1).kind == db::Cell::Kind::Null)
        return refusal(409, "The request with this Idempotency-Key is still running; send it again in a moment.");
    front::Answer answer{int(found->cell(1).integer), std::string(found->cell(2).bytes), {}, {}};
    answer.headers.emplace_back("Idempotent-Replayed", "true");
    return answer;
}

void WriteKeys::keep(db::Connection& db, const std::vector<Value>& id, const front::Answer& answer) {
    std::vector<Value> values{Value::integer(answer.status), Value::string(answer.body)};
    values.insert(values.end(), id.begin(), id.end());
    db.statement(
          "UPDATE write_key SET status = :STATUS, answer = :ANSWER WHERE database_code = :DATABASE "
          "AND username = :USERNAME AND write_key = :WRITEKEY")
        ->run(std::move(values));
}

// At most once a minute per instance; the table holds the keys of the
// keeping time and a minute.
void WriteKeys::dropForgotten(db::Connection& db, long long now) {
    long long last = lastCleanup_;
    if (now - last < kCleanupStepMs || !lastCleanup_.compare_exchange_strong(last, now)) return;
    db.statement("DELETE FROM write_key WHERE created < :OLDEST")->run({Value::integer(now - keep_.count())});
}

}  // namespace server
