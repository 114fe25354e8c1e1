// The HTTP front through a real socket: framing and size limits that hold
// before authentication, the body budget, whole-request time limits,
// connections that wait without holding a worker, slow heads that give way,
// a stop that leaves queued work, and the request log.
#include "authenticated.h"
#include "raw_socket.h"

#include "front/request_log.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace server_test {
namespace {

using namespace std::chrono_literals;

// Small enough for a test to exceed with little data. The expected messages below spell out both
// limits as numbers and must change with them.
constexpr std::size_t kBodyLimit = 65536;
// Applies until a request carries the token of an authenticated session; 4097 bytes is thus the
// smallest length refused.
constexpr std::size_t kUnauthenticatedLimit = 4096;

// Log lines as the server writes them, for a test to wait for.
class CollectedLog {
public:
    // The lock lets entries be added while find() searches on the test's own thread.
    server::Server::RequestLog sink() {
        return [this](const server::front::LogEntry& entry) {
            std::lock_guard lock(mutex_);
            lines_.push_back(entry.text());
        };
    }
    // The first line containing `part`, waiting up to 10 s for it.
    std::optional<std::string> find(const std::string& part) {
        // 200 rounds of 50 ms make the 10 s. Polling is needed because a line may be written only
        // after the client already has its answer.
        for (int i = 0; i < 200; ++i) {
            {
                // The inner block releases the lock before the pause, so new lines can be added
                // while this thread sleeps. The line is returned as a copy and stays valid after
                // that.
                std::lock_guard lock(mutex_);
                for (const std::string& line : lines_)
                    if (line.find(part) != std::string::npos) return line;
            }
            std::this_thread::sleep_for(50ms);
        }
        // An empty result means that no such line came in time; callers assert on it before
        // reading the line.
        return std::nullopt;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Two providers that need no tables. For COUNT = 3 the recursion yields 1, 2 and 3, and the first
// provider returns a row for each, so COUNT sets the size of the answer. The second runs the same
// recursion but returns a single row, so COUNT sets only how long the database works.
server::ProviderRegistry countingProvider() {
    server::Provider counting;
    counting.sql =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :COUNT) "
        "SELECT i, 'row number ' || i FROM n";
    counting.params = {{"COUNT", wire::Type::Integer}};
    counting.columns = {{"I", wire::Type::Integer}, {"TEXT", wire::Type::String}};
    // The copy keeps the parameter and the two columns, so the slow query must also return an
    // integer and a text; 'counted' fills the second place.
    server::Provider slow = counting;
    slow.sql =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :COUNT) "
        "SELECT COUNT(*), 'counted' FROM n";
    return {{"TEST_Count", counting}, {"TEST_Slow", slow}};
}

// This process's resident memory, the in-process server's included; what
// the allocator keeps of freed blocks is given back first, so that only what
// is held counts.
long residentKb() {
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    // The line holds the label, blanks, a number and "kB". stol skips the blanks and stops after
    // the number.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Starts a server with the small limits and one user, "super", whom the tests log in as.
std::unique_ptr<RunningServer> startServer(std::function<void(server::Config&)> adjust = nullptr) {
    auto running = std::make_unique<RunningServer>(countingProvider(), [&](server::Config& config) {
        config.maxBodyBytes = kBodyLimit;
        config.front.unauthenticatedBodyBytes = kUnauthenticatedLimit;
        config.front.requestTime = 60s;
        // Runs last, so a test can override the values set above, such as the long request time
        // that keeps the limit out of the way of the other tests.
        if (adjust) adjust(config);
    });
    running->addUser("super", "super-pass");
    return running;
}

// Each field must bring its own line end. The last "\r\n" is the blank line that ends the head, so
// a body can be appended directly and empty `fields` still give a complete head.
std::string head(const std::string& path, const std::string& fields) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
}

// Frames one chunk: the size in hexadecimal, then the data. 4000 bytes become "fa0". The closing
// chunk of size 0 is left to the caller, so a body can also be left unfinished.
std::string chunked(const std::string& data) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

const std::string kProvider = "/datasnap/provider/TEST_Count/open";
const std::string kSession = "/datasnap/session";
const std::string kConflicting = "The request gives its body length more than once or in conflicting ways.";
const std::string kTooLarge = "The request body is larger than the limit of 65536 bytes.";
const std::string kTooLargeUnauthenticated = "The request body is larger than the limit of 4096 bytes.";
// Has the form of a bearer token but belongs to no session, so such a request must be held to the
// unauthenticated limit.
const std::string kUnknownToken = "Authorization: Bearer " + std::string(64, 'a') + "\r\n";
// The session path has a limit of its own, lower than the 4096 bytes for other unauthenticated
// requests.
const std::string kSessionTooLarge = "The request body is larger than the limit of 1024 bytes.";

struct Refusal {
    const char* name;
    std::string request;  // all that is sent: the refusal must come without the rest
    int status;
    std::string error;
};

class Refusals : public testing::TestWithParam<Refusal> {};

// The connection has to be closed after a refusal: where the refused body ends is unknown or its
// rest unread, and bytes still to come would otherwise be taken for the next request.
TEST_P(Refusals, AreAnsweredAtOnceAndTheConnectionClosed) {
    const auto running = startServer();
    RawSocket socket(running->port());
    socket.send(GetParam().request);
    const std::string answer = socket.readAnswer();
    EXPECT_EQ(statusOf(answer), GetParam().status) << answer;
    EXPECT_EQ(wire::decodeError(bodyOf(answer)), GetParam().error);
    EXPECT_TRUE(socket.closedByPeer());
}

// The limits are met exactly before being passed: chunks of 4000 and 96 bytes make 4096, and the
// next size line announces one byte more. In the session case, 1000 bytes are followed by a size
// line of hexadecimal 100000, about a million, which must be refused before its data comes. Two
// lengths are refused even when equal. The filler of 20000 bytes takes the head past 16384.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    testing::Values(
        Refusal{"lengthAndChunked",
                head(kSession, "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n") + "4\r\nabcd\r\n", 400,
                kConflicting},
        Refusal{"chunkedAndLength", head(kSession, "Transfer-Encoding: chunked\r\nContent-Length: 4\r\n"), 400,
                kConflicting},
        Refusal{"twoEqualLengths", head(kProvider, "Content-Length: 2\r\nContent-Length: 2\r\n") + "{}", 400,
                kConflicting},
        Refusal{"twoLengths", head(kProvider, "Content-Length: 2\r\nContent-Length: 3\r\n") + "{}", 400, kConflicting},
        Refusal{"otherEncoding", head(kProvider, "Transfer-Encoding: gzip\r\n"), 400,
                "The request's transfer encoding must be chunked."},
        Refusal{"hugeLength", head(kProvider, "Content-Length: 1000000000000\r\n"), 413, kTooLargeUnauthenticated},
        Refusal{"lengthOverLimit", head(kProvider, "Content-Length: 4097\r\n"), 413, kTooLargeUnauthenticated},
        Refusal{"lengthOverLimitWithAnUnknownToken", head(kProvider, kUnknownToken + "Content-Length: 4097\r\n"), 413,
                kTooLargeUnauthenticated},
        Refusal{"sessionBody", head(kSession, "Content-Length: 1025\r\n"), 413, kSessionTooLarge},
        Refusal{"chunkedSessionBody",
                head(kSession, "Transfer-Encoding: chunked\r\n") + chunked(std::string(1000, 'a')) + "100000\r\n", 413,
                kSessionTooLarge},
        Refusal{"chunkedBodyOverLimit",
                head(kProvider, "Transfer-Encoding: chunked\r\n") + chunked(std::string(4000, 'a')) +
                    chunked(std::string(96, 'b')) + "1\r\n",
                413, kTooLargeUnauthenticated},
        Refusal{"chunkedBodyOverLimitWithAnUnknownToken",
                head(kProvider, kUnknownToken + "Transfer-Encoding: chunked\r\n") + chunked(std::string(4000, 'a')) +
                    chunked(std::string(96, 'b')) + "1\r\n",
                413, kTooLargeUnauthenticated},
        Refusal{"headOverLimit", head(kSession, "X-Filler: " + std::string(20000, 'x') + "\r\n"), 431,
                "The request head is larger than the limit of 16384 bytes."},
        Refusal{"notHttp", "HELLO THERE\r\n\r\n", 400, "The request is not valid HTTP."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Front, TheWholeRequestMustArriveInTimeHoweverSlowlyItTrickles) {
    const auto running = startServer([](server::Config& config) { config.front.requestTime = 1s; });
    RawSocket slow(running->port());
    // The first 20 characters end inside the path, so the bytes added below only lengthen it and
    // the request is never complete. The loop gives the server up to 10 s, ten times the limit,
    // and ends as soon as an answer can be read.
    slow.send(head(kSession, "").substr(0, 20));
    // One byte every 100 ms keeps a per-read time-out from ever firing.
    for (int i = 0; i < 100 && !slow.readable(100ms); ++i) ASSERT_TRUE(slow.send("a"));
    const std::string answer = slow.readAnswer();
    EXPECT_EQ(statusOf(answer), 408) << answer;
    EXPECT_EQ(wire::decodeError(bodyOf(answer)), "The request did not arrive within the time limit of 1 s.");
}

// Holds 48 connections against 2 workers, half of them idle after an answer and half with 5 of 100
// announced body bytes sent. If either kind occupied a worker, the login further down could not be
// served.
TEST(Front, IdleAndHalfSentConnectionsHoldNoWorker) {
    const auto running = startServer([](server::Config& config) { config.front.workers = 2; });
    std::vector<std::unique_ptr<RawSocket>> idle, halfSent;
    for (int i = 0; i < 24; ++i) {
        idle.push_back(std::make_unique<RawSocket>(running->port()));
        idle.back()->send(head("/nowhere", "Content-Length: 0\r\n"));
        // Reading the 404 makes sure that the request is over and the connection has really gone
        // idle. An unknown path is answered without closing the connection.
        ASSERT_EQ(statusOf(idle.back()->readAnswer()), 404);
        halfSent.push_back(std::make_unique<RawSocket>(running->port()));
        halfSent.back()->send(head(kProvider, "Content-Length: 100\r\n") + "{\"par");
    }
    WireClient client(running->port());
    client.openSession();
    EXPECT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    // The oldest idle connection must still be open and usable after all the others have come.
    idle.front()->send(head("/again", "Content-Length: 0\r\n"));
    EXPECT_EQ(statusOf(idle.front()->readAnswer()), 404);
}

// First shows on a plain socket that the server closes an idle connection, then that a client
// whose connection was closed this way can still make its next call.
TEST(Front, AnIdleKeptAliveConnectionIsClosedAndTheClientCarriesOn) {
    const auto running = startServer([](server::Config& config) { config.front.idleKeepAlive = 1s; });
    RawSocket socket(running->port());
    socket.send(head("/nowhere", "Content-Length: 0\r\n"));
    EXPECT_EQ(statusOf(socket.readAnswer()), 404);
    EXPECT_TRUE(socket.closedByPeer());

    WireClient client(running->port());
    client.openSession();
    // The witness connects after the client's last call. Once the witness has been closed for
    // idling, the client's connection, idle for longer, has passed its time as well, and no fixed
    // pause is needed.
    RawSocket witness(running->port());
    witness.send(head("/nowhere", "Content-Length: 0\r\n"));
    ASSERT_EQ(statusOf(witness.readAnswer()), 404);
    EXPECT_TRUE(witness.closedByPeer());  // the client's connection has gone idle the same way
    EXPECT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
}

// All sockets here come from the same address, so the fourth connection is the first one over the
// limit.
TEST(Front, ConnectionsFromOneAddressAreLimited) {
    const auto running = startServer([](server::Config& config) { config.front.maxConnectionsPerAddress = 3; });
    std::vector<std::unique_ptr<RawSocket>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawSocket>(running->port()));
        held.back()->send(head("/nowhere", "Content-Length: 0\r\n"));
        // A complete exchange proves that the server has accepted and counted this connection
        // before the next is opened.
        ASSERT_EQ(statusOf(held.back()->readAnswer()), 404);
    }
    RawSocket refused(running->port());
    // Nothing has been sent on this socket: the refusal comes on connecting, without waiting for a
    // request.
    const std::string answer = refused.readAnswer();
    EXPECT_EQ(statusOf(answer), 503) << answer;
    EXPECT_EQ(wire::decodeError(bodyOf(answer)), "The server has too many connections; try again later.");

    // Closes one of the three. The server may take a moment to notice, so the loop below keeps
    // trying with a fresh connection and accepts a refusal in between.
    held.pop_back();
    int status = 0;
    for (int attempt = 0; attempt < 100 && status != 404; ++attempt) {
        RawSocket again(running->port());
        again.send(head("/nowhere", "Content-Length: 0\r\n"));
        status = statusOf(again.readAnswer());
    }
    EXPECT_EQ(status, 404);
}

// Sends the head alone with "Expect: 100-continue", waits for the interim answer 100 and only then
// sends the body, as a client following HTTP does.
TEST(Front, AChunkedBodyWithinTheLimitIsReadAndAnInterimAnswerSentWhenAsked) {
    const auto running = startServer();
    WireClient client(running->port());
    client.openSession();
    ASSERT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    const std::string params = wire::encodeParams({{"COUNT", wire::Value::integer(3)}});
    RawSocket socket(running->port());
    socket.send(head(kProvider, "Authorization: Bearer " + client.token() +
                                    "\r\nTransfer-Encoding: chunked\r\nExpect: 100-continue\r\n"));
    EXPECT_EQ(statusOf(socket.readAnswer()), 100);
    // The cut after 10 bytes falls in the middle of the JSON text, so the server has to join the
    // chunks before parsing. The chunk of size 0 ends the body.
    socket.send(chunked(params.substr(0, 10)) + chunked(params.substr(10)) + "0\r\n\r\n");
    const std::string answer = socket.readAnswer();
    ASSERT_EQ(statusOf(answer), 200) << answer;
    // Row 3 is there only if the parameter COUNT = 3 arrived whole.
    EXPECT_NE(bodyOf(answer).find("[3,\"row number 3\"]"), std::string::npos) << answer;
}

// The path holds an encoded line break followed by text that looks like another log entry. Logged
// undecoded, it stays a single line.
TEST(Front, TheLogShowsThePathAsReceivedOnOneLine) {
    const auto running = startServer();
    CollectedLog log;
    running->setRequestLog(log.sink());
    RawSocket socket(running->port());
    socket.send(head("/datasnap/x%0d%0aPOST%20/datasnap/session%20200", "Content-Length: 0\r\n"));
    EXPECT_EQ(statusOf(socket.readAnswer()), 404);
    const auto line = log.find("/datasnap/x");
    ASSERT_TRUE(line);
    // rfind with position 0 finds a match only at the very start, so the line must begin with the
    // time.
    EXPECT_EQ(line->rfind("time=\"", 0), 0u) << *line;
    // One unbroken piece of text fixes the order of the fields as well as their values. The user
    // is "-" because the request carried no token.
    EXPECT_NE(
        line->find(" address=\"127.0.0.1\" user=\"-\" call=\"POST /datasnap/x%0d%0aPOST%20/datasnap/session%20200\" "
                   "status=\"404\" ms=\""),
        std::string::npos)
        << *line;
}

// std::string rather than a C string, because one case has a zero byte in the middle.
struct Escape {
    std::string raw;
    std::string logged;
};

class LogEscapes : public testing::TestWithParam<Escape> {};

TEST_P(LogEscapes, ControlAndNonAsciiBytesBecomeHex) {
    EXPECT_EQ(server::front::escapedForLog(GetParam().raw), GetParam().logged);
}

// The quote is escaped so that a value cannot end its own field, and the backslash so that an
// escape in the log cannot be mistaken for the same characters sent literally. Bytes outside ASCII
// are written one by one, so a two-byte UTF-8 character gives two escapes. The length 8 in the
// last case counts the zero byte, at which a plain literal would end.
INSTANTIATE_TEST_SUITE_P(Cases, LogEscapes,
                         testing::Values(Escape{"/datasnap/session", "/datasnap/session"},
                                         Escape{"a\r\nGET /x 200", "a\\x0d\\x0aGET /x 200"},
                                         Escape{"\x1b[31mred", "\\x1b[31mred"}, Escape{"back\\slash", "back\\x5cslash"},
                                         Escape{"a\" user=\"b", "a\\x22 user=\\x22b"},
                                         Escape{"\xc5\xbfuper", "\\xc5\\xbfuper"},
                                         Escape{std::string("nul\0byte", 8), "nul\\x00byte"}));

// A million rows are far more than the client takes, so the server is still sending when the
// connection breaks.
TEST(Front, AnAnswerTheClientDoesNotReadToTheEndIsLoggedAsCutOff) {
    const auto running = startServer();
    CollectedLog log;
    running->setRequestLog(log.sink());
    WireClient client(running->port());
    client.openSession();
    ASSERT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    const std::string params = wire::encodeParams({{"COUNT", wire::Value::integer(1000000)}});
    RawSocket socket(running->port());
    socket.send(head(kProvider, "Authorization: Bearer " + client.token() +
                                    "\r\nContent-Length: " + std::to_string(params.size()) + "\r\n") +
                params);
    // Waits for the first bytes of the answer, so the reset comes after the status has gone out.
    ASSERT_TRUE(socket.readable(10s));
    socket.reset();
    const auto line = log.find(kProvider);
    ASSERT_TRUE(line);
    // The status stays 200, since it was already sent when the connection broke. Only the mark
    // "cut" tells this entry from a complete answer.
    EXPECT_NE(line->find(" status=\"200\" "), std::string::npos) << *line;
    EXPECT_NE(line->find(" cut=\"yes\""), std::string::npos) << *line;
}

// Pads a valid parameter body with trailing blanks, which JSON allows, to an exact size. `size`
// must not be less than the body's own length, or the unsigned subtraction wraps around.
std::string paddedParams(std::size_t size) {
    std::string body = wire::encodeParams({{"COUNT", wire::Value::integer(2)}});
    return body + std::string(size - body.size(), ' ');
}

// Builds a whole request with a matching Content-Length. An empty token leaves the Authorization
// field out altogether.
std::string withLength(const std::string& path, const std::string& token, const std::string& body) {
    return head(path, (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n") +
                          "Content-Length: " + std::to_string(body.size()) + "\r\n") +
           body;
}

// The same body of 20000 bytes lies between the two limits, so the outcome depends on the token
// alone: an authenticated session is served, while a session without login, no token and an
// unknown token get the 4096 limit.
TEST(Front, OnlyAnAuthenticatedSessionMaySendTheLargerBodies) {
    const auto running = startServer();
    WireClient owner(running->port()), waiting(running->port());
    owner.openSession();
    ASSERT_EQ(owner.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    waiting.openSession();
    const std::string body = paddedParams(20000);
    struct Case {
        std::string token;
        int status;
    };
    for (const auto& [token, status] :
         {Case{owner.token(), 200}, Case{waiting.token(), 413}, Case{"", 413}, Case{std::string(64, 'c'), 413}}) {
        RawSocket socket(running->port());
        socket.send(withLength(kProvider, token, body));
        const std::string answer = socket.readAnswer();
        EXPECT_EQ(statusOf(answer), status) << token << answer;
        if (status == 413) EXPECT_EQ(wire::decodeError(bodyOf(answer)), kTooLargeUnauthenticated);
    }
    RawSocket socket(running->port());
    // One byte over the larger limit. Only the head is sent, so the refusal must rest on the
    // announced length.
    socket.send(head(kProvider, "Authorization: Bearer " + owner.token() + "\r\nContent-Length: 65537\r\n"));
    const std::string answer = socket.readAnswer();
    EXPECT_EQ(statusOf(answer), 413);
    EXPECT_EQ(wire::decodeError(bodyOf(answer)), kTooLarge);
}

// The first request takes 60000 of the 100000 bytes. Another 60000 would make 120000, and the
// chunked 50000 would make 110000, so both are refused. Each alone is within the 65536 limit,
// which is why the answer is 503 and not 413.
TEST(Front, TheBodiesOfAllConnectionsStayWithinTheBudget) {
    const auto running = startServer([](server::Config& config) { config.front.bodyBudgetBytes = 100000; });
    WireClient owner(running->port());
    owner.openSession();
    ASSERT_EQ(owner.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    const std::string request = withLength(kProvider, owner.token(), paddedParams(60000));
    RawSocket holding(running->port());
    // The last 1000 bytes are held back, so the request stays unfinished and its share of the
    // budget taken while the others try.
    holding.send(request.substr(0, request.size() - 1000));
    std::this_thread::sleep_for(300ms);  // for the server to read the head and charge its body
    // One request announces its length and the other is chunked and does not, so both ways of
    // charging a body are tried.
    for (const std::string& other :
         {request, head(kProvider, "Authorization: Bearer " + owner.token() + "\r\nTransfer-Encoding: chunked\r\n") +
                       chunked(std::string(50000, ' '))}) {
        RawSocket refused(running->port());
        refused.send(other);
        const std::string answer = refused.readAnswer();
        EXPECT_EQ(statusOf(answer), 503) << answer;
        EXPECT_EQ(wire::decodeError(bodyOf(answer)), "The server is busy with other requests; try again in a moment.");
    }
    holding.send(request.substr(request.size() - 1000));
    EXPECT_EQ(statusOf(holding.readAnswer()), 200);
    // Given back once the answer is written, a moment after the client has it.
    int status = 0;
    // Up to 40 attempts, 50 ms apart, allow about 2 s. The 60000 bytes fit only if the first
    // request's share has been returned.
    for (int i = 0; i < 40 && status != 200; ++i) {
        if (i > 0) std::this_thread::sleep_for(50ms);
        RawSocket after(running->port());
        after.send(request);
        status = statusOf(after.readAnswer());
    }
    EXPECT_EQ(status, 200) << "the budget is given back";
}

TEST(Front, AtTheConnectionLimitTheSlowestHalfSentHeadGivesWayToANewClient) {
    const auto running = startServer([](server::Config& config) {
        config.front.maxConnections = 12;
        config.front.slowHead = 1s;
    });
    std::vector<std::unique_ptr<RawSocket>> halfSent;
    for (int i = 0; i < 12; ++i) {
        halfSent.push_back(std::make_unique<RawSocket>(running->port()));
        // The blank line that would end the head is missing, so all twelve connections still owe
        // the rest of it.
        halfSent.back()->send("POST /datasnap/session HTTP/1.1\r\nHost: x\r\n");
    }
    // Comes before any head has been owed for the 1 s of slowHead, so nobody has to give way and
    // the newcomer is refused.
    RawSocket early(running->port());
    EXPECT_EQ(statusOf(early.readAnswer()), 503) << "none has been slow for long yet";

    // By now the twelve heads are older than 1 s, so the next connection may take the place of one
    // of them.
    std::this_thread::sleep_for(1200ms);
    WireClient client(running->port());
    client.from("127.0.0.7");
    EXPECT_NO_THROW(client.openSession());
    EXPECT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    // The first in the list was opened first and has therefore waited longest.
    EXPECT_TRUE(halfSent.front()->closedByPeer(5s)) << "the one that owed its head longest went first";
}

// A stop lets the running request end and drops what waits for a worker.
TEST(Front, StoppingEndsWithTheRunningRequestAndDropsTheQueuedOnes) {
    auto running = startServer([](server::Config& config) { config.front.workers = 1; });
    WireClient owner(running->port());
    owner.openSession();
    ASSERT_EQ(owner.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    const std::vector<wire::Param> slow{{"COUNT", wire::Value::integer(400000)}};
    // Times a single slow request on this machine, so that the pause and the bound below scale
    // with its speed.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(owner.provider("TEST_Slow", "open", slow).status, 200);
    const auto one = std::chrono::steady_clock::now() - start;

    const std::string request =
        withLength("/datasnap/provider/TEST_Slow/open", owner.token(), wire::encodeParams(slow));
    std::vector<std::unique_ptr<RawSocket>> queued;
    for (int i = 0; i < 12; ++i) {
        queued.push_back(std::make_unique<RawSocket>(running->port()));
        queued.back()->send(request);
    }
    // Half a request's time later the first request should be running on the only worker, with the
    // others waiting behind it.
    std::this_thread::sleep_for(one / 2);
    const auto stopping = std::chrono::steady_clock::now();
    // Destroys the server, which is the stop being timed.
    running.reset();
    // Working through all twelve requests would take about twelve times `one`. The bound of four
    // leaves room for the one that is running and for a slow machine, but not for the queue.
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 4 * one)
        << "one request takes " << std::chrono::duration<double>(one).count();
}

// Bodies shaped to cost time or memory out of proportion to their size: the
// first made the reading take time growing with its square, the second
// seventy times its size in memory.
TEST(Front, BodiesOfAnyShapeCostTimeAndMemoryInProportionToTheirSize) {
    const auto running = startServer([](server::Config& config) {
        // Raised to 8 MiB so that the large bodies get past the size check and reach the parser,
        // whose own limits are under test.
        config.maxBodyBytes = 8u << 20;
        config.front.workers = 2;
    });
    WireClient owner(running->port());
    owner.openSession();
    ASSERT_EQ(owner.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    // Each worker has opened its database connection before memory is measured.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(owner.provider("TEST_Count", "open", {{"COUNT", wire::Value::integer(1)}}).status, 200);
    // Each further ",{}" is 3 bytes, so the body holds close to 2.8 million empty objects. The
    // loop stops 10 bytes short of 8 MiB, which leaves room for the closing "]}" within the limit.
    std::string objects = "{\"params\":[{}";
    while (objects.size() < (8u << 20) - 10) objects += ",{}";
    objects += "]}";
    // A level costs 6 bytes, five to open it and one to close it. The 6670 KiB thus give 1138346
    // levels, and the body stays under the 8 MiB limit.
    const std::size_t depth = (6670u << 10) / 6;
    std::string nested = "{\"params\":[";
    for (std::size_t i = 0; i < depth; ++i) nested += "{\"a\":";
    nested += "1" + std::string(depth, '}') + "]}";
    struct Case {
        // Points to the body instead of copying it, so the table adds no megabytes of its own.
        const std::string* body;
        std::string token;
        int status;
        std::string error;
    };
    // With the owner's token the parser must give up at its limits on count and depth. Without a
    // valid token the size alone decides, and the error is the one for large bodies.
    const std::vector<Case> cases{
        {&objects, owner.token(), 400, "the parameter body holds more than 1024 parameters"},
        {&nested, owner.token(), 400, "the parameter body is nested deeper than 64 levels"},
        {&objects, "", 413, kTooLargeUnauthenticated},
        {&nested, std::string(64, 'd'), 413, kTooLargeUnauthenticated},
    };
    // Built before memory is measured, since the senders' own copies would count.
    const std::string twice = withLength(kProvider, owner.token(), objects);
    // Taken when the bodies and the ready-made request already exist, so that the difference at
    // the end shows only what was added since.
    const long before = residentKb();
    for (const Case& c : cases) {
        RawSocket socket(running->port());
        const auto start = std::chrono::steady_clock::now();
        socket.send(withLength(kProvider, c.token, *c.body));
        const std::string answer = socket.readAnswer();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
        EXPECT_EQ(statusOf(answer), c.status);
        EXPECT_EQ(wire::decodeError(bodyOf(answer)), c.error);
    }

    // Two of them in flight leave a login unhindered.
    std::vector<std::jthread> senders;
    // As many senders as workers, so both workers can be busy with large bodies when the login
    // comes.
    for (int i = 0; i < 2; ++i)
        senders.emplace_back([&] {
            RawSocket socket(running->port());
            socket.send(twice);
            socket.readAnswer();
        });
    WireClient other(running->port());
    const auto start = std::chrono::steady_clock::now();
    other.openSession();
    EXPECT_EQ(other.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    // Destroying the threads joins them, so their sockets are closed and their requests answered
    // before memory is read again.
    senders.clear();
    // Values are in kB, so 20 * 1024 is 20 MB. Holding a body at seventy times its 8 MB would come
    // to more than 500 MB.
    EXPECT_LT(residentKb() - before, 20 * 1024) << "resident memory grew by more than 20 MB";
}

// Clients that go wrong while a worker serves them: none of them may keep the
// workers from the other clients.
enum class Misbehaviour { VanishesHalfwayThroughItsRequest, StopsReadingALargeAnswer, ReadsOneByteASecond };

class MisbehavingClients : public testing::TestWithParam<Misbehaviour> {};

// There is one more misbehaving client than there are workers, so if each of them held a worker
// none would be left for the good client at the end.
TEST_P(MisbehavingClients, CostNoWorkerAndTheOthersAreServed) {
    constexpr int kWorkers = 2;
    const auto running = startServer([](server::Config& config) {
        config.front.workers = kWorkers;
        config.front.writeTime = 120s;  // longer than the good client waits
    });
    WireClient owner(running->port());
    owner.openSession();
    ASSERT_EQ(owner.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    // An answer far larger than the sockets' buffers: the server cannot hand it all over.
    const std::string params = wire::encodeParams({{"COUNT", wire::Value::integer(500000)}});
    const std::string largeAnswer = head(kProvider, "Authorization: Bearer " + owner.token() + "\r\nContent-Length: " +
                                                        std::to_string(params.size()) + "\r\n") +
                                    params;

    // The sockets are declared before the threads that use them. On leaving the test, also early
    // through a failed ASSERT, the threads are joined first and the sockets destroyed after.
    std::vector<std::unique_ptr<RawSocket>> bad;
    std::vector<std::jthread> trickles;
    for (int i = 0; i < kWorkers + 1; ++i) {
        // Refers to the socket itself, not to its place in the vector, so it stays valid for the
        // thread when the vector grows.
        auto& socket = *bad.emplace_back(std::make_unique<RawSocket>(running->port()));
        switch (GetParam()) {
        case Misbehaviour::VanishesHalfwayThroughItsRequest:
            // The last 5 bytes of the body are missing when the connection is reset, so the
            // request can never be completed.
            socket.send(largeAnswer.substr(0, largeAnswer.size() - 5));
            socket.reset();
            break;
        case Misbehaviour::StopsReadingALargeAnswer:
            socket.send(largeAnswer);
            // Once the first bytes are there, the server is in the middle of sending an answer
            // that nobody reads.
            ASSERT_TRUE(socket.readable(10s));
            break;
        case Misbehaviour::ReadsOneByteASecond:
            socket.send(largeAnswer);
            // The pause of one second is cut into tenths so that a request to stop is noticed
            // within about 100 ms.
            trickles.emplace_back([&socket](std::stop_token stop) {
                while (!stop.stop_requested() && socket.readByte())
                    for (int tenth = 0; tenth < 10 && !stop.stop_requested(); ++tenth)
                        std::this_thread::sleep_for(100ms);
            });
            break;
        }
    }

    WireClient other(running->port());  // gives up after its read time-out of a few seconds
    other.openSession();
    EXPECT_EQ(other.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    const Answer answer = other.provider("TEST_Count", "open", {{"COUNT", wire::Value::integer(2)}});
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_NE(answer.body.find("[2,\"row number 2\"]"), std::string::npos) << answer.body;
    // Asks the reading threads to stop and joins them while their sockets still exist.
    trickles.clear();
}

INSTANTIATE_TEST_SUITE_P(Cases, MisbehavingClients,
                         testing::Values(Misbehaviour::VanishesHalfwayThroughItsRequest,
                                         Misbehaviour::StopsReadingALargeAnswer, Misbehaviour::ReadsOneByteASecond),
                         [](const auto& info) {
                             // Turns the value into a readable test name. The return after the
                             // switch covers a value outside the enumeration, so the function ends
                             // with a result on each path.
                             switch (info.param) {
                             case Misbehaviour::VanishesHalfwayThroughItsRequest: return "vanishesHalfway";
                             case Misbehaviour::StopsReadingALargeAnswer: return "stopsReading";
                             case Misbehaviour::ReadsOneByteASecond: return "readsOneByteASecond";
                             }
                             return "";
                         });

}  // namespace
}  // namespace server_test
