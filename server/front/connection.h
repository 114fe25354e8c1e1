// One client connection: reads a request within its time and size limits,
// hands it to a worker, writes the answer, and waits for the next one while
// holding no thread.
#pragma once

#include "config.h"
#include "front/body_budget.h"
#include "front/exchange.h"
#include "front/peer_counts.h"
#include "front/request_log.h"
#include "front/request_reader.h"
#include "front/worker_pool.h"

#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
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
    WorkerPool& workers;
    BodyBudget bodies{config.front.bodyBudgetBytes};
    std::atomic<bool> stopping{false};
    std::mutex logMutex;
    LogSink log;
    std::atomic<std::size_t> bufferedBytes{0};  // of answers waiting for slow clients

    void write(const LogEntry& entry);
    // False when `bytes` more would exceed the answer buffer.
    bool takeBuffer(std::size_t bytes);
    void giveBackBuffer(std::size_t bytes) { bufferedBytes -= bytes; }
};

template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    Connection(FrontContext& context, Stream stream, std::string peer, PeerCounts::SlotPtr slot);
    ~Connection();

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
    void stream(Answer& answer);
    // Queues a piece of a streamed answer from the worker; false once a write
    // has failed. Waits only while the client is behind by more than the
    // window and the answer buffer is used up.
    bool queueFromWorker(std::string bytes);
    // The worker is done with the answer; the connection finishes once the
    // queue is written.
    void endFromWorker(bool cut);
    void writeQueued();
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

    // A streamed answer on its way: the worker queues, the network thread writes.
    std::mutex queueMutex_;
    std::condition_variable written_;
    std::deque<std::string> queue_;
    std::string writing_;          // the piece being written
    std::size_t queuedBytes_ = 0;  // queued and being written
    std::size_t charged_ = 0;      // of them, taken from the answer buffer
    bool writeActive_ = false;
    bool writeFailed_ = false;
    std::optional<bool> ended_;  // set by the worker: cut or not
};

}  // namespace server::front
