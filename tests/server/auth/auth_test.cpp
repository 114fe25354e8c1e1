// Bounded authentication: transport credentials checked once, failed
// attempts slowed per address and user name and logged without the
// password, and user names folded in ASCII only.
#include "authenticated.h"

#include "auth/failure_throttle.h"

#include <gtest/gtest.h>

#include <mutex>

namespace server_test {
namespace {

using namespace std::chrono_literals;
using server::FailureThrottle;

struct FakeClock {
    FailureThrottle::Clock::time_point now{};
    FailureThrottle::Now function() {
        return [this] { return now; };
    }
};

server::FailureDelays delays() {
    server::FailureDelays settings;
    settings.freeFailures = 2;
    settings.firstDelay = 100ms;
    settings.maxDelay = 1000ms;
    settings.forgetAfter = 15min;
    return settings;
}

TEST(FailureThrottle, FreeFailuresWaitNothingThenTurnsGrowApartUpToTheMaximum) {
    FakeClock clock;
    FailureThrottle throttle(delays(), clock.function());
    EXPECT_EQ(throttle.reserve("a"), 0ms);
    throttle.failed("a");
    throttle.failed("a");
    EXPECT_EQ(throttle.reserve("a"), 0ms);
    const std::vector<std::chrono::milliseconds> expected{100ms, 200ms, 400ms, 800ms, 1000ms, 1000ms};
    for (const auto wait : expected) {
        throttle.failed("a");
        clock.now += 10s;  // past any earlier turn
        EXPECT_EQ(throttle.reserve("a"), wait);
    }
    EXPECT_EQ(throttle.reserve("other"), 0ms);
}

TEST(FailureThrottle, AttemptsArrivingTogetherAreSpreadOutButNeverBeyondTheMaximum) {
    FakeClock clock;
    FailureThrottle throttle(delays(), clock.function());
    for (int i = 0; i < 4; ++i) throttle.failed("a");  // turns 200 ms apart
    std::vector<std::chrono::milliseconds> waits;
    for (int i = 0; i < 7; ++i) waits.push_back(throttle.reserve("a"));
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{200ms, 400ms, 600ms, 800ms, 1000ms, 1000ms, 1000ms}));
}

TEST(FailureThrottle, ASuccessOrAQuietQuarterOfAnHourClearsTheKey) {
    FakeClock clock;
    FailureThrottle throttle(delays(), clock.function());
    for (int i = 0; i < 5; ++i) {
        throttle.failed("a");
        throttle.failed("b");
    }
    throttle.passed("a");
    EXPECT_EQ(throttle.reserve("a"), 0ms);
    EXPECT_GT(throttle.reserve("b"), 0ms);
    clock.now += 16min;
    EXPECT_EQ(throttle.reserve("b"), 0ms);
    EXPECT_EQ(throttle.failed("b"), 1);
}

class CollectedLog {
public:
    server::Server::RequestLog sink() {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_ += line + "\n";
        };
    }
    std::string text() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::string lines_;
};

// One free failure, then 400 ms between attempts.
std::unique_ptr<RunningServer> serverSlowingAfterOneFailure() {
    auto running = std::make_unique<RunningServer>(server::ProviderRegistry{}, [](server::Config& config) {
        config.failureDelays.freeFailures = 1;
        config.failureDelays.firstDelay = 400ms;
        config.failureDelays.maxDelay = 400ms;
    });
    running->addUser("super", "super-pass");
    return running;
}

TEST(Authentication, TransportCredentialsAreCheckedOnceAndALoginCostsOneCheck) {
    RunningServer running;
    running.addUser("super", "super-pass");
    WireClient client(running.port());
    const long start = running.passwordChecks();
    client.openSession();
    EXPECT_EQ(running.passwordChecks(), start + 1);
    client.openSession();
    client.openSession();
    EXPECT_EQ(running.passwordChecks(), start + 1);

    ASSERT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    EXPECT_EQ(running.passwordChecks(), start + 2);
}

TEST(Authentication, WrongTransportPasswordsAreCheckedEveryTimeAndNeverRemembered) {
    RunningServer running;
    WireClient wrong(running.port());
    wrong.http().set_basic_auth(kTransportUser, "test-transport-secreT");
    const long start = running.passwordChecks();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(wrong.http().Post("/datasnap/session")->status, 401);
    EXPECT_EQ(running.passwordChecks(), start + 2);
    WireClient right(running.port());
    right.openSession();
    right.openSession();
    EXPECT_EQ(running.passwordChecks(), start + 3);
}

struct Folding {
    const char* typed;
    const char* result;
};

class UserNames : public SharedServer, public testing::WithParamInterface<Folding> {};

TEST_P(UserNames, FoldOnlyAsciiLetters) {
    client.openSession();
    EXPECT_EQ(client.authenticate(kDatabase, GetParam().typed, "super-pass"), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Cases, UserNames,
                         testing::Values(Folding{"super", "Passed."}, Folding{"SuPeR", "Passed."},
                                         Folding{"\xc5\xbfuper", "Auth Failed."},  // long s
                                         Folding{"sup\xc3\xa9r", "Auth Failed."},
                                         Folding{"\xef\xbd\x93uper", "Auth Failed."}),  // full-width s
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Authentication, FailuresAreLoggedWithoutThePasswordAndSlowTheNextAttempt) {
    const auto running = serverSlowingAfterOneFailure();
    CollectedLog log;
    running->setRequestLog(log.sink());
    WireClient client(running->port());
    client.openSession();
    EXPECT_EQ(client.authenticate(kDatabase, "super\r\nforged", "guess-one"), "Auth Failed.");
    EXPECT_EQ(client.authenticate(kDatabase, "super", "guess-two"), "Auth Failed.");
    EXPECT_EQ(client.authenticate(kDatabase, "super", "guess-three"), "Auth Failed.");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);  // waited its turn

    const std::string text = log.text();
    EXPECT_NE(text.find("authentication failed: user \"SUPER\\x0d\\x0aFORGED\" from 127.0.0.1"), std::string::npos)
        << text;
    EXPECT_NE(text.find("authentication failed: user \"SUPER\" from 127.0.0.1"), std::string::npos) << text;
    EXPECT_EQ(text.find("guess"), std::string::npos) << text;
    EXPECT_EQ(text.find("super-pass"), std::string::npos) << text;
}

TEST(Authentication, WrongTransportCredentialsAreLoggedAndSlowedPerAddress) {
    const auto running = serverSlowingAfterOneFailure();
    CollectedLog log;
    running->setRequestLog(log.sink());
    WireClient wrong(running->port());
    wrong.http().set_basic_auth(kTransportUser, "wrong-secret");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(wrong.http().Post("/datasnap/session")->status, 401);
    WireClient right(running->port());
    const auto start = std::chrono::steady_clock::now();
    right.openSession();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
    EXPECT_NE(log.text().find("authentication failed: transport credentials from 127.0.0.1"), std::string::npos)
        << log.text();
    EXPECT_EQ(log.text().find("wrong-secret"), std::string::npos);
}

}  // namespace
}  // namespace server_test
