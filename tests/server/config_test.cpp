/*
 * Hands JSON texts to server::parseConfig and checks either the settings it returns or the
 * problems it throws. The second argument is the directory against which relative paths are
 * resolved. Defaults are read from a minimal text. Refusals run mainly as a table of broken texts,
 * built from two macros that supply the valid parts, and look for a fragment of the message, while
 * one test pins a full list of problems. The default number of password checks depends on the
 * machine, so it is read on a thread bound to chosen cores.
 */
#include "config.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

const char* const kMinimal = R"({
  "transport": {"user": "tablet", "password_hash": "$argon2id$v=19$m=65536,t=2,p=1$x$y"},
  "databases": {"DEMO": {"driver": "QSQLITE", "location": "demo.sqlite"}}
})";

TEST(Config, AMinimalFileTakesTheDefaults) {
    const server::Config config = server::parseConfig(kMinimal, "/srv/ulmira");
    EXPECT_EQ(config.address, "127.0.0.1");
    EXPECT_EQ(config.port, 56565);
    EXPECT_EQ(config.transportUser, "tablet");
    EXPECT_TRUE(config.tlsCertificate.isEmpty());
    ASSERT_EQ(config.databases.size(), 1u);
    EXPECT_EQ(config.databases[0].code, "DEMO");
    // A relative SQLite location is joined to the directory passed in; EverySettingIsRead shows
    // that a QPSQL location, being a connection string, is left as it is.
    EXPECT_EQ(config.databases[0].location, "/srv/ulmira/demo.sqlite");
    EXPECT_EQ(config.sessionIdle, std::chrono::minutes(30));
    EXPECT_EQ(config.maxBodyBytes, 8u * 1024u * 1024u);
}

// Read on a thread bound to the first `cores` of the cores this test may use.
int defaultChecksOn(int cores) {
    // Stays -1 when the thread cannot be bound, so the caller's comparison fails instead of
    // passing on an unbound reading.
    int checks = -1;
    // A thread of its own takes the binding, so the test's thread keeps all its cores. The join
    // comes before the return because the thread writes checks through a reference.
    std::thread([&] {
        cpu_set_t allowed, bound;
        sched_getaffinity(0, sizeof allowed, &allowed);
        CPU_ZERO(&bound);
        // Walks the allowed cores instead of taking numbers from 0, since a container may allow
        // only, say, 4, 5 and 6: with cores = 2 this binds 4 and 5. Only a core that was set
        // counts as taken.
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &bound), ++taken;
        if (pthread_setaffinity_np(pthread_self(), sizeof bound, &bound) == 0)
            checks = server::parseConfig(kMinimal, "/srv/ulmira").passwordChecks;
    }).join();
    return checks;
}

// Each check takes 64 MiB: as many as the cores the server may run on, never
// more than 1 GiB of them, and a configured number stands.
TEST(Config, Argon2idChecksDefaultToTheServersCoresWithin1GiB) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const int cores = CPU_COUNT(&allowed);
    EXPECT_EQ(defaultChecksOn(1), 1);
    // Needs three cores to bind to; on a smaller machine this step is left out.
    if (cores >= 3) EXPECT_EQ(defaultChecksOn(3), 3);
    // 1 GiB divided by 64 MiB is 16: with 4 cores the default is 4, with 32 it is 16.
    EXPECT_EQ(defaultChecksOn(cores), std::min(cores, 16));
    const server::Config configured = server::parseConfig(R"({
      "transport": {"user": "t", "password": "plain"},
      "databases": {"DEMO": {"driver": "QSQLITE", "location": "demo.sqlite"}}, "password_checks": 40})",
                                                          "/cfg");
    // 40 lies above the cap of 16, which shows that the cap bounds the default only.
    EXPECT_EQ(configured.passwordChecks, 40);
}

TEST(Config, EverySettingIsRead) {
    const server::Config config = server::parseConfig(R"({
      "address": "0.0.0.0", "port": 8443,
      "transport": {"user": "t", "password": "plain"},
      "tls": {"certificate": "/etc/c.pem", "key": "k.pem"},
      "databases": {"PLANT": {"driver": "QPSQL", "location": "host=db dbname=plant"}},
      "session_idle_minutes": 5, "max_body_bytes": 4096, "exception_late_grace_minutes": 0,
      "exception_shortest_day_minutes": 60, "exception_longest_day_minutes": 600})",
                                                      "/cfg");
    EXPECT_EQ(config.address, "0.0.0.0");
    EXPECT_EQ(config.port, 8443);
    EXPECT_EQ(config.transportPassword, "plain");
    EXPECT_EQ(config.tlsCertificate, "/etc/c.pem");
    // The relative key is joined to /cfg, while the absolute certificate path above stays
    // unchanged.
    EXPECT_EQ(config.tlsKey, "/cfg/k.pem");
    EXPECT_EQ(config.databases[0].location, "host=db dbname=plant");
    EXPECT_EQ(config.sessionIdle, std::chrono::minutes(5));
    EXPECT_EQ(config.maxBodyBytes, 4096u);
    // 0 is a valid grace and must not be taken for unset. The early grace is not in the text, so
    // its default of 5 has to stand beside the late one.
    EXPECT_EQ(config.exceptionRules.lateGrace, 0);
    EXPECT_EQ(config.exceptionRules.earlyGrace, 5);
    EXPECT_EQ(config.exceptionRules.shortestDay, 60);
    EXPECT_EQ(config.exceptionRules.longestDay, 600);
}

TEST(Config, TheSessionStoreIsTheNamedDatabaseElseTheFirst) {
    // The closing brace is left off so that each use below can either close the object or add a
    // session_store first.
    const char* const twoDatabases = R"({
      "transport": {"user": "t", "password": "p"},
      "databases": {"LOCAL": {"driver": "QSQLITE", "location": "l.sqlite"},
                    "PLANT": {"driver": "QPSQL", "location": "host=db dbname=plant"}})";
    EXPECT_EQ(server::sessionStoreOf(server::parseConfig(QByteArray(twoDatabases) + "}", "/")).code, "LOCAL");
    // The lower-case "plant" must find the database PLANT, so the code is matched without regard
    // to case.
    const server::Config named = server::parseConfig(QByteArray(twoDatabases) + R"(, "session_store": "plant"})", "/");
    EXPECT_EQ(server::sessionStoreOf(named).code, "PLANT");
}

struct Broken {
    const char* json;
    const char* messagePart;
};

class BrokenConfig : public testing::TestWithParam<Broken> {};

// Looks for a fragment because one mistake can raise several problems: "locaton" is an unknown key
// and also leaves the location missing. An exception not derived from std::runtime_error passes
// the handler and fails the test.
TEST_P(BrokenConfig, IsRefusedNamingTheProblem) {
    try {
        server::parseConfig(GetParam().json, "/");
        FAIL() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().messagePart), std::string::npos) << error.what();
    }
}

// Macros, because the compiler joins only literals that stand side by side. Each holds one member
// without outer braces or a trailing comma, so the user adds "{", ", " and "}".
#define DBS R"("databases": {"D": {"driver": "QSQLITE", "location": "d"}})"
#define TRANSPORT R"("transport": {"user": "u", "password": "p"})"

// Where possible a text breaks a single rule: the one with "pasword" also has a password_hash, so
// the transport itself is complete. The suggested key need not be one typing slip away, as
// "session_idle" leads to "session_idle_minutes".
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenConfig,
    testing::Values(
        Broken{"not json", "not a JSON object"}, Broken{"{" DBS "}", "\"transport\""},
        Broken{R"({"transport": {"user": "u"}, )" DBS "}", "exactly one of"},
        Broken{R"({"transport": {"user": "u", "password": "p", "password_hash": "h"}, )" DBS "}", "exactly one of"},
        Broken{"{" TRANSPORT "}", "\"databases\""}, Broken{"{" TRANSPORT R"(, "databases": {}})", "\"databases\""},
        Broken{"{" TRANSPORT R"(, "databases": {"D": {"driver": "QODBC", "location": "x"}}})", "use QSQLITE or QPSQL"},
        Broken{"{" TRANSPORT R"(, "databases": {"D": {"driver": "QSQLITE"}}})", "\"location\" is missing"},
        Broken{"{" TRANSPORT ", " DBS R"(, "port": 70000})", "\"port\" must be"},
        Broken{"{" TRANSPORT ", " DBS R"(, "session_idle_minutes": 0})", "\"session_idle_minutes\""},
        Broken{"{" TRANSPORT ", " DBS R"(, "tls": {"certificate": "c"}})", "\"key\" is missing"},
        Broken{"{" TRANSPORT ", " DBS R"(, "session_store": "OTHER"})", "not among the \"databases\""},
        Broken{"{" TRANSPORT ", " DBS R"(, "exception_shortest_day_minutes": 800})", "must be less than"},
        Broken{"{" TRANSPORT ", " DBS R"(, "exception_late_grace_minutes": -1})",
               "\"exception_late_grace_minutes\" must be"},
        // A misspelt key is named with the nearest key known at its place.
        Broken{"{" TRANSPORT ", " DBS R"(, "adress": "0.0.0.0"})",
               "unknown key \"adress\" (the nearest known key is \"address\")"},
        Broken{"{" TRANSPORT ", " DBS R"(, "session_idle": 5})",
               "unknown key \"session_idle\" (the nearest known key is \"session_idle_minutes\")"},
        Broken{R"({"transport": {"user": "u", "password_hash": "h", "pasword": "p"}, )" DBS "}",
               "unknown key \"transport.pasword\" (the nearest known key is \"transport.password\")"},
        Broken{"{" TRANSPORT ", " DBS R"(, "tls": {"certficate": "c", "key": "k"}})",
               "unknown key \"tls.certficate\" (the nearest known key is \"tls.certificate\")"},
        Broken{"{" TRANSPORT R"(, "databases": {"D": {"driver": "QSQLITE", "locaton": "d"}}})",
               "unknown key \"databases.D.locaton\" (the nearest known key is \"databases.D.location\")"},
        // Plain HTTP beyond loopback carries the passwords in clear.
        Broken{"{" TRANSPORT ", " DBS R"(, "address": "0.0.0.0"})", "plain HTTP on 0.0.0.0 would carry"},
        Broken{"{" TRANSPORT ", " DBS R"(, "address": "192.0.2.7", "plain_http_from_network": "yes"})",
               "\"plain_http_from_network\" must be true or false"}));

TEST(Config, EveryProblemIsNamedAtOnce) {
    try {
        server::parseConfig(R"({"prot": 1, "transport": {"user": "u"}, "databases": {}})", "/");
        FAIL() << "accepted";
    } catch (const server::ConfigError& error) {
        // Compares the whole list, so number and order count: "prot" comes first in the text, but
        // unknown keys are reported after the missing settings.
        EXPECT_EQ(error.problems(),
                  (std::vector<std::string>{"\"transport\" needs exactly one of \"password_hash\" and \"password\"",
                                            "\"databases\" must name at least one database by its code",
                                            "unknown key \"prot\" (the nearest known key is \"port\")"}));
    }
}

TEST(Config, PlainHttpIsServedBeyondLoopbackOnlyWhenTheFileSaysSo) {
    struct Case {
        const char* settings;
        bool accepted;
    };
    for (const Case& c : {Case{R"("address": "127.0.0.1")", true}, Case{R"("address": "127.0.0.2")", true},
                          Case{R"("address": "::1")", true}, Case{R"("address": "::")", false},
                          Case{R"("address": "0.0.0.0", "tls": {"certificate": "c", "key": "k"})", true},
                          Case{R"("address": "0.0.0.0", "plain_http_from_network": true)", true},
                          Case{R"("address": "0.0.0.0", "plain_http_from_network": false)", false}}) {
        SCOPED_TRACE(c.settings);
        const QByteArray json = QByteArray("{" TRANSPORT ", " DBS ", ") + c.settings + "}";
        if (c.accepted)
            EXPECT_NO_THROW(server::parseConfig(json, "/"));
        else
            EXPECT_THROW(server::parseConfig(json, "/"), server::ConfigError);
    }
}

}  // namespace
