// The session table as two server instances on one database see it, on the
// engine under test, with a clock the test moves; and the sessions that wait
// for a login, which only their own instance knows.
#include "running_server.h"

#include "databases.h"
#include "sessions.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace server_test {
namespace {

using namespace std::chrono_literals;
using server::SessionLogin;
using server::SessionLookup;
using Clock = server::Sessions::Clock;

constexpr auto kIdle = 60s;
// Waiting sessions last 20 s, three to an address. That is shorter than kIdle, so one step of the
// clock can end them while an authenticated session lives on.
constexpr server::PendingSessions kPending{20s, 3};

// Qt keeps connections by name for the whole process, and adding a name again replaces the first
// one, so each fixture takes a new number.
QString uniqueName() {
    static std::atomic<int> made{0};
    return QStringLiteral("session-store-%1").arg(made++);
}

// One instance's own connections and sessions, on the shared store.
struct Instance {
    // Both instances read the fixture's clock through the pointer at each call, so moving it moves
    // them together. databases must be declared before sessions, which is built from it.
    Instance(const server::DatabaseConfig& store, const Clock::time_point* now)
        : databases({store}),
          sessions(databases, *databases.find(store.code), kIdle, kPending, [now] { return *now; }) {}
    server::Databases databases;
    server::Sessions sessions;
};

class SessionStore : public testing::Test {
protected:
    ~SessionStore() override {
        // Qt wants no handle left on a connection being removed, so db is emptied first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }

    SessionLookup touch(Instance& instance, const std::string& token) {
        login.reset();
        return instance.sessions.touch(token, &login);
    }
    long long queryNumber(const QString& sql) {
        QSqlQuery query(db);
        if (!query.exec(sql) || !query.next()) throw std::runtime_error("query failed: " + sql.toStdString());
        return query.value(0).toLongLong();
    }
    // The newest time over all rows, so it stands for one session only while the table holds one.
    // MAX over an empty table is NULL, which reads as 0.
    long long lastUsed() { return queryNumber("SELECT MAX(last_used) FROM app_session"); }
    long long rows() { return queryNumber("SELECT COUNT(*) FROM app_session"); }
    // A session of `instance` that SUPER has logged in on.
    std::string authenticated(Instance& instance, const char* address = "10.0.0.1") {
        // open gives nothing once the address has its fill, and value() then throws. remember
        // frees the place again, so one address can go through here more than three times in a
        // row.
        const std::string token = instance.sessions.open(address).value();
        instance.sessions.remember(token, {"DEMO", "SUPER", "tag"});
        return token;
    }
    long long nowMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    }

    // The order of these members counts: store is made in dir under name and fills db, and both
    // instances take store and the address of now.
    QTemporaryDir dir;
    QString name = uniqueName();
    QSqlDatabase db;
    server::DatabaseConfig store = createPlantDatabase(dir.path(), name, &db);
    Clock::time_point now = Clock::now();
    Instance a{store, &now}, b{store, &now};
    std::optional<SessionLogin> login;
};

TEST_F(SessionStore, EitherInstanceHonoursAnAuthenticatedSessionAndTheLoginTheOtherGaveIt) {
    const std::string token = a.sessions.open("10.0.0.1").value();
    EXPECT_EQ(touch(a, token), SessionLookup::Found);
    EXPECT_FALSE(login);
    EXPECT_EQ(touch(b, token), SessionLookup::Unknown) << "a session waiting for its login is its instance's own";
    a.sessions.remember(token, {"DEMO", "SCOUT", "tag-1"});
    ASSERT_EQ(touch(b, token), SessionLookup::Found);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->database, "DEMO");
    EXPECT_EQ(login->username, "SCOUT");
    EXPECT_EQ(login->credential, "tag-1");
    // The instance that did not open the session replaces its login, and the opener must see the
    // new one rather than a copy of its own.
    b.sessions.remember(token, {"DEMO", "SUPER", "tag-2"});
    ASSERT_EQ(touch(a, token), SessionLookup::Found);
    EXPECT_EQ(login->username, "SUPER");
    EXPECT_EQ(login->credential, "tag-2");

    // The first has the right shape but belongs to no session. The others are too short, one digit
    // too long, outside the hex digits, and empty.
    for (const std::string& other :
         {std::string(64, 'a'), std::string("short"), token + "0", std::string(64, 'G'), std::string()})
        for (Instance* instance : {&a, &b}) EXPECT_EQ(touch(*instance, other), SessionLookup::Unknown) << other;

    b.sessions.end(token);
    EXPECT_EQ(touch(a, token), SessionLookup::Unknown);
    EXPECT_EQ(rows(), 0);
}

// What an instance takes on trust lasts less than the recheck time, and
// nothing it knows has ended survives on it.
TEST_F(SessionStore, ACheckedSessionIsTakenOnTrustOnlyUntilTheRecheckAndNotPastItsEnd) {
    const SessionLogin super{"DEMO", "SUPER", "tag"};
    const std::string token = authenticated(a);
    EXPECT_FALSE(b.sessions.recent(token)) << "not looked at yet";
    for (Instance* instance : {&a, &b}) instance->sessions.confirm(token, super);
    ASSERT_TRUE(b.sessions.recent(token));
    EXPECT_EQ(b.sessions.recent(token)->username, "SUPER");

    a.sessions.end(token);
    EXPECT_FALSE(a.sessions.recent(token)) << "ended here: refused here at once";
    now += server::Sessions::kRecheck - 1ms;
    EXPECT_TRUE(b.sessions.recent(token)) << "the other instance has not looked again yet";
    // Trust ends when exactly kRecheck has passed, not one tick later.
    now += 1ms;
    EXPECT_FALSE(b.sessions.recent(token));
    EXPECT_EQ(touch(b, token), SessionLookup::Unknown);

    const std::string again = authenticated(a), other = authenticated(a);
    for (const std::string& t : {again, other}) a.sessions.confirm(t, super);
    a.sessions.remember(again, {"DEMO", "SCOUT", "tag"});
    EXPECT_FALSE(a.sessions.recent(again)) << "a new login is looked at afresh";
    // One, not two: the session in again now belongs to SCOUT, so only other is still SUPER's.
    EXPECT_EQ(a.sessions.endAllOf(super), 1);
    EXPECT_FALSE(a.sessions.recent(other));

    const std::string kept = authenticated(a);
    a.sessions.confirm(kept, super);
    now -= 1s;
    EXPECT_FALSE(a.sessions.recent(kept)) << "a clock set back does not stretch the trust";
    for (const std::string& malformed : {std::string(64, 'G'), std::string("short"), std::string()}) {
        a.sessions.confirm(malformed, super);
        EXPECT_FALSE(a.sessions.recent(malformed));
    }
}

TEST_F(SessionStore, UseOnEitherInstanceKeepsASessionAliveAndAnIdleOneExpiresOnBoth) {
    const std::string kept = authenticated(a), idle = authenticated(a);
    now += 40s;
    EXPECT_EQ(touch(b, kept), SessionLookup::Found);
    now += 40s;
    EXPECT_EQ(touch(a, kept), SessionLookup::Found);
    // kept was used at 40 s and 80 s, never 60 s apart, while idle has rested for 80 s. The first
    // lookup to notice answers Expired, and the next finds nothing left.
    EXPECT_EQ(touch(b, idle), SessionLookup::Expired);
    EXPECT_FALSE(login);
    EXPECT_EQ(touch(a, idle), SessionLookup::Unknown);

    // Never dropped before the idle time, whichever instance saw the last use.
    now += kIdle;
    EXPECT_EQ(touch(b, kept), SessionLookup::Found);
    // The stored time may lag behind the last use by up to one refresh step, so expiry is certain
    // only when the idle time and that step have both passed.
    now += kIdle + a.sessions.refreshStep() + 1ms;
    EXPECT_EQ(touch(a, kept), SessionLookup::Expired);
}

TEST_F(SessionStore, UseWithinTheRefreshStepWritesNothingAndTheTokenIsNotStored) {
    const std::string token = authenticated(a);
    const long long stored = lastUsed();
    const auto step = a.sessions.refreshStep();
    now += step / 2;
    ASSERT_EQ(touch(b, token), SessionLookup::Found);
    ASSERT_EQ(touch(a, token), SessionLookup::Found);
    EXPECT_EQ(lastUsed(), stored);
    // One and a half steps after the stored time, the next use writes the current time.
    now += step;
    ASSERT_EQ(touch(b, token), SessionLookup::Found);
    EXPECT_EQ(lastUsed(), nowMs());

    QSqlQuery rows(db);
    ASSERT_TRUE(rows.exec("SELECT token_hash FROM app_session"));
    ASSERT_TRUE(rows.next());
    // The token is 64 characters long too, so the length alone proves nothing and the values are
    // compared as well.
    EXPECT_EQ(rows.value(0).toString().size(), 64);
    EXPECT_NE(rows.value(0).toString().toStdString(), token);
}

TEST_F(SessionStore, SessionsWaitingForALoginAreFewPerAddressShortLivedAndNeverStored) {
    std::vector<std::string> waiting;
    for (int i = 0; i < kPending.perAddress; ++i) waiting.push_back(a.sessions.open("10.0.0.1").value());
    EXPECT_FALSE(a.sessions.open("10.0.0.1")) << "the address has its fill";
    ASSERT_TRUE(b.sessions.open("10.0.0.1")) << "another instance counts its own";
    EXPECT_TRUE(a.sessions.open("10.0.0.2"));
    EXPECT_EQ(rows(), 0);

    a.sessions.remember(waiting[0], {"DEMO", "SUPER", "tag"});
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(a.sessions.open("10.0.0.1")) << "a login frees its place";
    a.sessions.end(waiting[1]);
    EXPECT_TRUE(a.sessions.open("10.0.0.1")) << "so does an end";
    // waiting[2] and the two sessions just opened make three again.
    EXPECT_FALSE(a.sessions.open("10.0.0.1"));

    // This passes the waiting lifetime but not the idle time, so all three places at the address
    // come free together.
    now += kPending.lifetime + 1ms;
    EXPECT_EQ(touch(a, waiting[2]), SessionLookup::Unknown);
    EXPECT_EQ(touch(a, waiting[0]), SessionLookup::Found) << "the authenticated one lives on";
    for (int i = 0; i < kPending.perAddress; ++i) EXPECT_TRUE(a.sessions.open("10.0.0.1"));
}

TEST_F(SessionStore, StoringASessionDropsTheExpiredOnes) {
    for (int i = 0; i < 5; ++i) authenticated(a, "10.0.0.1");
    // The five sessions date from 0 s and recent from 30 s. At 60 s plus two refresh steps,
    // storing one more drops the five, which leaves recent and the new one.
    now += kIdle / 2;
    const std::string recent = authenticated(a, "10.0.0.2");
    now += kIdle / 2 + a.sessions.refreshStep() * 2;
    authenticated(b, "10.0.0.3");
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(touch(a, recent), SessionLookup::Found);
}

}  // namespace
}  // namespace server_test
