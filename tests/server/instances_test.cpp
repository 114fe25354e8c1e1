// Two ulmira-server processes on one database, as behind a load balancer: a
// session either one authenticated is honoured by the other, with the user it
// was authenticated for, and refused by both once it is gone or ended. Until
// a user authenticates on it, a session is its own instance's alone. An
// instance takes its last full look at a session on trust for a short while,
// so what another instance changed is seen within that time.
#include "password.h"
#include "running_server.h"
#include "server_program.h"
#include "sessions.h"
#include "wire_client.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace server_test {
namespace {

// Drives two server processes started from one config file, with a client for each, and copies a
// session token between the clients to see how a session carries across. The session tests act
// through one instance or straight on the shared database, then ask for the menu through the other
// and judge by the status; the last test sends one write key through both. Where an instance may
// still rely on an earlier look at a session, the test first sleeps for kRecheck plus 50 ms.
void pastRecheck() { std::this_thread::sleep_for(server::Sessions::kRecheck + std::chrono::milliseconds(50)); }

// The tests tell two refusals apart: 401 for a token the instance does not accept, and 403 for a
// session it knows but which may not ask for `user`, because nobody or somebody else has
// authenticated on it.
Answer menuOf(WireClient& client, const char* user) {
    return client.provider("DSP_0003_GetMenu", "open", {{"USERNAME", wire::Value::string(user)}});
}

class Instances : public testing::Test {
protected:
    void SetUp() override {
        const server::DatabaseConfig served = createPlantDatabase(dir.path(), "instances", &db);
        addUser(db, "super", "super-pass");
        addUser(db, "scout", "scout-pass");
        const QString file = dir.filePath("server.json");
        writeServerConfig(file, served);
        // Both processes read the same config, but each gets its own log, one.log and two.log. A
        // port of 0 ends SetUp here with the clients still null; GoogleTest then skips the test
        // body but still runs TearDown.
        for (const char* name : {"one", "two"}) {
            servers.push_back(
                std::make_unique<ServerProgram>(QStringList{"--config", file}, dir.filePath(name) + ".log"));
            ASSERT_NE(servers.back()->port(), 0) << "instance " << name << " did not start";
        }
        one = std::make_unique<WireClient>(servers[0]->port());
        two = std::make_unique<WireClient>(servers[1]->port());
    }
    // The server objects go first, while the folder and the database they were started on still
    // exist. `db` must be reset before removeDatabase, as Qt warns of a connection still in use
    // while a QSqlDatabase refers to it.
    void TearDown() override {
        servers.clear();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("instances");
    }

    // Declared first and so destroyed last: the config file and the logs outlive the other
    // members.
    QTemporaryDir dir;
    QSqlDatabase db;
    std::vector<std::unique_ptr<ServerProgram>> servers;
    std::unique_ptr<WireClient> one, two;
};

TEST_F(Instances, ASessionAuthenticatedOnOneIsHonouredByTheOtherForItsOwnUserOnly) {
    one->openSession();
    two->setToken(one->token());
    EXPECT_EQ(menuOf(*two, "SCOUT").status, 401) << "not authenticated yet, so not stored";
    EXPECT_EQ(menuOf(*one, "SCOUT").status, 403);
    ASSERT_EQ(one->authenticate(kDatabase, "scout", "scout-pass"), "Passed.");
    // The earlier 401 must not stick: `two` has to accept the same token without a pause once
    // `one` has authenticated it.
    for (WireClient* client : {one.get(), two.get()}) {
        EXPECT_EQ(menuOf(*client, "SCOUT").status, 200);
        const Answer other = menuOf(*client, "SUPER");
        EXPECT_EQ(other.status, 403);
        EXPECT_EQ(other.error(), "The parameter USERNAME must name the user of this session.");
    }
    // Authenticating again on the same token moves the session from SCOUT to SUPER. `two` has just
    // served it as SCOUT, hence the pause before it is asked again.
    ASSERT_EQ(one->authenticate(kDatabase, "super", "super-pass"), "Passed.");
    pastRecheck();
    EXPECT_EQ(menuOf(*two, "SUPER").status, 200);
    EXPECT_EQ(menuOf(*two, "SCOUT").status, 403);
}

TEST_F(Instances, AnUnknownOrExpiredSessionIsRefusedByBoth) {
    for (WireClient* client : {one.get(), two.get()}) {
        client->setToken(std::string(64, 'b'));
        EXPECT_EQ(menuOf(*client, "SUPER").status, 401);
    }
    two->openSession();
    ASSERT_EQ(two->authenticate(kDatabase, "super", "super-pass"), "Passed.");
    one->setToken(two->token());
    // `one` must serve the session before it expires; otherwise the later 401 would only show a
    // first look, not that an earlier good one is given up.
    ASSERT_EQ(menuOf(*one, "SUPER").status, 200);
    // As if the tablet had been idle for an hour.
    exec(db, "UPDATE app_session SET last_used = last_used - 3600000");
    pastRecheck();
    const Answer expired = menuOf(*one, "SUPER");
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.error(), "The session has expired; open a new session.");
    EXPECT_EQ(menuOf(*two, "SUPER").status, 401);
    // Even the right password does not revive an expired session, so the client has to open a new
    // one, as the next step does.
    EXPECT_EQ(two->method("ULMIRA_AuthenticationTest", strings({kDatabase, "super", "super-pass", ""})).status, 401);

    two->openSession();
    ASSERT_EQ(two->authenticate(kDatabase, "super", "super-pass"), "Passed.");
    one->setToken(two->token());
    EXPECT_EQ(one->endSession().status, 204);
    EXPECT_EQ(menuOf(*two, "SUPER").status, 401) << "ended on one, gone on both";
}

// One way for a session to end, as a parameter of Endings. `act` is a plain function pointer, so
// the lambdas given for it can't capture anything.
struct Ending {
    const char* name;
    // Ends SUPER's session `token` on instance `one`, or changes his account.
    void (*act)(WireClient& one, QSqlDatabase& db);
};

// Instances already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class Endings : public Instances, public testing::WithParamInterface<Ending> {};

// However the session ends, the other instance, which has just served it,
// refuses it within a second.
TEST_P(Endings, AreRefusedByTheOtherInstanceWithinASecond) {
    one->openSession();
    ASSERT_EQ(one->authenticate(kDatabase, "super", "super-pass"), "Passed.");
    two->setToken(one->token());
    ASSERT_EQ(menuOf(*two, "SUPER").status, 200);
    ASSERT_EQ(menuOf(*one, "SUPER").status, 200);
    // Taken before the ending, so the time `act` needs counts towards the second.
    const auto ended = std::chrono::steady_clock::now();
    GetParam().act(*one, db);
    // Either answer is right at this moment: 200 while `two` relies on its last look, 401 if it
    // has looked again. Being asked now must not prolong that trust past the second.
    const int atOnce = menuOf(*two, "SUPER").status;
    EXPECT_TRUE(atOnce == 200 || atOnce == 401) << atOnce;
    // Sleeps only for what is left: if the ending and the request took 80 ms, about 920 ms.
    std::this_thread::sleep_until(ended + std::chrono::seconds(1));
    EXPECT_EQ(menuOf(*two, "SUPER").status, 401);
    EXPECT_EQ(menuOf(*one, "SUPER").status, 401);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Endings,
    testing::Values(
        Ending{"logout",
               [](WireClient& one, QSqlDatabase&) {
                   ASSERT_EQ(one.endSession().status, 204);
                   EXPECT_EQ(menuOf(one, "SUPER").status, 401) << "the instance that ended it refuses it at once";
               }},
        Ending{"passwordChanged",
               [](WireClient&, QSqlDatabase& db) {
                   exec(db, "UPDATE app_user SET password_hash = ? WHERE username = 'SUPER'",
                        {QString::fromStdString(server::hashPassword("new-pass", server::HashCost::Minimal))});
               }},
        Ending{"disabled",
               [](WireClient&, QSqlDatabase& db) {
                   // The row stays, but its hash no longer equals the one the session was
                   // authenticated against.
                   exec(db, "UPDATE app_user SET password_hash = '!' || password_hash WHERE username = 'SUPER'");
               }},
        Ending{"removed",
               [](WireClient&, QSqlDatabase& db) { exec(db, "DELETE FROM app_user WHERE username = 'SUPER'"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Instances, AWriteKeyAnsweredByOneIsAnsweredAlikeByTheOther) {
    const auto logOpen = [](WireClient& client) {
        return client.method("ULMIRA_LogAccess", {{"", wire::Value::string("SUPER")},
                                                  {"", wire::Value::integer(2190)},
                                                  {"", wire::Value::string("Open by key")},
                                                  {"", wire::Value::string("UT/1.0")},
                                                  {"", wire::Value::integer(1)}});
    };
    // Each client opens a session of its own, so only the user, the key and the call are the same
    // on both sides.
    for (WireClient* client : {one.get(), two.get()}) {
        client->openSession();
        ASSERT_EQ(client->authenticate(kDatabase, "super", "super-pass"), "Passed.");
        client->setWriteKey("5f1d3c0a9b8e7d6c5b4a39281706f5e4");
    }
    const Answer first = logOpen(*one);
    ASSERT_EQ(first.status, 200) << first.error();
    const Answer repeat = logOpen(*two);
    EXPECT_EQ(repeat.status, 200);
    EXPECT_TRUE(repeat.replayed);
    EXPECT_EQ(repeat.body, first.body);
    // Counts in the table itself, since equal answers alone would not prove that the second call
    // wrote nothing.
    QSqlQuery rows(db);
    ASSERT_TRUE(rows.exec("SELECT COUNT(*) FROM module_log WHERE action = 'Open by key'") && rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 1);
}

}  // namespace
}  // namespace server_test
