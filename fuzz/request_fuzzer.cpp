// The server's request reading, as a connection runs it, on bytes a client
// sends: the first byte says in pieces of how many bytes they arrive (0: all
// at once), the rest is what the client sends, one request after another.
#include "fuzz_check.h"

#include "front/request_log.h"
#include "front/request_reader.h"

#include "wire/base64.h"
#include "wire/json.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using server::front::Refusal;
using server::front::Request;
using server::front::RequestReader;

constexpr std::size_t kSessionBodyLimit = 64;
constexpr std::size_t kBodyLimit = 2048;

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

// The server's rule: a session open may carry only a small body.
struct Limits final : server::front::Application {
    std::chrono::milliseconds delayBefore(const Request&) override { return {}; }
    server::front::Answer handle(const Request&) override { return {}; }
    std::size_t bodyLimit(const std::string& target) const override {
        return target.substr(0, target.find('?')) == "/datasnap/session" ? kSessionBodyLimit : kBodyLimit;
    }
};

server::FrontLimits frontLimits() {
    server::FrontLimits limits;
    limits.maxHeadBytes = 1024;
    return limits;
}

void checkRefusal(const Refusal& refusal) {
    FUZZ_REQUIRE(refusal.status == 400 || refusal.status == 413 || refusal.status == 431);
    FUZZ_REQUIRE(!refusal.message.empty());
}

bool oneLine(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// What the server does with a request before it reaches a provider: logs
// it, reads the transport credentials and decodes the parameters.
void use(const Request& request) {
    FUZZ_REQUIRE(oneLine(server::front::requestLine(request.method, request.target, 200, false, 0)));
    if (request.authorization.rfind("Basic ", 0) == 0) {
        std::string decoded;
        wire::appendDecodedBase64(decoded, std::string_view(request.authorization).substr(6));
    }
    try {
        wire::decodeParams(request.body);
    } catch (const wire::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const server::FrontLimits limits = frontLimits();
    static Limits application;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    Client client(bytes, data[0] == 0 ? bytes.size() + 1 : data[0]);
    RequestReader reader(limits, kBodyLimit);
    beast::flat_buffer buffer(limits.maxHeadBytes + 65536);
    for (;;) {
        beast::error_code error;
        if (buffer.size() == 0) {
            buffer.commit(client.read_some(buffer.prepare(4096), error));
            if (error) return 0;
        }
        reader.start();
        http::read_header(client, buffer, reader.parser(), error);
        if (!error) {
            if (const auto refusal = reader.checkHead(application)) {
                checkRefusal(*refusal);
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
        const Request request = reader.take("127.0.0.1");
        FUZZ_REQUIRE(request.body.size() <= limit);
        use(request);
        if (!keepAlive) return 0;
    }
}
