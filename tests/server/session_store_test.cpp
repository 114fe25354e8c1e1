// The session table as two server instances on one database see it, on the
// engine under test, with a clock the test moves.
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

QString uniqueName() {
    static std::atomic<int> made{0};
    return QStringLiteral("session-store-%1").arg(made++);
}

// One instance's own connections and sessions, on the shared store.
struct Instance {
    Instance(const server::DatabaseConfig& store, const Clock::time_point* now)
        : databases({store}), sessions(databases, *databases.find(store.code), kIdle, [now] { return *now; }) {}
    server::Databases databases;
    server::Sessions sessions;
};

class SessionStore : public testing::Test {
protected:
    ~SessionStore() override {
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
    long long lastUsed() { return queryNumber("SELECT MAX(last_used) FROM app_session"); }
    long long nowMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    }

    QTemporaryDir dir;
    QString name = uniqueName();
    QSqlDatabase db;
    server::DatabaseConfig store = createPlantDatabase(dir.path(), name, &db);
    Clock::time_point now = Clock::now();
    Instance a{store, &now}, b{store, &now};
    std::optional<SessionLogin> login;
};

TEST_F(SessionStore, EitherInstanceHonoursASessionAndTheLoginTheOtherGaveIt) {
    const std::string token = a.sessions.open();
    EXPECT_EQ(touch(b, token), SessionLookup::Found);
    EXPECT_FALSE(login);
    b.sessions.remember(token, {"DEMO", "SCOUT"});
    ASSERT_EQ(touch(a, token), SessionLookup::Found);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->database, "DEMO");
    EXPECT_EQ(login->username, "SCOUT");
    a.sessions.remember(token, {"DEMO", "SUPER"});
    ASSERT_EQ(touch(b, token), SessionLookup::Found);
    EXPECT_EQ(login->username, "SUPER");

    for (const std::string& other :
         {std::string(64, 'a'), std::string("short"), token + "0", std::string(64, 'G'), std::string()})
        for (Instance* instance : {&a, &b}) EXPECT_EQ(touch(*instance, other), SessionLookup::Unknown) << other;
}

TEST_F(SessionStore, UseOnEitherInstanceKeepsASessionAliveAndAnIdleOneExpiresOnBoth) {
    const std::string kept = a.sessions.open(), idle = a.sessions.open();
    b.sessions.remember(idle, {"DEMO", "SUPER"});
    now += 40s;
    EXPECT_EQ(touch(b, kept), SessionLookup::Found);
    now += 40s;
    EXPECT_EQ(touch(a, kept), SessionLookup::Found);
    EXPECT_EQ(touch(b, idle), SessionLookup::Expired);
    EXPECT_FALSE(login);
    EXPECT_EQ(touch(a, idle), SessionLookup::Unknown);

    // Never dropped before the idle time, whichever instance saw the last use.
    now += kIdle;
    EXPECT_EQ(touch(b, kept), SessionLookup::Found);
    now += kIdle + a.sessions.refreshStep() + 1ms;
    EXPECT_EQ(touch(a, kept), SessionLookup::Expired);
}

TEST_F(SessionStore, UseWithinTheRefreshStepWritesNothingAndTheTokenIsNotStored) {
    const std::string token = a.sessions.open();
    const long long opened = lastUsed();
    const auto step = a.sessions.refreshStep();
    now += step / 2;
    ASSERT_EQ(touch(b, token), SessionLookup::Found);
    ASSERT_EQ(touch(a, token), SessionLookup::Found);
    EXPECT_EQ(lastUsed(), opened);
    now += step;
    ASSERT_EQ(touch(b, token), SessionLookup::Found);
    EXPECT_EQ(lastUsed(), nowMs());

    QSqlQuery rows(db);
    ASSERT_TRUE(rows.exec("SELECT token_hash FROM app_session"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toString().size(), 64);
    EXPECT_NE(rows.value(0).toString().toStdString(), token);
}

TEST_F(SessionStore, OpeningASessionDropsTheExpiredOnes) {
    for (int i = 0; i < 5; ++i) a.sessions.open();
    now += kIdle / 2;
    const std::string recent = a.sessions.open();
    now += kIdle / 2 + a.sessions.refreshStep() * 2;
    b.sessions.open();
    EXPECT_EQ(queryNumber("SELECT COUNT(*) FROM app_session"), 2);
    EXPECT_EQ(touch(a, recent), SessionLookup::Found);
}

}  // namespace
}  // namespace server_test
