#include "front/connection.h"

#include "front/request_log.h"
#include "front/response_head.h"

#include "wire/json.h"

#include <array>
#include <future>
#include <type_traits>

namespace server::front {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

using std::chrono::milliseconds;

template <class Stream>
constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

// After a refusal the client may still be sending; reading on for a while
// lets it see the answer instead of a reset.
constexpr auto kDrainTime = std::chrono::seconds(5);
constexpr std::size_t kDrainBytes = 64u << 20;

}  // namespace

void FrontContext::logLine(const std::string& line)
{
    std::lock_guard lock(logMutex);
    if (log)
        log(line);
}

template <class Stream>
Connection<Stream>::Connection(FrontContext& context, Stream stream, std::string peer,
                               PeerCounts::Slot slot)
    : context_(context), stream_(std::move(stream)), peer_(std::move(peer)),
      slot_(std::move(slot)), buffer_(context.config.front.maxHeadBytes + 65536),
      reader_(context.config.front, context.config.maxBodyBytes),
      delay_(stream_.get_executor()), deadline_(stream_.get_executor())
{
}

template <class Stream>
void Connection<Stream>::start()
{
    auto self = this->shared_from_this();
    const auto admitted = [self] {
        if (self->slot_)
            return self->waitForRequest();
        self->context_.logLine("connection from " + self->peer_ + " refused: too many connections");
        self->refuse({503, "The server has too many connections; try again later."});
    };
    if constexpr (kTls<Stream>) {
        lowest().expires_after(context_.config.front.requestTime);
        stream_.async_handshake(net::ssl::stream_base::server,
                                [self, admitted](beast::error_code error) {
                                    if (error)
                                        return self->close();
                                    admitted();
                                });
    } else {
        admitted();
    }
}

// Waiting for the first byte costs no thread and only the idle time counts;
// from that byte on the whole request must arrive within the request time.
template <class Stream>
void Connection<Stream>::waitForRequest()
{
    if (context_.stopping)
        return close();
    if (buffer_.size() > 0)
        return readHead();
    lowest().expires_after(context_.config.front.idleKeepAlive);
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = this->shared_from_this()](beast::error_code error,
                                                              std::size_t read) {
                                if (error)
                                    return self->close();
                                self->buffer_.commit(read);
                                self->readHead();
                            });
}

template <class Stream>
void Connection<Stream>::readHead()
{
    auto& parser = reader_.start();
    method_ = target_ = "-";
    status_ = 0;
    keepAlive_ = false;
    started_ = Clock::now();
    // Not the stream's own expiry, which would close the socket before the
    // client is told.
    lowest().expires_never();
    timedOut_ = false;
    deadline_.expires_after(context_.config.front.requestTime);
    deadline_.async_wait([weak = this->weak_from_this()](beast::error_code error) {
        if (const auto self = weak.lock(); self && !error) {
            self->timedOut_ = true;
            beast::error_code ignored;
            self->lowest().socket().cancel(ignored);
        }
    });
    http::async_read_header(stream_, buffer_, parser,
                            [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                                self->onHead(error);
                            });
}

template <class Stream>
void Connection<Stream>::onHead(beast::error_code error)
{
    if (error)
        return failedRead(error);
    const auto& request = reader_.parser().get();
    method_ = std::string(request.method_string());
    target_ = std::string(request.target());
    version_ = request.version();
    keepAlive_ = request.keep_alive();
    if (const auto refusal = reader_.checkHead(context_.application))
        return refuse(*refusal);
    if (reader_.wantsContinue()) {
        out_ = "HTTP/1.1 100 Continue\r\n\r\n";
        net::async_write(stream_, net::buffer(out_),
                         [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                             if (error)
                                 return self->close();
                             self->readBody();
                         });
        return;
    }
    readBody();
}

template <class Stream>
void Connection<Stream>::readBody()
{
    if (reader_.parser().is_done())
        return onRequest();
    http::async_read(stream_, buffer_, reader_.parser(),
                     [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                         if (error)
                             return self->failedRead(error);
                         self->onRequest();
                     });
}

template <class Stream>
void Connection<Stream>::failedRead(beast::error_code error)
{
    if (const auto refusal = reader_.refusalFor(error, timedOut_))
        return refuse(*refusal);
    close();
}

template <class Stream>
void Connection<Stream>::onRequest()
{
    deadline_.cancel();
    auto request = std::make_shared<Request>(reader_.take(peer_));
    auto self = this->shared_from_this();
    const auto dispatch = [self, request] {
        self->context_.workers.post([self, request] { self->work(*request); });
    };
    const milliseconds wait = context_.application.delayBefore(*request);
    if (wait.count() <= 0)
        return dispatch();
    delay_.expires_after(wait);
    delay_.async_wait([self, dispatch](beast::error_code error) {
        if (error)
            return self->close();
        dispatch();
    });
}

// On a worker thread.
template <class Stream>
void Connection<Stream>::work(const Request& request)
{
    Answer answer;
    try {
        answer = context_.application.handle(request);
    } catch (const std::exception& error) {
        answer = Answer{500, wire::encodeError(error.what()), {}, {}};
    }
    if (!answer.more) {
        net::post(stream_.get_executor(),
                  [self = this->shared_from_this(), answer = std::move(answer)]() mutable {
                      self->writeWhole(std::move(answer));
                  });
        return;
    }
    stream(answer);
}

// On the worker that made the answer, which alone may read its later pieces.
template <class Stream>
void Connection<Stream>::stream(Answer& answer)
{
    status_ = answer.status;
    const bool chunked = version_ != 10;
    if (!chunked)
        keepAlive_ = false;
    const auto framed = [chunked](std::string& piece) { return chunked ? chunk(piece) : piece; };
    bool cut = !writeFromWorker(responseHead(status_, version_, keepAlive_, std::nullopt, answer)
                                + framed(answer.body));
    std::string piece;
    for (bool last = false; !cut && !last;) {
        piece.clear();
        try {
            last = answer.more(piece);
        } catch (const std::exception& error) {
            context_.logLine("answer cut off: " + escapedForLog(error.what()));
            cut = true;
            break;
        }
        std::string bytes = framed(piece);
        if (last && chunked)
            bytes += kLastChunk;
        cut = !writeFromWorker(std::move(bytes));
    }
    answer.more = nullptr;
    net::post(stream_.get_executor(),
              [self = this->shared_from_this(), cut] { self->finish(cut); });
}

template <class Stream>
bool Connection<Stream>::writeFromWorker(std::string bytes)
{
    if (bytes.empty())
        return true;
    auto written = std::make_shared<std::promise<bool>>();
    std::future<bool> done = written->get_future();
    auto data = std::make_shared<std::string>(std::move(bytes));
    net::post(stream_.get_executor(), [self = this->shared_from_this(), written, data] {
        self->lowest().expires_after(self->context_.config.front.writeTime);
        net::async_write(self->stream_, net::buffer(*data),
                         [written, data](beast::error_code error, std::size_t) {
                             written->set_value(!error);
                         });
    });
    // A stopped front runs no more handlers; the worker must not wait for one.
    while (done.wait_for(milliseconds(100)) != std::future_status::ready)
        if (context_.stopping)
            return false;
    return done.get();
}

template <class Stream>
void Connection<Stream>::writeWhole(Answer answer)
{
    status_ = answer.status;
    out_ = responseHead(status_, version_, keepAlive_, answer.body.size(), answer);
    out_ += answer.body;
    lowest().expires_after(context_.config.front.writeTime);
    net::async_write(stream_, net::buffer(out_),
                     [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                         self->finish(bool(error));
                     });
}

template <class Stream>
void Connection<Stream>::refuse(const Refusal& refusal)
{
    deadline_.cancel();
    keepAlive_ = false;
    reader_.drop();
    writeWhole(Answer{refusal.status, wire::encodeError(refusal.message), {}, {}});
}

template <class Stream>
void Connection<Stream>::finish(bool cutOff)
{
    const auto ms =
        std::chrono::duration_cast<milliseconds>(Clock::now() - started_).count();
    context_.logLine(requestLine(method_, target_, status_, cutOff, ms));
    if (cutOff || !keepAlive_ || context_.stopping)
        return close();
    out_.clear();
    waitForRequest();
}

// Sends the end of the stream, then reads and drops what the client still
// sends for a bounded time, so that an answer sent before the request was
// read whole arrives instead of a reset.
template <class Stream>
void Connection<Stream>::close()
{
    auto& socket = lowest().socket();
    beast::error_code ignored;
    socket.shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    lowest().expires_after(kDrainTime);
    drain(0);
}

template <class Stream>
void Connection<Stream>::drain(std::size_t dropped)
{
    if (dropped > kDrainBytes || context_.stopping) {
        beast::error_code ignored;
        lowest().socket().close(ignored);
        return;
    }
    buffer_.clear();
    lowest().async_read_some(buffer_.prepare(4096),
                             [self = this->shared_from_this(), dropped](beast::error_code error,
                                                                        std::size_t read) {
                                 if (error) {
                                     beast::error_code ignored;
                                     self->lowest().socket().close(ignored);
                                     return;
                                 }
                                 self->drain(dropped + read);
                             });
}

template class Connection<PlainStream>;
template class Connection<TlsStream>;

}  // namespace server::front
