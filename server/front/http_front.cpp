/*
 * Accepts TCP connections on one event loop and deals them in turn to a fixed set of worker loops,
 * each run by a single thread, where a connection is made and stays until it ends. bind() comes
 * first, then run(), which blocks until stop() is called from elsewhere; the loops are not
 * restarted after that. The workers share the context, the connection counts and the TLS settings,
 * which therefore outlive the loops.
 */
#include "front/http_front.h"

#include "front/connection.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace server::front {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// Connections the system may hold ready before they are accepted; it may apply a lower limit of
// its own.
constexpr int kBacklog = 1024;

// The loop the calling thread runs, when it is a worker.
thread_local net::io_context* tCurrentLoop = nullptr;

// Without a configured number the processor count decides, kept within 2 to 16: 8 gives 8, 64
// gives 16, and 0, which the library returns when it cannot tell, gives 2.
int workerCount(const FrontLimits& limits) {
    if (limits.workers > 0) return limits.workers;
    return int(std::clamp(std::thread::hardware_concurrency(), 2u, 16u));
}

}  // namespace

// The order of the members matters: they are destroyed from the last to the first, so the loops,
// whose pending handlers own the connections, go before the context, TLS settings and counts that
// those refer to. The configuration and the application are held by reference and must outlive the
// front.
struct HttpFront::Impl {
    Impl(const Config& c, Application& application)
        : config(c),
          peers(c.front.maxConnections, c.front.maxConnectionsPerAddress, c.front.slowHead),
          context{config, application} {
        // Without a certificate tls stays empty, and admit() then makes plain connections.
        if (!config.tlsCertificate.isEmpty()) {
            tls.emplace(net::ssl::context::tls_server);
            boost::system::error_code error;
            // Rules out every protocol before TLS 1.2.
            tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                                 net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                                 net::ssl::context::no_tlsv1_1,
                             error);
            tls->use_certificate_chain_file(config.tlsCertificate.toStdString(), error);
            if (!error) tls->use_private_key_file(config.tlsKey.toStdString(), net::ssl::context::pem, error);
            if (error) throw std::runtime_error("the TLS certificate or key cannot be loaded");
        }
        for (int i = workerCount(c.front); i > 0; --i) loops.push_back(std::make_unique<Loop>());
    }

    // The connections end with their loops, before what they refer to.
    ~Impl() { stopLoops(); }

    void accept();
    void admit(tcp::socket socket);
    void stopLoops() {
        // Set before the loops stop, so that a handler still running closes its connection instead
        // of waiting for another request. Calling this again does no harm, as stop() and both
        // destructors do.
        context.stopping = true;
        acceptIo.stop();
        for (const auto& loop : loops) loop->io.stop();
    }

    // A worker: its own event loop on one thread, which reads, answers and
    // writes the connections given to it.
    struct Loop {
        // The guard keeps run() from returning while the worker has no connections; it needs io
        // and so comes after it.
        net::io_context io{1};
        net::executor_work_guard<net::io_context::executor_type> busy = net::make_work_guard(io);
    };

    const Config& config;
    PeerCounts peers;
    std::optional<net::ssl::context> tls;
    FrontContext context;
    std::vector<std::unique_ptr<Loop>> loops;
    std::size_t nextLoop = 0;  // on the accepting thread
    net::io_context acceptIo;
    // Several threads may run acceptIo; the strand lets the accept handlers run one at a time, so
    // nextLoop and the acceptor need no lock.
    tcp::acceptor acceptor{net::make_strand(acceptIo)};
    std::atomic<bool> running{false};
};

// Connections go to the loops in turn; each is counted at once, and made and
// started on its loop.
void HttpFront::Impl::accept() {
    // The loop is chosen before a client arrives, and the new socket belongs to it from the start.
    // With 4 loops the turns go 0, 1, 2, 3, 0; a failed accept uses up its turn too.
    net::io_context& loop = loops[nextLoop++ % loops.size()]->io;
    acceptor.async_accept(loop, [this](boost::system::error_code error, tcp::socket socket) {
        // Ends the chain when the front stops; after another error the next accept is still
        // started.
        if (error == net::error::operation_aborted || !acceptor.is_open()) return;
        if (!error) admit(std::move(socket));
        accept();
    });
}

void HttpFront::Impl::admit(tcp::socket socket) {
    boost::system::error_code error;
    const tcp::endpoint remote = socket.remote_endpoint(error);
    // The client has already gone; the socket closes as it leaves scope.
    if (error) return;
    // Small answers go out at once instead of waiting to be joined with later bytes.
    socket.set_option(tcp::no_delay(true), error);
    std::string address = remote.address().to_string();
    // May be empty when the limits are reached; the connection is made all the same, so that it
    // can tell the client so.
    PeerCounts::SlotPtr slot = peers.admit(address);
    // Taken before the post, whose arguments move the socket away.
    const auto executor = socket.get_executor();
    net::post(executor, [this, socket = std::move(socket), address = std::move(address),
                         slot = std::move(slot)]() mutable {
        boost::beast::tcp_stream stream(std::move(socket));
        if (tls)
            std::make_shared<Connection<TlsStream>>(context, TlsStream(std::move(stream), *tls), std::move(address),
                                                    std::move(slot))
                ->start();
        else
            std::make_shared<Connection<PlainStream>>(context, std::move(stream), std::move(address), std::move(slot))
                ->start();
    });
}

HttpFront::HttpFront(const Config& config, Application& application)
    : impl_(std::make_unique<Impl>(config, application)) {}

// stop() only asks the loops to end. run() must have returned before the front is destroyed, since
// its threads still use impl_.
HttpFront::~HttpFront() { stop(); }

// Each step runs only if those before it succeeded, so the message names the first failure. The
// address must be numeric, as no host name is looked up. With port 0 the system picks a free port,
// and the result tells which.
int HttpFront::bind() {
    const std::string address = impl_->config.address.toStdString();
    boost::system::error_code error;
    const net::ip::address ip = net::ip::make_address(address, error);
    tcp::acceptor& acceptor = impl_->acceptor;
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(impl_->config.port));
    if (!error) acceptor.open(endpoint.protocol(), error);
    // Must come before bind(), so that a restart is not held up by old connections still winding
    // down.
    if (!error) acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(kBacklog, error);
    if (error)
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(impl_->config.port) + ": " +
                                 error.message());
    return acceptor.local_endpoint().port();
}

void HttpFront::run() {
    // Gives acceptIo its first work; without it, its run() would return at once.
    impl_->accept();
    std::vector<std::thread> threads;
    for (const auto& loop : impl_->loops)
        threads.emplace_back([&io = loop->io] {
            tCurrentLoop = &io;
            io.run();
        });
    // Counts from 1 because the calling thread also serves acceptIo below: 3 network threads mean
    // two more here.
    for (int i = 1; i < impl_->config.front.networkThreads; ++i)
        threads.emplace_back([this] { impl_->acceptIo.run(); });
    impl_->running = true;
    impl_->acceptIo.run();
    // The workers end only through stop(), and isRunning() stays true until the last has.
    for (std::thread& thread : threads) thread.join();
    impl_->running = false;
}

void HttpFront::stop() { impl_->stopLoops(); }

bool HttpFront::isRunning() const { return impl_->running; }

void HttpFront::log(const LogEntry& entry) { impl_->context.write(entry); }

std::function<void(std::function<void()>)> HttpFront::resumeHere() const {
    // The loop is looked up now and not when the returned function runs, so this must be called on
    // the worker itself. That function keeps a bare pointer to the loop and must not be used once
    // the front is destroyed.
    if (net::io_context* loop = tCurrentLoop)
        return [loop](std::function<void()> job) { net::post(*loop, std::move(job)); };
    return [](std::function<void()> job) { job(); };
}

void HttpFront::setLog(LogSink log) {
    // The same mutex as in FrontContext::write(), so once this returns no thread is still inside
    // the former sink.
    std::lock_guard lock(impl_->context.logMutex);
    impl_->context.log = std::move(log);
}

}  // namespace server::front
