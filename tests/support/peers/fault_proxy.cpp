/*
 * Relays bytes between clients and a target server, each connection on its own thread, and spoils
 * answers when a fault is armed. The acceptor thread takes a client, starts relay for it and
 * clears away finished links. relay forwards the client's bytes at once, cuts them into requests
 * and asks takeFault about each one, so the server has the request before its answer is dropped.
 * The mutex guards the armed faults, the request log and the list of links, while atomic flags
 * tell the threads to stop.
 */
#include "fault_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error return instead of a SIGPIPE that would end the test process.
bool sendAll(int socket, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// The length of the first complete request in `data` (head and
// Content-Length body), 0 while it is incomplete.
std::size_t completeRequest(const std::string& data) {
    const std::size_t headEnd = data.find("\r\n\r\n");
    if (headEnd == std::string::npos) return 0;
    std::string head = data.substr(0, headEnd);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::size_t length = 0;
    // 17 is the length of the searched text, line break included; stoul skips the space before the
    // number. Without the field the body counts as empty.
    if (const std::size_t field = head.find("\r\ncontent-length:"); field != std::string::npos)
        length = std::stoul(head.substr(field + 17));
    // A head of 50 bytes with a body of 10 gives 50 + 4 + 10 = 64, the 4 being the blank line's
    // bytes.
    const std::size_t total = headEnd + 4 + length;
    return data.size() >= total ? total : 0;
}

std::string requestLine(const std::string& request) {
    const std::string line = request.substr(0, request.find("\r\n"));
    return line.substr(0, line.rfind(' '));  // without the HTTP version
}

}  // namespace

// Listening starts before the thread does, so port() is valid as soon as the constructor returns.
FaultProxy::FaultProxy(int targetPort) : targetPort_(targetPort) {
    if (!listen()) throw std::runtime_error(std::string("fault proxy: ") + std::strerror(errno));
    accepting_ = true;
    acceptor_ = std::thread([this] { acceptLoop(); });
}

// The acceptor is joined before the links are closed, so no new link can appear after the list has
// been emptied.
FaultProxy::~FaultProxy() {
    stopping_ = true;
    stopAccepting();
    closeLinks(true);
}

// The listener is closed only once no thread polls it: a socket closed under
// a poll goes on listening until the poll returns.
void FaultProxy::stopAccepting() {
    accepting_ = false;
    if (acceptor_.joinable()) acceptor_.join();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
}

bool FaultProxy::listen() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) return false;
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // port_ is 0 the first time, which lets the system choose; later calls bind the same port
    // again, so clients keep their address.
    sockaddr_in address = loopback(port_);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return false;
    }
    port_ = ntohs(address.sin_port);
    listener_ = listener;
    return true;
}

void FaultProxy::failNext(Fault fault, const std::string& pathPart, int times) {
    std::lock_guard lock(mutex_);
    armed_.push_back({fault, pathPart, times});
}

// Logs each request, faulty or not. The fault armed earliest among those that match wins, and one
// armed with times 2 is used twice before it is erased.
bool FaultProxy::takeFault(const std::string& line, Fault* fault) {
    std::lock_guard lock(mutex_);
    requests_.push_back(line);
    for (auto it = armed_.begin(); it != armed_.end(); ++it) {
        if (it->pathPart.empty() || line.find(it->pathPart) != std::string::npos) {
            *fault = it->fault;
            if (--it->times <= 0) armed_.erase(it);
            return true;
        }
    }
    return false;
}

void FaultProxy::setRefusing(bool refusing) {
    if (refusing) {
        stopAccepting();
        closeLinks(true);
        return;
    }
    // A second acceptor must not be started over a joinable thread, since assigning to one ends
    // the process.
    if (accepting_) return;
    if (!listen()) throw std::runtime_error(std::string("fault proxy: cannot listen again: ") + std::strerror(errno));
    accepting_ = true;
    acceptor_ = std::thread([this] { acceptLoop(); });
}

void FaultProxy::dropConnections() { closeLinks(true); }

std::vector<std::string> FaultProxy::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void FaultProxy::acceptLoop() {
    while (accepting_) {
        const int listener = listener_;
        pollfd entry{listener, POLLIN, 0};
        // The 20 ms timeout lets the loop notice that accepting_ was cleared, which stopAccepting
        // waits for.
        if (::poll(&entry, 1, 20) <= 0) continue;
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        ++accepted_;
        auto link = std::make_unique<Link>();
        link->client = client;
        Link* raw = link.get();
        // Held until the link is in the list; closeLinks(false) below relies on this lock and
        // takes none itself.
        std::lock_guard lock(mutex_);
        link->thread = std::thread([this, raw] { relay(*raw); });
        links_.push_back(std::move(link));
        closeLinks(false);  // joins the finished ones
    }
}

// Closing both sockets ends the link's relay, which then returns.
void FaultProxy::closeLinks(bool all) {
    // Links are moved out so that, when all are closed, the joins happen without the mutex. A
    // relay may be waiting for it in takeFault, and joining it under the lock would deadlock.
    std::vector<std::unique_ptr<Link>> ending;
    {
        std::unique_lock lock(mutex_, std::defer_lock);
        if (all) lock.lock();  // from acceptLoop the lock is held already
        for (auto it = links_.begin(); it != links_.end();) {
            if (all || (*it)->done) {
                ::shutdown((*it)->client, SHUT_RDWR);
                if ((*it)->upstream >= 0) ::shutdown((*it)->upstream, SHUT_RDWR);
                ending.push_back(std::move(*it));
                it = links_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& link : ending) {
        // The sockets are closed only after the join, so the relay never works on a descriptor
        // number that has been given out again.
        link->thread.join();
        ::close(link->client);
        if (link->upstream >= 0) ::close(link->upstream);
    }
}

void FaultProxy::relay(Link& link) {
    const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in target = loopback(targetPort_);
    if (upstream < 0 || ::connect(upstream, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        // This socket was not yet stored in the link, so it is closed here. The client's is only
        // shut down, and closeLinks closes it later.
        if (upstream >= 0) ::close(upstream);
        ::shutdown(link.client, SHUT_RDWR);
        link.done = true;
        return;
    }
    link.upstream = upstream;
    std::string pending;  // the client's bytes since the last complete request
    // Once set, this stays set for the rest of the connection.
    bool armed = false;
    Fault fault = Fault::CutAnswer;
    char buffer[64 * 1024];
    while (!stopping_) {
        pollfd entries[2] = {{link.client, POLLIN, 0}, {upstream, POLLIN, 0}};
        if (::poll(entries, 2, 20) <= 0) continue;
        if (entries[0].revents) {
            const ssize_t got = ::recv(link.client, buffer, sizeof buffer, 0);
            if (got <= 0 || !sendAll(upstream, buffer, std::size_t(got))) break;
            pending.append(buffer, std::size_t(got));
            // One read can hold several requests or a part of one; the remainder waits in pending
            // for the next bytes.
            while (const std::size_t length = completeRequest(pending)) {
                Fault next;
                if (takeFault(requestLine(pending), &next)) {
                    armed = true;
                    fault = next;
                }
                pending.erase(0, length);
            }
        }
        if (entries[1].revents) {
            const ssize_t got = ::recv(upstream, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            if (!armed) {
                if (!sendAll(link.client, buffer, std::size_t(got))) break;
                continue;
            }
            // Reading on and discarding keeps the connection open while the client waits.
            if (fault == Fault::Stall) continue;
            // A first piece of 1000 bytes sends 500; a single byte is still sent whole, since half
            // of it would be nothing.
            if (fault == Fault::CutMidAnswer) sendAll(link.client, buffer, std::max<std::size_t>(1, got / 2));
            break;
        }
    }
    ::shutdown(link.client, SHUT_RDWR);
    ::shutdown(upstream, SHUT_RDWR);
    // Set last, after the final use of the mutex, so the acceptor can join this thread while
    // holding it.
    link.done = true;
}
