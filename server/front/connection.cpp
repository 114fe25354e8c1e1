/*
 * Carries one client connection through a chain of asynchronous steps, where each completion
 * handler starts the next: wait for a byte, read and check the head, read the body, hand the
 * request to the application, write the answer, log it, then wait again or close. The pending
 * handlers and the reply given to the application own the connection through shared pointers, so
 * it goes when none is left; the request timer and the eviction callback hold weak ones. The steps
 * run on the one thread of its loop, so its members need no lock. The stream's own expiry limits
 * handshake, idle wait, writes and draining, while deadline_ limits the reading of a request.
 */
#include "front/connection.h"

#include "front/request_log.h"
#include "front/response_head.h"

#include "wire/json.h"

#include <boost/asio/dispatch.hpp>

#include <array>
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
// 64 * 1,048,576 = 67,108,864 bytes. drain() compares before each read of at most 4096 bytes, so
// it may drop up to 4096 more than this.
constexpr std::size_t kDrainBytes = 64u << 20;

}  // namespace

void FrontContext::write(const LogEntry& entry) {
    // Held over both the test and the call, so that setLog() cannot swap the sink in between and
    // entries from several workers reach it one at a time. The sink must not log through the same
    // front: the mutex is not recursive.
    std::lock_guard lock(logMutex);
    if (log) log(entry);
}

// The deadline timer takes its executor from the member stream_, as the parameter has been moved
// from by then; stream_ must therefore stay declared before deadline_.
template <class Stream>
Connection<Stream>::Connection(FrontContext& context, Stream stream, std::string peer, PeerCounts::SlotPtr slot)
    : context_(context),
      stream_(std::move(stream)),
      peer_(std::move(peer)),
      slot_(std::move(slot)),
      buffer_(context.config.front.maxHeadBytes + 65536),
      reader_(context.config.front, context.bodies),
      deadline_(stream_.get_executor()) {}

template <class Stream>
void Connection<Stream>::start() {
    // Needs an owner already: shared_from_this() throws when no shared pointer holds the
    // connection.
    auto self = this->shared_from_this();
    // The connection owns the slot and the slot keeps this callback, so a shared pointer here
    // would be a cycle that never ends. The callback may run on the accepting thread, hence the
    // post to the connection's own loop.
    if (slot_)
        slot_->onEvict([weak = this->weak_from_this()] {
            if (const auto connection = weak.lock())
                net::post(connection->stream_.get_executor(), [connection] { connection->evicted(); });
        });
    // With TLS this runs after the handshake, so that even the refusal for want of a slot reaches
    // the client in a form it can read.
    const auto admitted = [self] {
        if (self->slot_) return self->waitForRequest();
        self->context_.write(LogEntry(self->peer_)
                                   .add("event", "connection refused: too many connections")
                                   .at(service::Priority::Warning));
        self->refuse({503, "The server has too many connections; try again later."});
    };
    if constexpr (kTls<Stream>) {
        lowest().expires_after(context_.config.front.requestTime);
        stream_.async_handshake(net::ssl::stream_base::server, [self, admitted](beast::error_code error) {
            if (error) return self->close();
            admitted();
        });
    } else {
        admitted();
    }
}

// Waiting for the first byte costs no thread and only the idle time counts;
// from that byte on the whole request must arrive within the request time.
template <class Stream>
void Connection<Stream>::waitForRequest() {
    if (context_.stopping) return close();
    // slot_ is set here: a connection without one is refused in start(), which clears keepAlive_,
    // and so it never comes back to wait.
    slot_->waitingForHead();
    // A client may send its next request along with the one before. Those bytes are here already,
    // and waiting on the socket could last until the idle time ran out.
    if (buffer_.size() > 0) return readHead();
    lowest().expires_after(context_.config.front.idleKeepAlive);
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = this->shared_from_this()](beast::error_code error, std::size_t read) {
                                if (error) return self->close();
                                self->buffer_.commit(read);
                                self->readHead();
                            });
}

template <class Stream>
void Connection<Stream>::readHead() {
    auto& parser = reader_.start();
    // What the log line will show is reset first, so that a head that fails to parse is logged
    // with dashes and not with the request before it.
    method_ = target_ = "-";
    user_.clear();
    errorNumber_.clear();
    detail_.clear();
    status_ = 0;
    keepAlive_ = false;
    started_ = Clock::now();
    // Not the stream's own expiry, which would close the socket before the
    // client is told.
    lowest().expires_never();
    timedOut_ = false;
    deadline_.expires_after(context_.config.front.requestTime);
    // At the deadline only the pending operation is cancelled and the socket stays open: the read
    // ends with an error, and timedOut_ tells failedRead() why, so that an answer can still be
    // written. A cancelled or renewed timer comes here with an error and does nothing.
    deadline_.async_wait([weak = this->weak_from_this()](beast::error_code error) {
        if (const auto self = weak.lock(); self && !error) {
            self->timedOut_ = true;
            beast::error_code ignored;
            self->lowest().socket().cancel(ignored);
        }
    });
    // Stops at the end of the head; body bytes that came with it wait in buffer_ for readBody().
    http::async_read_header(
        stream_, buffer_, parser,
        [self = this->shared_from_this()](beast::error_code error, std::size_t) { self->onHead(error); });
}

template <class Stream>
void Connection<Stream>::onHead(beast::error_code error) {
    if (error) return failedRead(error);
    slot_->headArrived();
    const auto& request = reader_.parser().get();
    // Copied before the head is checked, since the parser gives only views and a refusal must be
    // logged with its method and target too. The version is 10 for HTTP/1.0 and 11 for HTTP/1.1.
    method_ = std::string(request.method_string());
    target_ = std::string(request.target());
    version_ = request.version();
    keepAlive_ = request.keep_alive();
    const RequestReader::HeadCheck check = reader_.checkHead(context_.application);
    if (check.askSession) return askSession();
    afterHead(check.refusal);
}

// Whether the body may be larger than an unauthenticated one takes a look at
// the session.
template <class Stream>
void Connection<Stream>::askSession() {
    // Stays false when the lookup throws: the request is then judged as unauthenticated, and the
    // connection goes on.
    bool authenticated = false;
    try {
        authenticated = context_.application.authenticated(reader_.head(peer_));
    } catch (const std::exception&) {
    }
    afterHead(reader_.settle(authenticated));
}

template <class Stream>
void Connection<Stream>::afterHead(std::optional<Refusal> refusal) {
    if (refusal) return refuse(*refusal);
    // The go-ahead is sent only once the head has passed, so a client that waits for it does not
    // send a body that would be refused. The request deadline still runs: if it passes during this
    // write, the connection closes without an answer.
    if (reader_.wantsContinue()) {
        out_ = "HTTP/1.1 100 Continue\r\n\r\n";
        net::async_write(stream_, net::buffer(out_),
                         [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                             if (error) return self->close();
                             self->readBody();
                         });
        return;
    }
    readBody();
}

template <class Stream>
void Connection<Stream>::readBody() {
    // A request without a body is complete with its head.
    if (reader_.parser().is_done()) return onRequest();
    http::async_read(stream_, buffer_, reader_.parser(),
                     [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                         if (error) return self->failedRead(error);
                         self->onRequest();
                     });
}

template <class Stream>
void Connection<Stream>::failedRead(beast::error_code error) {
    // Where the reader has no refusal for the error, the connection closes without an answer and
    // without a request line in the log, as finish() is not reached.
    if (const auto refusal = reader_.refusalFor(error, timedOut_)) return refuse(*refusal);
    close();
}

template <class Stream>
void Connection<Stream>::onRequest() {
    // The request is in, and the application's time does not count against it. Left running, the
    // timer would cancel the write of the answer.
    deadline_.cancel();
    work(reader_.take(peer_));
}

// On the thread that read the request. The application answers at once or
// later, exactly once; should it throw instead, the client still gets an
// answer.
template <class Stream>
void Connection<Stream>::work(Request request) {
    // Shared by the copies of the reply, which may be called from several threads; the exchange
    // lets the first answer through. If handle() replies and then throws, the 500 below finds the
    // flag set and is dropped.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    const Reply reply = [self = this->shared_from_this(), answered](Answer answer) {
        if (!answered->exchange(true)) self->deliver(std::move(answer));
    };
    try {
        context_.application.handle(std::move(request), reply);
    } catch (const std::exception& error) {
        Answer failed{500, wire::encodeError("The server could not complete the request."), {}, {}};
        // The cause goes to the log alone; the client gets the general message.
        failed.detail = error.what();
        reply(std::move(failed));
    }
}

template <class Stream>
void Connection<Stream>::deliver(Answer answer) {
    // Runs at once when the caller is already on the connection's thread, so the write may have
    // begun before handle() returns; from another thread it is queued on the loop.
    net::dispatch(stream_.get_executor(), [self = this->shared_from_this(), answer = std::move(answer)]() mutable {
        self->answer(std::move(answer));
    });
}

template <class Stream>
void Connection<Stream>::answer(Answer answer) {
    if (answer.more) return stream(std::move(answer));
    writeWhole(std::move(answer));
}

template <class Stream>
void Connection<Stream>::stream(Answer answer) {
    status_ = answer.status;
    user_ = std::move(answer.user);
    // HTTP/1.0 has no chunks, so there the end of the body is shown by closing. keepAlive_ must be
    // settled before the head is built from it.
    chunked_ = version_ != 10;
    if (!chunked_) keepAlive_ = false;
    more_ = std::move(answer.more);
    out_ = responseHead(status_, version_, keepAlive_, std::nullopt, answer);
    piece_ = std::move(answer.body);
    // The first piece is never marked as the last, even if it holds all the rows: more_ is asked
    // at least once and says when to end.
    writePiece(false);
}

// The piece is sent where the rows were written, never copied.
template <class Stream>
void Connection<Stream>::writePiece(bool last) {
    pieceEnd_.clear();
    if (chunked_) {
        frameChunk(out_, pieceEnd_, piece_.size());
        if (last) pieceEnd_ += kLastChunk;
    }
    // Renewed for each piece, so a long answer may take longer in total while a client that stops
    // reading is cut off.
    lowest().expires_after(context_.config.front.writeTime);
    // These refer to the members without copying them, so out_, piece_ and pieceEnd_ must stay
    // unchanged until the handler runs. On the first piece out_ also holds the response head.
    const std::array<net::const_buffer, 3> bytes{net::buffer(out_), net::buffer(piece_), net::buffer(pieceEnd_)};
    net::async_write(stream_, bytes,
                     [self = this->shared_from_this(), last](beast::error_code error, std::size_t) {
                         if (!error && !last) return self->nextPiece();
                         self->more_ = nullptr;
                         self->piece_ = std::string();  // an idle connection keeps no piece's room
                         self->finish(bool(error));
                     });
}

// The answer's rows come from this thread's database connection, which is
// why its pieces are made here and nowhere else.
template <class Stream>
void Connection<Stream>::nextPiece() {
    bool last = false;
    try {
        last = more_(piece_);
    } catch (const std::exception& error) {
        // The status has already gone out, so no error answer can follow. Closing without the last
        // chunk is what shows a chunked client that the answer is incomplete.
        context_.write(
            LogEntry(peer_).add("event", "answer cut off").add("detail", error.what()).at(service::Priority::Error));
        more_ = nullptr;
        piece_ = std::string();
        return finish(true);
    }
    // The head or the frame of the piece before is sent; what is left here would go out again.
    out_.clear();
    writePiece(last);
}

template <class Stream>
void Connection<Stream>::writeWhole(Answer answer) {
    status_ = answer.status;
    user_ = std::move(answer.user);
    errorNumber_ = std::move(answer.errorNumber);
    detail_ = std::move(answer.detail);
    // Built from keepAlive_, so a caller that means to close must clear it first, as refuse()
    // does.
    out_ = responseHead(status_, version_, keepAlive_, answer.body.size(), answer);
    out_ += answer.body;
    lowest().expires_after(context_.config.front.writeTime);
    net::async_write(
        stream_, net::buffer(out_),
        [self = this->shared_from_this()](beast::error_code error, std::size_t) { self->finish(bool(error)); });
}

template <class Stream>
void Connection<Stream>::refuse(const Refusal& refusal) {
    deadline_.cancel();
    // Part of the refused request may be unread, and its bytes would be taken for the next head.
    keepAlive_ = false;
    reader_.drop();
    writeWhole(Answer{refusal.status, wire::encodeError(refusal.message), {}, {}});
}

template <class Stream>
void Connection<Stream>::finish(bool cutOff) {
    // For a request this covers reading, handling and writing, cut to whole milliseconds: 1.9 ms
    // is logged as 1.
    const auto ms = std::chrono::duration_cast<milliseconds>(Clock::now() - started_).count();
    context_.write(requestEntry({peer_, user_, method_, target_, status_, ms, cutOff, errorNumber_, detail_}));
    if (cutOff || !keepAlive_ || context_.stopping) return close();
    out_.clear();
    waitForRequest();
}

template <class Stream>
void Connection<Stream>::evicted() {
    context_.write(LogEntry(peer_)
                       .add("event", "connection dropped: its request head was too slow to arrive")
                       .at(service::Priority::Notice));
    deadline_.cancel();
    beast::error_code ignored;
    // Closed without an answer or draining, as its place is already taken. Pending operations end
    // with an error, and their handlers may still call close(), which ignores the errors of a
    // closed socket.
    lowest().socket().close(ignored);
}

// Sends the end of the stream, then reads and drops what the client still
// sends for a bounded time, so that an answer sent before the request was
// read whole arrives instead of a reset.
template <class Stream>
void Connection<Stream>::close() {
    auto& socket = lowest().socket();
    beast::error_code ignored;
    socket.shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    // Set once for the whole drain and not per read, so a client that keeps trickling bytes cannot
    // prolong it.
    lowest().expires_after(kDrainTime);
    drain(0);
}

template <class Stream>
void Connection<Stream>::drain(std::size_t dropped) {
    if (dropped > kDrainBytes || context_.stopping) {
        beast::error_code ignored;
        lowest().socket().close(ignored);
        return;
    }
    // Emptied before each read, so the buffer stays far below its limit however much is dropped.
    buffer_.clear();
    // Reads below TLS: the bytes are thrown away, so they need no decryption.
    lowest().async_read_some(buffer_.prepare(4096),
                             [self = this->shared_from_this(), dropped](beast::error_code error, std::size_t read) {
                                 // Also the usual end, when the client closes its side or the
                                 // drain time is over.
                                 if (error) {
                                     beast::error_code ignored;
                                     self->lowest().socket().close(ignored);
                                     return;
                                 }
                                 self->drain(dropped + read);
                             });
}

// The members are defined in this file, so other files can link only against the stream types
// named here; a further one needs its own line.
template class Connection<PlainStream>;
template class Connection<TlsStream>;

}  // namespace server::front
