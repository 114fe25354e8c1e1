// Writes that carry an Idempotency-Key act once: a repeat gets the first
// answer, the key with another request is refused, keys belong to a user,
// and they are forgotten after their keeping time.
#include "authenticated.h"

#include "write_keys.h"

#include <QDir>
#include <QSqlQuery>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace server_test {
namespace {

// A server method takes its arguments by position, so the names stay empty.
std::vector<wire::Param> logParams(const std::string& user, const std::string& action) {
    return {{"", wire::Value::string(user)},
            {"", wire::Value::integer(2217)},
            {"", wire::Value::string(action)},
            {"", wire::Value::string("UT/1.0")},
            {"", wire::Value::integer(5)}};
}

// The same five values as in logParams, but a provider takes them by name.
std::vector<wire::Param> namedLogParams(const std::string& user, const std::string& action) {
    return {{"USERNAME", wire::Value::string(user)},
            {"MODULE", wire::Value::integer(2217)},
            {"ACTION", wire::Value::string(action)},
            {"VERSION", wire::Value::string("UT/1.0")},
            {"PROCESSTIME", wire::Value::integer(5)}};
}

// The two ways a write reaches the server: a server method and a command provider.
struct WriteKind {
    const char* name;
    Answer (*send)(WireClient& client, const std::string& user, const std::string& action);
};

// Lambdas without a capture turn into the plain function pointer that send is. Every WriteKey test
// runs once with each entry.
const WriteKind kWrites[] = {
    {"method", [](WireClient& c, const std::string& user, const std::string& action) {
         return c.method("ULMIRA_LogAccess", logParams(user, action));
     }},
    {"provider", [](WireClient& c, const std::string& user, const std::string& action) {
         return c.provider("DSP_0002_Log", "execute", namedLogParams(user, action));
     }},
};

// logRows finds rows by their action text alone, in a log that all tests on the shared server
// write to. A test can rely on its counts only if it uses a text of its own.
class KeyedWrites : public Authenticated {
protected:
    static int logRows(const std::string& action) {
        QSqlQuery query(running->db());
        query.prepare("SELECT COUNT(*) FROM module_log WHERE action = ?");
        query.addBindValue(QString::fromStdString(action));
        query.exec();
        query.next();
        return query.value(0).toInt();
    }
};

class WriteKey : public KeyedWrites, public testing::WithParamInterface<WriteKind> {
protected:
    // SUPER is the user the fixture's client is logged in as; a client of another user has to pass
    // its own name.
    Answer send(WireClient& c, const std::string& action, const std::string& user = "SUPER") {
        return GetParam().send(c, user, action);
    }
    // Keys and actions of one test, apart from the other tests on the shared server.
    std::string key(const char* name) { return std::string(GetParam().name) + "-" + name; }
    // For the first test below and the method kind this gives "once method
    // TheSameKeyAndRequestWriteOnceAndGetTheFirstAnswer/method", because GoogleTest adds the case
    // to the test's name.
    std::string action(const char* what) {
        return std::string(what) + " " + GetParam().name + " " +
               testing::UnitTest::GetInstance()->current_test_info()->name();
    }
};

TEST_P(WriteKey, TheSameKeyAndRequestWriteOnceAndGetTheFirstAnswer) {
    const std::string what = action("once");
    client.setWriteKey(key("0123456789abcdef"));
    const Answer first = send(client, what);
    ASSERT_EQ(first.status, 200) << first.error();
    EXPECT_FALSE(first.replayed);
    const Answer again = send(client, what);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
    EXPECT_TRUE(again.replayed);
    EXPECT_EQ(logRows(what), 1);

    // Another session of the same user (a renewed one) gets the kept answer too.
    WireClient renewed(running->port());
    // The renewed client has another token but the same user, so a replay shows that the key is
    // kept for the user and not for the session.
    renewed.openSession();
    ASSERT_EQ(renewed.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    renewed.setWriteKey(key("0123456789abcdef"));
    EXPECT_TRUE(send(renewed, what).replayed);
    EXPECT_EQ(logRows(what), 1);

    // Without a key every request is a write of its own.
    client.setWriteKey("");
    send(client, what);
    EXPECT_EQ(logRows(what), 2);
}

TEST_P(WriteKey, TheKeyWithAnotherRequestIsRefusedAndWritesNothing) {
    const std::string what = action("first"), other = action("other");
    client.setWriteKey(key("key-other-body"));
    ASSERT_EQ(send(client, what).status, 200);
    // The key stays with its first request: a different action under it gets 422 instead of the
    // first answer, and neither request adds a row.
    const Answer refused = send(client, other);
    EXPECT_EQ(refused.status, 422);
    EXPECT_NE(refused.error().find("another request"), std::string::npos) << refused.error();
    EXPECT_EQ(logRows(other), 0);
    EXPECT_EQ(logRows(what), 1);
}

TEST_P(WriteKey, KeysOfOneUserDoNotCollideWithAnothers) {
    // The kind is part of the name, giving SCOUT_METHOD and SCOUT_PROVIDER, because both cases add
    // their user to the same server.
    std::string scoutName = std::string("SCOUT_") + GetParam().name;
    // toupper is undefined for a negative char, hence the cast.
    for (char& c : scoutName) c = char(std::toupper(static_cast<unsigned char>(c)));
    running->addUser(QString::fromStdString(scoutName), "scout-pass");
    WireClient scout(running->port());
    scout.openSession();
    ASSERT_EQ(scout.authenticate(kDatabase, scoutName, "scout-pass"), "Passed.");
    const std::string what = action("shared key");
    client.setWriteKey(key("the-same-key"));
    scout.setWriteKey(key("the-same-key"));
    const Answer mine = send(client, what);
    EXPECT_EQ(mine.status, 200) << mine.error();
    // The two requests also differ in the user they log. If the users shared their keys, this
    // would be refused with 422 as another request, so a 200 that is not a replay shows that the
    // keys are apart.
    const Answer theirs = send(scout, what, scoutName);
    EXPECT_EQ(theirs.status, 200) << theirs.error();
    EXPECT_FALSE(theirs.replayed);
    EXPECT_EQ(logRows(what), 2);
}

TEST_P(WriteKey, ARefusedWriteKeepsNothingSoItsKeyMayBeSentAgain) {
    const std::string what = action("after a refusal");
    client.setWriteKey(key("key-after-refusal"));
    EXPECT_EQ(send(client, std::string(300, 'x')).status, 400);  // longer than the action column
    // This is a different request under the same key. It gets 200 and not 422, so the refused one
    // left no record behind.
    const Answer fixed = send(client, what);
    EXPECT_EQ(fixed.status, 200) << fixed.error();
    EXPECT_FALSE(fixed.replayed);
    EXPECT_EQ(logRows(what), 1);
}

TEST_P(WriteKey, RequestsWithOneKeyAtOnceWriteOnce) {
    const std::string what = action("at once");
    constexpr int kClients = 6;
    std::vector<std::unique_ptr<WireClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<WireClient>(running->port()));
        // All clients share one session, but each thread has a client of its own, so the requests
        // can overlap.
        clients.back()->setToken(client.token());
        clients.back()->setWriteKey(key("key-at-once"));
    }
    // std::launch::async forces real threads; a deferred call would run only at get(), one after
    // the other. The client's pointer is copied into each lambda because the loop variable is gone
    // by the time the thread runs.
    std::vector<std::future<Answer>> answers;
    for (auto& c : clients)
        answers.push_back(std::async(std::launch::async, [&, raw = c.get()] { return send(*raw, what); }));
    int replayed = 0;
    for (auto& answer : answers) {
        const Answer a = answer.get();
        EXPECT_EQ(a.status, 200) << a.error();
        replayed += a.replayed;
    }
    // One request does the write and the other five get its answer. None may fail for coming while
    // the first still runs, which is why each status has to be 200.
    EXPECT_EQ(replayed, kClients - 1);
    EXPECT_EQ(logRows(what), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WriteKey, testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.name); });

class WriteKeyRules : public KeyedWrites {};

TEST_F(WriteKeyRules, AKeyOnAReadIsIgnored) {
    client.setWriteKey("read-key");
    // The second round sends the very same read with the same key, which would come back as a
    // replay if reads were kept.
    for (int i = 0; i < 2; ++i) {
        const Answer menu = client.provider("DSP_0003_GetMenu", "open", {{"USERNAME", wire::Value::string("SUPER")}});
        EXPECT_EQ(menu.status, 200) << menu.error();
        EXPECT_FALSE(menu.replayed);
    }
    // The key is still set and was last sent with another request, yet the authentication test is
    // not refused for it.
    EXPECT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
}

TEST_F(WriteKeyRules, AMalformedKeyIsRefusedBeforeAnythingIsWritten) {
    // One key is 65 characters long, one holds a semicolon and one a blank. Each goes into its
    // action text as well, so the rows are counted per key.
    for (const std::string key : {std::string(65, 'a'), std::string("semi;colon"), std::string("blank key")}) {
        client.setWriteKey(key);
        const Answer refused = client.method("ULMIRA_LogAccess", logParams("SUPER", "malformed " + key));
        EXPECT_EQ(refused.status, 400) << key;
        EXPECT_EQ(logRows("malformed " + key), 0) << key;
    }
}

// The store on its own, with a clock of the test's: its keeping time, and a
// write to another database than the store.
class WriteKeyStore : public testing::Test {
protected:
    void SetUp() override {
        configs.push_back(createPlantDatabase(dir.path(), "keys-store", &storeDb));
        // A file of its own: one file under two codes would share its write lock.
        QDir(dir.path()).mkpath(QStringLiteral("other"));
        configs.push_back(createPlantDatabase(dir.filePath(QStringLiteral("other")), "keys-other", &otherDb));
        // Databases finds a database by its code, so the two need different ones, and the code has
        // to be set before Databases is built from the list.
        configs[1].code = "OTHER";
        databases = std::make_unique<server::Databases>(configs);
        keys = std::make_unique<server::WriteKeys>(*databases, configs[0], std::chrono::hours(24),
                                                   [this] { return now; });
    }
    // which is an index into configs: 0 is the database that holds the keys, 1 is the other one.
    server::db::Connection& open(int which) {
        QString error;
        server::db::Connection* db = databases->open(configs[which], &error);
        EXPECT_NE(db, nullptr) << error.toStdString();
        return *db;
    }
    // runs counts how often the write itself was carried out. Its answer has no headers, so a
    // single header on what comes back marks a replay.
    server::front::Answer once(const std::string& key, int target, int* runs, std::string request = "same") {
        return keys->once(key, login, request, open(target), [runs] {
            ++*runs;
            return server::front::Answer{200, "{\"rowsAffected\":1}", {}, {}};
        });
    }

    QTemporaryDir dir;
    QSqlDatabase storeDb, otherDb;
    std::vector<server::DatabaseConfig> configs;
    // keys refers to databases, so it is declared after it and destroyed before it.
    std::unique_ptr<server::Databases> databases;
    std::unique_ptr<server::WriteKeys> keys;
    server::Sessions::Clock::time_point now = server::Sessions::Clock::now();
    server::SessionLogin login{"DEMO", "SUPER"};
};

TEST_F(WriteKeyStore, AKeyIsKeptForItsKeepingTimeAndForgottenAfter) {
    for (int target : {0, 1}) {
        SCOPED_TRACE(target == 0 ? "written to the store" : "written elsewhere");
        const std::string key = "keep-" + std::to_string(target);
        int runs = 0;
        once(key, target, &runs);
        // One millisecond short of 24 hours the answer is still replayed. Two more bring the age
        // to 24 hours and 1 ms, and the write runs again. The clock is not set back for the second
        // target, which has a key of its own.
        now += std::chrono::hours(24) - std::chrono::milliseconds(1);
        EXPECT_EQ(once(key, target, &runs).headers.size(), 1u);  // replayed
        EXPECT_EQ(runs, 1);
        now += std::chrono::milliseconds(2);
        once(key, target, &runs);
        EXPECT_EQ(runs, 2);
    }
}

TEST_F(WriteKeyStore, AWriteToAnotherDatabaseHoldsItsKeyWhileItRuns) {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, release = false;
    // open is called inside the new thread because Qt wants a connection used only by the thread
    // that opened it.
    auto first = std::async(std::launch::async, [&] {
        return keys->once("running", login, "same", open(1), [&] {
            std::unique_lock lock(mutex);
            started = true;
            changed.notify_all();
            // Waiting gives up the mutex, so the test can take it to see started and later to set
            // release.
            changed.wait(lock, [&] { return release; });
            return server::front::Answer{200, "{\"rowsAffected\":1}", {}, {}};
        });
    });
    {
        std::unique_lock lock(mutex);
        // From here on the first write is known to be inside its callback, holding the key.
        changed.wait(lock, [&] { return started; });
    }
    int runs = 0;
    // The second request must be refused at once: if it waited for the first, the test would hang,
    // because release is set only afterwards. EXPECT is needed here, as leaving the test early
    // would block in the destructor of first, which waits for its thread.
    EXPECT_EQ(once("running", 1, &runs).status, 409);
    EXPECT_EQ(runs, 0);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    EXPECT_EQ(first.get().status, 200);
    EXPECT_EQ(once("running", 1, &runs).headers.size(), 1u);
    // Once the first write is done its key is answered like any other, with a replay for the same
    // request and 422 for another. runs stays 0 through all three calls.
    EXPECT_EQ(once("running", 1, &runs, "another").status, 422);
    EXPECT_EQ(runs, 0);

    // A write that throws leaves its key free for the next try.
    EXPECT_THROW(keys->once("throws", login, "same", open(1),
                            []() -> server::front::Answer { throw std::runtime_error("disk full"); }),
                 std::runtime_error);
    once("throws", 1, &runs);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace server_test
