// The HTTP front through a real socket: framing and size limits that hold
// before authentication, whole-request time limits, connections that wait
// without holding a worker, and the request log.
#include "authenticated.h"
#include "raw_socket.h"

#include "front/request_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace server_test {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kBodyLimit = 65536;
constexpr std::size_t kUnauthenticatedLimit = 4096;

// Log lines as the server writes them, for a test to wait for.
class CollectedLog {
public:
    server::Server::RequestLog sink() {
        return [this](const server::front::LogEntry& entry) {
            std::lock_guard lock(mutex_);
            lines_.push_back(entry.text());
        };
    }
    // The first line containing `part`, waiting up to 10 s for it.
    std::optional<std::string> find(const std::string& part) {
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard lock(mutex_);
                for (const std::string& line : lines_)
                    if (line.find(part) != std::string::npos) return line;
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

server::ProviderRegistry countingProvider() {
    server::Provider counting;
    counting.sql =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :COUNT) "
        "SELECT i, 'row number ' || i FROM n";
    counting.params = {{"COUNT", wire::Type::Integer}};
    counting.columns = {{"I", wire::Type::Integer}, {"TEXT", wire::Type::String}};
    return {{"TEST_Count", counting}};
}

std::unique_ptr<RunningServer> startServer(std::function<void(server::Config&)> adjust = nullptr) {
    auto running = std::make_unique<RunningServer>(countingProvider(), [&](server::Config& config) {
        config.maxBodyBytes = kBodyLimit;
        config.front.unauthenticatedBodyBytes = kUnauthenticatedLimit;
        config.front.requestTime = 60s;
        if (adjust) adjust(config);
    });
    running->addUser("super", "super-pass");
    return running;
}

std::string head(const std::string& path, const std::string& fields) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
}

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
const std::string kUnknownToken = "Authorization: Bearer " + std::string(64, 'a') + "\r\n";
const std::string kSessionTooLarge = "The request body is larger than the limit of 1024 bytes.";

struct Refusal {
    const char* name;
    std::string request;  // all that is sent: the refusal must come without the rest
    int status;
    std::string error;
};

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, AreAnsweredAtOnceAndTheConnectionClosed) {
    const auto running = startServer();
    RawSocket socket(running->port());
    socket.send(GetParam().request);
    const std::string answer = socket.readAnswer();
    EXPECT_EQ(statusOf(answer), GetParam().status) << answer;
    EXPECT_EQ(wire::decodeError(bodyOf(answer)), GetParam().error);
    EXPECT_TRUE(socket.closedByPeer());
}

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
    slow.send(head(kSession, "").substr(0, 20));
    // One byte every 100 ms keeps a per-read time-out from ever firing.
    for (int i = 0; i < 100 && !slow.readable(100ms); ++i) ASSERT_TRUE(slow.send("a"));
    const std::string answer = slow.readAnswer();
    EXPECT_EQ(statusOf(answer), 408) << answer;
    EXPECT_EQ(wire::decodeError(bodyOf(answer)), "The request did not arrive within the time limit of 1 s.");
}

TEST(Front, IdleAndHalfSentConnectionsHoldNoWorker) {
    const auto running = startServer([](server::Config& config) { config.front.workers = 2; });
    std::vector<std::unique_ptr<RawSocket>> idle, halfSent;
    for (int i = 0; i < 24; ++i) {
        idle.push_back(std::make_unique<RawSocket>(running->port()));
        idle.back()->send(head("/nowhere", "Content-Length: 0\r\n"));
        ASSERT_EQ(statusOf(idle.back()->readAnswer()), 404);
        halfSent.push_back(std::make_unique<RawSocket>(running->port()));
        halfSent.back()->send(head(kProvider, "Content-Length: 100\r\n") + "{\"par");
    }
    WireClient client(running->port());
    client.openSession();
    EXPECT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    idle.front()->send(head("/again", "Content-Length: 0\r\n"));
    EXPECT_EQ(statusOf(idle.front()->readAnswer()), 404);
}

TEST(Front, AnIdleKeptAliveConnectionIsClosedAndTheClientCarriesOn) {
    const auto running = startServer([](server::Config& config) { config.front.idleKeepAlive = 1s; });
    RawSocket socket(running->port());
    socket.send(head("/nowhere", "Content-Length: 0\r\n"));
    EXPECT_EQ(statusOf(socket.readAnswer()), 404);
    EXPECT_TRUE(socket.closedByPeer());

    WireClient client(running->port());
    client.openSession();
    RawSocket witness(running->port());
    witness.send(head("/nowhere", "Content-Length: 0\r\n"));
    ASSERT_EQ(statusOf(witness.readAnswer()), 404);
    EXPECT_TRUE(witness.closedByPeer());  // the client's connection has gone idle the same way
    EXPECT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
}

TEST(Front, ConnectionsFromOneAddressAreLimited) {
    const auto running = startServer([](server::Config& config) { config.front.maxConnectionsPerAddress = 3; });
    std::vector<std::unique_ptr<RawSocket>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawSocket>(running->port()));
        held.back()->send(head("/nowhere", "Content-Length: 0\r\n"));
        ASSERT_EQ(statusOf(held.back()->readAnswer()), 404);
    }
    RawSocket refused(running->port());
    const std::string answer = refused.readAnswer();
    EXPECT_EQ(statusOf(answer), 503) << answer;
    EXPECT_EQ(wire::decodeError(bodyOf(answer)), "The server has too many connections; try again later.");

    held.pop_back();
    int status = 0;
    for (int attempt = 0; attempt < 100 && status != 404; ++attempt) {
        RawSocket again(running->port());
        again.send(head("/nowhere", "Content-Length: 0\r\n"));
        status = statusOf(again.readAnswer());
    }
    EXPECT_EQ(status, 404);
}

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
    socket.send(chunked(params.substr(0, 10)) + chunked(params.substr(10)) + "0\r\n\r\n");
    const std::string answer = socket.readAnswer();
    ASSERT_EQ(statusOf(answer), 200) << answer;
    EXPECT_NE(bodyOf(answer).find("[3,\"row number 3\"]"), std::string::npos) << answer;
}

TEST(Front, TheLogShowsThePathAsReceivedOnOneLine) {
    const auto running = startServer();
    CollectedLog log;
    running->setRequestLog(log.sink());
    RawSocket socket(running->port());
    socket.send(head("/datasnap/x%0d%0aPOST%20/datasnap/session%20200", "Content-Length: 0\r\n"));
    EXPECT_EQ(statusOf(socket.readAnswer()), 404);
    const auto line = log.find("/datasnap/x");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->rfind("time=\"", 0), 0u) << *line;
    EXPECT_NE(
        line->find(" address=\"127.0.0.1\" user=\"-\" call=\"POST /datasnap/x%0d%0aPOST%20/datasnap/session%20200\" "
                   "status=\"404\" ms=\""),
        std::string::npos)
        << *line;
}

struct Escape {
    std::string raw;
    std::string logged;
};

class LogEscapes : public testing::TestWithParam<Escape> {};

TEST_P(LogEscapes, ControlAndNonAsciiBytesBecomeHex) {
    EXPECT_EQ(server::front::escapedForLog(GetParam().raw), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogEscapes,
                         testing::Values(Escape{"/datasnap/session", "/datasnap/session"},
                                         Escape{"a\r\nGET /x 200", "a\\x0d\\x0aGET /x 200"},
                                         Escape{"\x1b[31mred", "\\x1b[31mred"}, Escape{"back\\slash", "back\\x5cslash"},
                                         Escape{"a\" user=\"b", "a\\x22 user=\\x22b"},
                                         Escape{"\xc5\xbfuper", "\\xc5\\xbfuper"},
                                         Escape{std::string("nul\0byte", 8), "nul\\x00byte"}));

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
    ASSERT_TRUE(socket.readable(10s));
    socket.reset();
    const auto line = log.find(kProvider);
    ASSERT_TRUE(line);
    EXPECT_NE(line->find(" status=\"200\" "), std::string::npos) << *line;
    EXPECT_NE(line->find(" cut=\"yes\""), std::string::npos) << *line;
}

// Clients that go wrong while a worker serves them: none of them may keep the
// workers from the other clients.
enum class Misbehaviour { VanishesHalfwayThroughItsRequest, StopsReadingALargeAnswer, ReadsOneByteASecond };

class MisbehavingClients : public testing::TestWithParam<Misbehaviour> {};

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

    std::vector<std::unique_ptr<RawSocket>> bad;
    std::vector<std::jthread> trickles;
    for (int i = 0; i < kWorkers + 1; ++i) {
        auto& socket = *bad.emplace_back(std::make_unique<RawSocket>(running->port()));
        switch (GetParam()) {
        case Misbehaviour::VanishesHalfwayThroughItsRequest:
            socket.send(largeAnswer.substr(0, largeAnswer.size() - 5));
            socket.reset();
            break;
        case Misbehaviour::StopsReadingALargeAnswer:
            socket.send(largeAnswer);
            ASSERT_TRUE(socket.readable(10s));
            break;
        case Misbehaviour::ReadsOneByteASecond:
            socket.send(largeAnswer);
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
    trickles.clear();
}

INSTANTIATE_TEST_SUITE_P(Cases, MisbehavingClients,
                         testing::Values(Misbehaviour::VanishesHalfwayThroughItsRequest,
                                         Misbehaviour::StopsReadingALargeAnswer, Misbehaviour::ReadsOneByteASecond),
                         [](const auto& info) {
                             switch (info.param) {
                             case Misbehaviour::VanishesHalfwayThroughItsRequest: return "vanishesHalfway";
                             case Misbehaviour::StopsReadingALargeAnswer: return "stopsReading";
                             case Misbehaviour::ReadsOneByteASecond: return "readsOneByteASecond";
                             }
                             return "";
                         });

}  // namespace
}  // namespace server_test
