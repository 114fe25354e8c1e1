/*
 * A background thread accepts one connection at a time, reads one request from it, records the
 * request and sends the scripted reply. The constructor binds and listens before it starts the
 * thread, so port() is valid and connections queue as soon as the object exists. The mutex covers
 * the recorded requests, which the test's thread may read while serving goes on. Waits are cut
 * into 50 ms slices so that the stop flag is noticed soon.
 */
#include "raw_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace {

bool readable(int socket, int timeoutMs) {
    pollfd entry{socket, POLLIN, 0};
    // A closed or failed connection also counts as readable; the recv that follows then reports
    // it.
    return ::poll(&entry, 1, timeoutMs) > 0;
}

// Reads one request: the head up to the blank line, then Content-Length bytes.
std::string readRequest(int socket, const std::atomic<bool>& stopping) {
    std::string data;
    char buffer[4096];
    std::size_t wanted = std::string::npos;
    while (!stopping && (wanted == std::string::npos || data.size() < wanted)) {
        if (!readable(socket, 50)) continue;
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        data.append(buffer, static_cast<std::size_t>(got));
        const std::size_t headEnd = data.find("\r\n\r\n");
        if (wanted == std::string::npos && headEnd != std::string::npos) {
            std::size_t length = 0;
            const std::size_t field = data.find("Content-Length: ");
            // The field name with its colon and space is 16 characters. It must lie before the
            // head's end, so the same text in a body is ignored. A head ending at 60 with length 5
            // makes 60 + 4 + 5 = 69 bytes wanted.
            if (field != std::string::npos && field < headEnd) length = std::stoul(data.substr(field + 16));
            wanted = headEnd + 4 + length;
        }
    }
    return data;
}

}  // namespace

std::string httpReply(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

RawPeer::RawPeer(std::vector<Reply> replies) : replies_(std::move(replies)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error(std::string("raw peer: ") + std::strerror(errno));
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

RawPeer::~RawPeer() {
    stopping_ = true;
    // After the join no other thread touches the held sockets, so they can be closed without a
    // lock.
    thread_.join();
    for (int socket : heldSockets_) ::close(socket);
    ::close(listener_);
}

std::vector<std::string> RawPeer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void RawPeer::serve() {
    while (!stopping_) {
        if (!readable(listener_, 50)) continue;
        const int socket = ::accept(listener_, nullptr, nullptr);
        if (socket >= 0) answer(socket);
    }
}

void RawPeer::answer(int socket) {
    const std::string request = readRequest(socket, stopping_);
    Reply reply;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        // With two replies, the third request takes index min(3, 2) - 1 = 1, the last one again.
        reply = replies_[std::min(requests_.size(), replies_.size()) - 1];
    }
    if (!reply.bytes.empty()) ::send(socket, reply.bytes.data(), reply.bytes.size(), MSG_NOSIGNAL);
    if (reply.ending == Ending::Close) {
        ::close(socket);
    } else {
        heldSockets_.push_back(socket);
    }
}
