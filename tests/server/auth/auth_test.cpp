// Bounded authentication: guessing held to a rate per address and per user
// name, checked without starving real users, transport credentials checked
// once, failures logged without the password, user names folded in ASCII
// only.
#include "authenticated.h"

#include "auth/attempt_buckets.h"
#include "auth/check_process.h"
#include "password.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace server_test {
namespace {

using namespace std::chrono_literals;
using server::AttemptBuckets;

// Time that moves only when a test moves it, so waits can be checked to the second. The function
// it returns points back to this object, so the clock is declared before the buckets that use it.
struct FakeClock {
    AttemptBuckets::Clock::time_point now{};
    AttemptBuckets::Now function() {
        return [this] { return now; };
    }
};

// Admits and settles one attempt; true when it was admitted.
bool attempt(AttemptBuckets& buckets, const std::vector<std::string>& keys, bool fails) {
    // admit takes a turn of each key and finish settles it: a failure keeps the turn spent, a
    // success gives it back. A refused attempt has nothing to settle.
    if (!buckets.admit(keys).admitted) return false;
    buckets.finish(keys, fails);
    return true;
}

TEST(AttemptBuckets, ABurstOfFailuresThenOneATurnAndOnlyTimeRefills) {
    FakeClock clock;
    // Three turns at most, and one comes back every 10 s.
    AttemptBuckets buckets({3, 10s}, clock.function());
    const std::vector<std::string> key{"address 10.0.0.1"};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(attempt(buckets, key, true)) << i;
    const auto refused = buckets.admit(key);
    EXPECT_FALSE(refused.admitted);
    EXPECT_EQ(refused.retryAfter, 10s);
    clock.now += 4s;
    // Asking while refused costs nothing and does not lengthen the wait: 4 s of the 10 have gone,
    // 6 remain.
    EXPECT_EQ(buckets.admit(key).retryAfter, 6s);
    clock.now += 6s;
    // At 10 s one turn is back. The success borrows and returns it, the failure after it spends
    // it, and the third attempt finds none.
    EXPECT_TRUE(attempt(buckets, key, false)) << "a success gives its turn back";
    EXPECT_TRUE(attempt(buckets, key, true));
    EXPECT_FALSE(attempt(buckets, key, true));
    // 30 s at one turn per 10 s make three turns again.
    clock.now += 30s;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(attempt(buckets, key, true)) << "refilled up to the burst only";
    EXPECT_FALSE(attempt(buckets, key, true));
}

TEST(AttemptBuckets, AttemptsAtOnceHoldTheirTurnsSoTogetherTheyCannotPassTheBucket) {
    FakeClock clock;
    AttemptBuckets buckets({3, 10s}, clock.function());
    const std::vector<std::string> key{"user SUPER"};
    int admitted = 0;
    // Nothing is finished inside the loop, so the first three attempts hold all the turns and the
    // other seven are refused before any outcome is known.
    for (int i = 0; i < 10; ++i) admitted += buckets.admit(key).admitted;
    EXPECT_EQ(admitted, 3);
    // Three successes return the three turns, so the bucket is full again.
    for (int i = 0; i < 3; ++i) buckets.finish(key, false);
    EXPECT_EQ(buckets.left("user SUPER"), 3);
    EXPECT_TRUE(buckets.admit(key).admitted);
}

TEST(AttemptBuckets, AnAttemptNeedsATurnOfEachKeyAndIsCleanWhereNothingHasFailed) {
    FakeClock clock;
    AttemptBuckets buckets({2, 10s}, clock.function());
    const auto first = buckets.admit({"address A", "user SUPER"});
    EXPECT_TRUE(first.clean);
    EXPECT_TRUE(first.failed.empty());
    // Admitted, with the last turn of both keys, but not clean, since the first attempt is still
    // open.
    EXPECT_FALSE(buckets.admit({"address A", "user SUPER"}).clean) << "one at a time is clean";
    buckets.finish({"address A", "user SUPER"}, false);
    // One success and one failure: each key is left with one of its two turns.
    buckets.finish({"address A", "user SUPER"}, true);
    // SCOUT has no failure, the address has one. The attempt is still admitted, and failed lists
    // just the key that is to blame.
    const auto suspect = buckets.admit({"address A", "user SCOUT"});
    EXPECT_FALSE(suspect.clean) << "the address has failed";
    EXPECT_EQ(suspect.failed, std::vector<std::string>{"address A"}) << "its checks run one at a time";
    buckets.finish({"address A", "user SCOUT"}, false);
    // SUPER's second failure, from another address, spends the user's last turn.
    EXPECT_TRUE(attempt(buckets, {"address B", "user SUPER"}, true));
    const auto locked = buckets.admit({"address C", "user SUPER"});
    EXPECT_FALSE(locked.admitted) << "the user's bucket is empty, whatever the address";
    EXPECT_FALSE(locked.clean);
    // The same address with another user gets in, as neither of these keys has run out.
    EXPECT_TRUE(buckets.admit({"address C", "user SCOUT"}).admitted);
}

TEST(CheckProcess, ItsChildGivesTheVerdictsAndOneThatDiedIsNotAskedAgain) {
    // The minimal cost keeps this test quick; it is about the verdicts and not the time they take.
    const std::string hash = server::hashPassword("right", server::HashCost::Minimal);
    server::CheckProcess process;
    ASSERT_TRUE(process.running());
    EXPECT_NE(process.pid(), getpid());
    EXPECT_EQ(process.verify(hash, "right"), true);
    // There are three outcomes: true, false, and no value when the child could give no verdict. A
    // malformed hash counts as false, not as a missing verdict.
    EXPECT_EQ(process.verify(hash, "wrong"), false);
    EXPECT_EQ(process.verify(hash, ""), false);
    EXPECT_EQ(process.verify("not a hash", "right"), false);
    // 2 MiB of password. It is turned down without a verdict, and the child must survive to answer
    // the next request.
    EXPECT_EQ(process.verify(hash, std::string(2u << 20, 'x')), std::nullopt) << "too long for the child";
    EXPECT_EQ(process.verify(hash, "right"), true) << "and still there";
    // SIGKILL cannot be caught, so the child is gone without notice; the next request must come
    // back without a value instead of waiting for an answer.
    kill(process.pid(), SIGKILL);
    EXPECT_EQ(process.verify(hash, "right"), std::nullopt);
    EXPECT_FALSE(process.running());
}

// Minor page faults of a process so far.
long faultsOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field is the program name in parentheses and may hold blanks or brackets itself.
    // Counting therefore starts after the last closing one, skipping it and the blank that
    // follows.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    // Skips fields 3 to 9, seven in all; the tenth is the count of minor faults.
    for (int i = 3; i < 10; ++i) fields >> field;  // state .. flags
    long minor = -1;
    fields >> minor;
    return minor;
}

TEST(CheckProcess, ChecksAtTheRealCostReuseOneBlockOfMemory) {
    const std::string hash = server::hashPassword("right");
    server::CheckProcess process;
    ASSERT_TRUE(process.running());
    // The first check makes the child touch its memory for the first time, so the count is taken
    // after it.
    EXPECT_EQ(process.verify(hash, "wrong"), false);
    const long before = faultsOf(process.pid());
    EXPECT_EQ(process.verify(hash, "right"), true) << "nothing of the last check is left to mislead this one";
    // Two checks fall between the counts. With fresh memory each time they would cost about 32,768
    // faults, far above the bound of 1,000.
    EXPECT_EQ(process.verify(hash, "wrong"), false);
    // Fresh memory for each would be 16,384 faults a check.
    EXPECT_LT(faultsOf(process.pid()) - before, 1000);
}

// Gathers the server's log entries for a test. The server calls the sink from its own threads
// while the test reads, so both sides take the lock, and the readers return copies.
class CollectedLog {
public:
    server::Server::RequestLog sink() {
        return [this](const server::front::LogEntry& entry) {
            std::lock_guard lock(mutex_);
            entries_.push_back(entry);
        };
    }
    std::vector<server::front::LogEntry> events(const std::string& event) {
        std::lock_guard lock(mutex_);
        std::vector<server::front::LogEntry> found;
        for (const auto& entry : entries_)
            if (entry.value("event") == event) found.push_back(entry);
        return found;
    }
    std::string text() {
        std::lock_guard lock(mutex_);
        std::string all;
        for (const auto& entry : entries_) all += entry.text() + "\n";
        return all;
    }

private:
    std::mutex mutex_;
    std::vector<server::front::LogEntry> entries_;
};

std::unique_ptr<RunningServer> serverWithBurst(int burst) {
    auto running = std::make_unique<RunningServer>(server::ProviderRegistry{}, [burst](server::Config& config) {
        // One turn comes back after 300 s, far longer than these tests run, so a spent turn stays
        // spent. The same 300 s appear in the refusals checked below.
        config.attemptLimits = {burst, 300s};
        config.passwordChecks = 2;
    });
    running->addUser("super", "super-pass");
    running->addUser("scout", "scout-pass");
    return running;
}

Answer test(WireClient& client, const char* user, const char* password) {
    // Returns the raw answer instead of the decoded result, so a test can tell a refusal with
    // status 429 from a checked login that failed.
    return client.method("ULMIRA_AuthenticationTest", strings({kDatabase, user, password, "127.0.0.1"}));
}

TEST(Authentication, TransportCredentialsAreCheckedOnceAndALoginCostsOneCheck) {
    RunningServer running;
    running.addUser("super", "super-pass");
    WireClient client(running.port());
    // Counts are compared with this starting value, not with zero.
    const long start = running.passwordChecks();
    client.openSession();
    EXPECT_EQ(running.passwordChecks(), start + 1);
    client.openSession();
    client.openSession();
    // The two further opens add nothing, because the transport credentials are already known.
    EXPECT_EQ(running.passwordChecks(), start + 1);

    ASSERT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    EXPECT_EQ(running.passwordChecks(), start + 2);
}

TEST(Authentication, SessionOpensAtOnceAfterAStartShareOneTransportCheck) {
    // At a real cost, so that the opens arrive while the first is checked.
    RunningServer running({}, [](server::Config& config) {
        config.transportPasswordHash = QString::fromStdString(server::hashPassword(kTransportPassword));
    });
    const long start = running.passwordChecks();
    std::vector<std::thread> tablets;
    // Eight threads add to it at once.
    std::atomic<int> opened{0};
    for (int i = 0; i < 8; ++i)
        tablets.emplace_back([&] {
            // An exception that leaves a thread ends the whole program. Caught here, a failed open
            // shows up as a count below 8.
            try {
                WireClient client(running.port());
                client.openSession();
                ++opened;
            } catch (const std::exception&) {
            }
        });
    for (std::thread& tablet : tablets) tablet.join();
    EXPECT_EQ(opened, 8);
    EXPECT_EQ(running.passwordChecks(), start + 1);
}

TEST(Authentication, WrongTransportPasswordsAreCheckedEveryTimeAndNeverRemembered) {
    RunningServer running;
    WireClient wrong(running.port());
    wrong.http().set_basic_auth(kTransportUser, "test-transport-secreT");
    const long start = running.passwordChecks();
    // Each of the two refusals costs a check, so a wrong password is not remembered as wrong
    // either.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(wrong.http().Post("/datasnap/session")->status, 401);
    EXPECT_EQ(running.passwordChecks(), start + 2);
    WireClient right(running.port());
    right.openSession();
    right.openSession();
    // Two checks for the wrong tries and one for the first right open; the second right open is
    // free.
    EXPECT_EQ(running.passwordChecks(), start + 3);
}

struct Folding {
    const char* typed;
    const char* result;
};

// The shared server supplies the connected client used below.
class UserNames : public SharedServer, public testing::WithParamInterface<Folding> {};

TEST_P(UserNames, FoldOnlyAsciiLetters) {
    client.openSession();
    EXPECT_EQ(client.authenticate(kDatabase, GetParam().typed, "super-pass"), GetParam().result);
}

// The long s becomes a plain S under Unicode upper-casing, so a Unicode fold would turn that name
// into SUPER and let it in. The tests are numbered because these bytes could not serve as test
// names.
INSTANTIATE_TEST_SUITE_P(Cases, UserNames,
                         testing::Values(Folding{"super", "Passed."}, Folding{"SuPeR", "Passed."},
                                         Folding{"\xc5\xbfuper", "Auth Failed."},  // long s
                                         Folding{"sup\xc3\xa9r", "Auth Failed."},
                                         Folding{"\xef\xbd\x93uper", "Auth Failed."}),  // full-width s
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Authentication, PastItsBucketAnAttemptIsRefusedAtOnceWithoutACheckWhateverItsSession) {
    const auto running = serverWithBurst(2);
    WireClient guesser(running->port());
    // Another loopback address as the source, so this client has an address bucket of its own on
    // the same machine.
    guesser.from("127.0.0.2");
    guesser.openSession();
    EXPECT_EQ(wire::decodeResult(test(guesser, "super", "guess-one").body), "Auth Failed.");
    guesser.openSession();  // a new session resets nothing
    EXPECT_EQ(wire::decodeResult(test(guesser, "super", "guess-two").body), "Auth Failed.");
    guesser.openSession();
    const long checks = running->passwordChecks();
    // The password is right, but two failures have emptied the bucket; the answer must come
    // without looking at the password.
    const Answer refused = test(guesser, "super", "super-pass");
    EXPECT_EQ(refused.status, 429) << refused.body;
    EXPECT_EQ(refused.error(), "Too many failed logins for this user or from this address. Try again in 300 s.");
    EXPECT_EQ(test(guesser, "scout", "scout-pass").status, 429) << "the address's bucket is empty too";
    EXPECT_EQ(running->passwordChecks(), checks) << "refused attempts cost no check";

    WireClient elsewhere(running->port());
    elsewhere.from("127.0.0.3");
    elsewhere.openSession();
    EXPECT_EQ(test(elsewhere, "super", "super-pass").status, 429) << "SUPER's own bucket is empty";
    // Neither this address nor SCOUT has a failure, so the login goes through while SUPER is still
    // held back.
    EXPECT_EQ(wire::decodeResult(test(elsewhere, "scout", "scout-pass").body), "Passed.");
}

TEST(Authentication, WrongTransportCredentialsCountAgainstTheAddressButKnownOnesPass) {
    const auto running = serverWithBurst(2);
    WireClient wrong(running->port());
    wrong.from("127.0.0.4");
    wrong.http().set_basic_auth(kTransportUser, "wrong-secret");
    EXPECT_EQ(wrong.http().Post("/datasnap/session")->status, 401);
    // An unknown transport user counts against the address just like a wrong password, which makes
    // the second of two turns.
    wrong.http().set_basic_auth("someone-else", "wrong-secret");
    EXPECT_EQ(wrong.http().Post("/datasnap/session")->status, 401);
    const auto refused = wrong.http().Post("/datasnap/session");
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->get_header_value("Retry-After"), "300");

    WireClient right(running->port());
    right.openSession();  // the credentials are known from now on
    // The same client moves to the address whose bucket is empty. Credentials that are already
    // known need no check and take no turn, so the session still opens.
    right.from("127.0.0.4");
    EXPECT_NO_THROW(right.openSession());
}

TEST(Authentication, FailuresAreLoggedAsFieldsWithoutThePassword) {
    const auto running = serverWithBurst(5);
    CollectedLog log;
    running->setRequestLog(log.sink());
    WireClient client(running->port());
    client.openSession();
    // A user name shaped to look like a further field and a new log line.
    test(client, "super\" address=\"10.9.9.9\r\nforged", "guess-one");
    test(client, "super", "guess-two");
    WireClient wrong(running->port());
    wrong.http().set_basic_auth(kTransportUser, "wrong-secret");
    wrong.http().Post("/datasnap/session");

    const auto failures = log.events("authentication failed");
    ASSERT_EQ(failures.size(), 3u) << log.text();
    // value() gives the name as it is, quotes and line break included. text() writes them as \x22,
    // \x0d and \x0a, so the entry stays one line with one user field.
    EXPECT_EQ(failures[0].value("user"), "SUPER\" ADDRESS=\"10.9.9.9\r\nFORGED");
    EXPECT_EQ(failures[0].value("address"), "127.0.0.1");
    const std::string line = failures[0].text();
    EXPECT_NE(line.find(R"(user="SUPER\x22 ADDRESS=\x2210.9.9.9\x0d\x0aFORGED")"), std::string::npos) << line;
    // Five turns less one: the first failure was under a different name and did not count against
    // SUPER.
    EXPECT_EQ(failures[1].value("left_for_user"), "4");
    EXPECT_EQ(failures[2].value("credentials"), "transport");
    // Five turns less three, since all three failures came from the same address, the transport
    // one included.
    EXPECT_EQ(failures[2].value("left_from_address"), "2");
    // "guess" covers both guessed passwords.
    for (const char* secret : {"guess", "super-pass", "wrong-secret"})
        EXPECT_EQ(log.text().find(secret), std::string::npos) << secret;
}

// Guesses from a crowd of connections: the checks run stay within the
// buckets, and a user from an address that has not failed logs in promptly,
// his check ahead of theirs. Unknown names are checked against a hash of
// full cost, so the flood takes real time.
// SCOUT's session open and login from the address given; fails the test unless it passes.
std::chrono::nanoseconds timedLogin(int port, const std::string& address) {
    WireClient scout(port);
    scout.from(address);
    // The time covers the session open as well as the login, on a new connection.
    const auto start = std::chrono::steady_clock::now();
    scout.openSession();
    const std::string result = wire::decodeResult(test(scout, "scout", "scout-pass").body);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result, "Passed.");
    return took;
}

TEST(Authentication, AFloodOfGuessesIsHeldToTheRateWhileAnotherUserLogsInPromptly) {
    constexpr int kBurst = 2, kAddresses = 8, kPerAddress = 25;
    const auto running = serverWithBurst(kBurst);
    // Once checked, the transport credentials cost nothing: the guessers'
    // session opens then take no turn of their addresses' buckets.
    WireClient(running->port()).openSession();
    // His login alone first: the bound below is relative to it, so a loaded
    // machine's slower checks do not count as waiting behind the flood.
    const auto lone = timedLogin(running->port(), "127.0.2.2");
    std::atomic<bool> stop{false};
    std::atomic<int> checked{0}, refused{0};
    std::vector<std::thread> flood;
    // 200 threads, 25 to each of the eight addresses.
    for (int i = 0; i < kAddresses * kPerAddress; ++i)
        flood.emplace_back([&, i] {
            WireClient guesser(running->port());
            guesser.from("127.0.1." + std::to_string(1 + i % kAddresses));
            guesser.openSession();
            for (int n = 0; !stop; ++n) {
                // A new name for each guess, such as nobody7x0 and then nobody7x1, so no user's
                // bucket runs out and the limit comes from the address alone.
                const std::string name = "nobody" + std::to_string(i) + "x" + std::to_string(n);
                // Status 200 means the guess was checked, even though the login failed; any other
                // status counts as refused.
                const Answer answer = test(guesser, name.c_str(), "guess");
                (answer.status == 200 ? checked : refused) += 1;
                // Keeps refused threads from spinning while they wait for the test to end.
                if (answer.status == 429) std::this_thread::sleep_for(20ms);
            }
        });
    // Once every flooding address has failed, none of them is clean.
    for (int i = 0; i < 600 && checked < kAddresses; ++i) std::this_thread::sleep_for(50ms);
    const auto took = timedLogin(running->port(), "127.0.2.1");
    // Must come before the joins, as the threads loop until it is set.
    stop = true;
    for (std::thread& thread : flood) thread.join();

    // With a lone login of 100 ms the bound is 1 s; with 400 ms it is 1.6 s.
    EXPECT_LT(took, std::max<std::chrono::nanoseconds>(1s, 4 * lone));
    // At most 8 times 2, so 16 checks, however many guesses the 200 threads send.
    EXPECT_LE(checked, kAddresses * kBurst) << "no address past its burst";
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace server_test
