#include "front/http_front.h"

#include "front/connection.h"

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

constexpr int kBacklog = 1024;

int workerCount(const FrontLimits& limits) {
    if (limits.workers > 0) return limits.workers;
    return int(std::clamp(std::thread::hardware_concurrency(), 2u, 16u));
}

}  // namespace

struct HttpFront::Impl {
    Impl(const Config& c, Application& application)
        : config(c),
          peers(c.front.maxConnections, c.front.maxConnectionsPerAddress, c.front.slowHead),
          workers(std::make_unique<WorkerPool>(workerCount(c.front))),
          context{config, application, *workers} {
        if (!config.tlsCertificate.isEmpty()) {
            tls.emplace(net::ssl::context::tls_server);
            boost::system::error_code error;
            tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                                 net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                                 net::ssl::context::no_tlsv1_1,
                             error);
            tls->use_certificate_chain_file(config.tlsCertificate.toStdString(), error);
            if (!error) tls->use_private_key_file(config.tlsKey.toStdString(), net::ssl::context::pem, error);
            if (error) throw std::runtime_error("the TLS certificate or key cannot be loaded");
        }
    }

    // Workers post to the network threads and use the context, so they end
    // first; the connections then end with `io`, before what they refer to.
    ~Impl() {
        context.stopping = true;
        io.stop();
        workers.reset();
    }

    void accept();
    void admit(tcp::socket socket);

    const Config& config;
    PeerCounts peers;
    std::optional<net::ssl::context> tls;
    std::unique_ptr<WorkerPool> workers;
    FrontContext context;
    net::io_context io;
    tcp::acceptor acceptor{net::make_strand(io)};
    std::atomic<bool> running{false};
};

void HttpFront::Impl::accept() {
    acceptor.async_accept(net::make_strand(io), [this](boost::system::error_code error, tcp::socket socket) {
        if (error == net::error::operation_aborted || !acceptor.is_open()) return;
        if (!error) admit(std::move(socket));
        accept();
    });
}

void HttpFront::Impl::admit(tcp::socket socket) {
    boost::system::error_code error;
    const tcp::endpoint remote = socket.remote_endpoint(error);
    if (error) return;
    socket.set_option(tcp::no_delay(true), error);
    std::string address = remote.address().to_string();
    PeerCounts::SlotPtr slot = peers.admit(address);
    boost::beast::tcp_stream stream(std::move(socket));
    if (tls)
        std::make_shared<Connection<TlsStream>>(context, TlsStream(std::move(stream), *tls), std::move(address),
                                                std::move(slot))
            ->start();
    else
        std::make_shared<Connection<PlainStream>>(context, std::move(stream), std::move(address), std::move(slot))
            ->start();
}

HttpFront::HttpFront(const Config& config, Application& application)
    : impl_(std::make_unique<Impl>(config, application)) {}

HttpFront::~HttpFront() { stop(); }

int HttpFront::bind() {
    const std::string address = impl_->config.address.toStdString();
    boost::system::error_code error;
    const net::ip::address ip = net::ip::make_address(address, error);
    tcp::acceptor& acceptor = impl_->acceptor;
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(impl_->config.port));
    if (!error) acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(kBacklog, error);
    if (error)
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(impl_->config.port) + ": " +
                                 error.message());
    return acceptor.local_endpoint().port();
}

void HttpFront::run() {
    impl_->accept();
    std::vector<std::thread> more;
    for (int i = 1; i < impl_->config.front.networkThreads; ++i) more.emplace_back([this] { impl_->io.run(); });
    impl_->running = true;
    impl_->io.run();
    for (std::thread& thread : more) thread.join();
    impl_->running = false;
}

void HttpFront::stop() {
    impl_->context.stopping = true;
    impl_->io.stop();
}

bool HttpFront::isRunning() const { return impl_->running; }

void HttpFront::log(const LogEntry& entry) { impl_->context.write(entry); }

void HttpFront::post(std::function<void()> job) { impl_->workers->post(std::move(job)); }

void HttpFront::setLog(LogSink log) {
    std::lock_guard lock(impl_->context.logMutex);
    impl_->context.log = std::move(log);
}

}  // namespace server::front
