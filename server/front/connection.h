// One client connection: reads a request within its time and size limits,
// answers it on the thread of its own event loop, the one that read it,
// writes the answer, and waits for the next one while holding no thread.
#pragma once

#include "config.h"
#include "front/body_budget.h"
#include "front/exchange.h"
#include "front/peer_counts.h"
#include "front/request_log.h"
#include "front/request_reader.h"

#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace server::front {

using PlainStream = boost::beast::tcp_stream;
using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

// What every connection of one front shares.
struct FrontContext {
    const Config& config;
    Application& application;
    BodyBudget bodies{config.front.bodyBudgetBytes};
    std::atomic<bool> stopping{false};
    std::mutex logMutex;
    LogSink log;

    void write(const LogEntry& entry);
};

template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    Connection(FrontContext& context, Stream stream, std::string peer, PeerCounts::SlotPtr slot);

    // Without a slot the connection is told the server is full and closed.
    void start();

private:
    using Clock = std::chrono::steady_clock;

    void waitForRequest();
    void readHead();
    void onHead(boost::beast::error_code error);
    void askSession();
    void afterHead(std::optional<Refusal> refusal);
    void readBody();
    void onRequest();
    void work(Request request);
    // The application's answer, from whichever thread has it.
    void deliver(Answer answer);
    // On the connection's own thread.
    void answer(Answer answer);
    // A streamed answer goes out a piece at a time, each made once the one
    // before is written, so a client that reads slowly holds one piece and
    // no thread.
    void stream(Answer answer);
    // out_, then piece_ in its chunk's frame.
    void writePiece(bool last);
    void nextPiece();
    void writeWhole(Answer answer);
    void refuse(const Refusal& refusal);
    void failedRead(boost::beast::error_code error);
    void finish(bool cutOff);
    // Its place went to a newcomer while it still owed its head.
    void evicted();
    void close();
    void drain(std::size_t dropped);
    boost::beast::tcp_stream& lowest() { return boost::beast::get_lowest_layer(stream_); }

    FrontContext& context_;
    Stream stream_;
    const std::string peer_;
    const PeerCounts::SlotPtr slot_;
    boost::beast::flat_buffer buffer_;
    RequestReader reader_;
    boost::asio::steady_timer deadline_;  // of the request being read
    bool timedOut_ = false;
    std::string out_;
    std::string method_ = "-";
    std::string target_ = "-";
    unsigned version_ = 11;
    bool keepAlive_ = false;
    int status_ = 0;
    std::string user_, errorNumber_, detail_;  // of the answer, for the log
    Clock::time_point started_;

    NextPiece more_;  // of the answer being streamed
    std::string piece_, pieceEnd_;
    bool chunked_ = true;
};

}  // namespace server::front
