// The whole request path a client reaches before it authenticates, on bytes
// it sends: the request reader with its limits and the body budget, as a
// connection runs it, then the real server's handling (routing, transport
// credentials, sessions, the authentication test's body and its attempt
// limits) on a plant database without users. The first byte says in pieces of
// how many bytes the rest arrives (0: all at once), one request after
// another; "@TOKEN@" in it stands for a session of this server that waits for
// its login, "@BASIC@" for the right transport credentials.
#include "fuzz_check.h"

#include "front/request_reader.h"
#include "http_server.h"

#include "wire/base64.h"
#include "wire/json.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using server::front::Answer;
using server::front::Refusal;
using server::front::Request;
using server::front::RequestReader;
using namespace std::chrono_literals;

constexpr const char* kTransportUser = "fuzz-tablet";
constexpr const char* kTransportPassword = "fuzz-transport-secret";
constexpr const char* kClient = "127.0.0.1";
constexpr const char* kSessionOwner = "10.0.0.2";  // keeps the session below from the client's own limits

// A client that sends its bytes in pieces and then ends the stream.
class Client {
public:
    Client(std::string_view bytes, std::size_t piece) : rest_(bytes), piece_(piece) {}

    template <class Buffers>
    std::size_t read_some(const Buffers& buffers, beast::error_code& error) {
        error = {};
        if (rest_.empty()) {
            error = net::error::eof;
            return 0;
        }
        const std::size_t room = std::min(net::buffer_size(buffers), piece_);
        const std::size_t copied = net::buffer_copy(buffers, net::buffer(rest_.data(), std::min(room, rest_.size())));
        rest_.remove_prefix(copied);
        return copied;
    }

    template <class Buffers>
    std::size_t read_some(const Buffers& buffers) {
        beast::error_code error;
        const std::size_t read = read_some(buffers, error);
        if (error) throw beast::system_error(error);
        return read;
    }

private:
    std::string_view rest_;
    const std::size_t piece_;
};

bool oneLine(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// The real server on an empty plant, small limits, and attempt buckets that
// let a few full-cost password checks through per run.
struct Rig {
    Rig() {
        QFile(folder.filePath("plant.sqlite")).open(QIODevice::WriteOnly);
        server::Config config;
        config.transportUser = kTransportUser;
        config.transportPassword = kTransportPassword;
        config.databases = {{"DEMO", "QSQLITE", folder.filePath("plant.sqlite")}};
        config.maxBodyBytes = 8192;
        config.front.maxHeadBytes = 1024;
        config.front.unauthenticatedBodyBytes = 2048;
        config.front.bodyBudgetBytes = 16384;
        config.front.workers = 2;
        config.passwordChecks = 1;
        config.attemptLimits = {3, 30s};
        running.emplace(config);
        running->setRequestLog(server::Server::RequestLog(
            [](const server::front::LogEntry& entry) { FUZZ_REQUIRE(oneLine(entry.text())); }));
        limits = config.front;
    }

    // Answers `request` the way a connection waits for it.
    std::optional<Answer> answer(Request request) {
        struct Waiting {
            std::mutex mutex;
            std::condition_variable done;
            std::optional<Answer> answer;
        };
        auto waiting = std::make_shared<Waiting>();
        running->application().handle(std::move(request), [waiting](Answer answer) {
            std::lock_guard lock(waiting->mutex);
            waiting->answer = std::move(answer);
            waiting->done.notify_all();
        });
        std::unique_lock lock(waiting->mutex);
        waiting->done.wait_for(lock, 30s, [&] { return waiting->answer.has_value(); });
        return waiting->answer;
    }

    // A session of its own owner that waits for a login, renewed before its time is up.
    const std::string& pendingToken() {
        const auto now = std::chrono::steady_clock::now();
        if (token.empty() || now - opened > 30s) {
            std::string basic;
            wire::appendBase64(basic, std::string(kTransportUser) + ":" + kTransportPassword);
            Request open;
            open.method = "POST";
            open.target = "/datasnap/session";
            open.authorization = "Basic " + basic;
            open.peer = kSessionOwner;
            const auto opened = answer(std::move(open));
            FUZZ_REQUIRE(opened && opened->status == 200);
            token = wire::decodeSession(opened->body);
            this->opened = now;
        }
        return token;
    }

    QTemporaryDir folder;
    std::optional<server::Server> running;
    server::FrontLimits limits;
    std::string token;
    std::chrono::steady_clock::time_point opened;
};

std::string replaced(std::string text, std::string_view mark, const std::string& by) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, mark.size(), by);
    return text;
}

void checkRefusal(const Refusal& refusal) {
    static const std::set<int> kFraming{400, 413, 431, 503};
    FUZZ_REQUIRE(kFraming.count(refusal.status));
    FUZZ_REQUIRE(!refusal.message.empty());
}

// Before a login nothing fails inside the server, and no answer names a user.
void checkAnswer(const Answer& answer) {
    static const std::set<int> kBeforeLogin{200, 204, 400, 401, 403, 404, 413, 429, 501};
    FUZZ_REQUIRE(kBeforeLogin.count(answer.status));
    FUZZ_REQUIRE(answer.user.empty());
    FUZZ_REQUIRE(!answer.more);
    if (answer.status >= 400) FUZZ_REQUIRE(!wire::decodeError(answer.body).empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static Rig rig;
    std::string basic;
    wire::appendBase64(basic, std::string(kTransportUser) + ":" + kTransportPassword);
    const std::string bytes = replaced(
        replaced(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "@TOKEN@", rig.pendingToken()),
        "@BASIC@", basic);
    Client client(bytes, data[0] == 0 ? bytes.size() + 1 : data[0]);
    server::front::BodyBudget budget(rig.limits.bodyBudgetBytes);
    RequestReader reader(rig.limits, budget);
    beast::flat_buffer buffer(rig.limits.maxHeadBytes + 65536);
    for (;;) {
        beast::error_code error;
        if (buffer.size() == 0) {
            buffer.commit(client.read_some(buffer.prepare(4096), error));
            if (error) return 0;
        }
        reader.start();
        http::read_header(client, buffer, reader.parser(), error);
        if (!error) {
            RequestReader::HeadCheck check = reader.checkHead(rig.running->application());
            if (check.askSession)
                check.refusal = reader.settle(rig.running->application().authenticated(reader.head(kClient)));
            if (check.refusal) {
                checkRefusal(*check.refusal);
                return 0;
            }
            if (!reader.parser().is_done()) http::read(client, buffer, reader.parser(), error);
        }
        if (error) {
            if (const auto refusal = reader.refusalFor(error, false)) checkRefusal(*refusal);
            return 0;
        }
        const auto& head = reader.parser().get();
        // A length given twice, or beside a transfer coding, or a coding
        // other than chunked, is refused: the body's end must be certain.
        FUZZ_REQUIRE(head.count(http::field::content_length) <= 1);
        FUZZ_REQUIRE(head.count(http::field::transfer_encoding) == 0 ||
                     (reader.parser().chunked() && head.count(http::field::content_length) == 0));
        const bool keepAlive = head.keep_alive();
        const std::size_t limit = reader.bodyLimit();
        Request request = reader.take(kClient);
        FUZZ_REQUIRE(request.body.size() <= limit);
        FUZZ_REQUIRE(budget.held() <= budget.limit());
        const std::optional<Answer> answer = rig.answer(std::move(request));
        FUZZ_REQUIRE(answer);
        checkAnswer(*answer);
        if (!keepAlive) return 0;
    }
}
