/*
 * A blocking client socket that sends bytes exactly as given and splits what comes back into HTTP
 * answers. One recv can bring more than one answer, so readAnswer() keeps the surplus in pending_,
 * and the next read takes from there before it asks the socket. Waits are limited by poll, and the
 * loops count down to one deadline, so a peer that trickles bytes cannot stretch them.
 */
#include "raw_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace server_test {

RawSocket::RawSocket(int port, const char* from) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (from && socket_ >= 0) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            throw std::runtime_error(std::string("raw socket from ") + from + ": " + std::strerror(errno));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (socket_ < 0 || ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error(std::string("raw socket: ") + std::strerror(errno));
}

RawSocket::~RawSocket() {
    if (socket_ >= 0) ::close(socket_);
}

bool RawSocket::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // The kernel may take just part of the bytes, so the loop goes on from there. MSG_NOSIGNAL
        // turns a closed peer into an error return, not a signal that ends the process.
        const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

bool RawSocket::readable(std::chrono::milliseconds wait) {
    if (!pending_.empty()) return true;
    pollfd entry{socket_, POLLIN, 0};
    // True also when the peer has closed, as the end of the stream is readable.
    return ::poll(&entry, 1, int(wait.count())) > 0;
}

std::string RawSocket::readAnswer(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::string data;
    data.swap(pending_);
    std::size_t wanted = std::string::npos;
    char buffer[65536];
    for (;;) {
        const std::size_t headEnd = data.find("\r\n\r\n");
        // Without a Content-Length, a final answer's end is unknown, so reading goes on until the
        // peer closes or time runs out.
        if (wanted == std::string::npos && headEnd != std::string::npos) {
            if (statusOf(data) / 100 == 1)  // an interim answer has no body
                wanted = headEnd + 4;
            const std::size_t field = data.find("Content-Length: ");
            if (field != std::string::npos && field < headEnd)
                wanted = headEnd + 4 + std::stoul(data.substr(field + 16));
        }
        if (wanted != std::string::npos && data.size() >= wanted) {
            // If 150 bytes are here and the answer takes 100, the last 50 wait for the next call.
            pending_ = data.substr(wanted);
            data.resize(wanted);
            return data;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{socket_, POLLIN, 0};
        // On a timeout the caller gets what has arrived, which may be half an answer or nothing.
        if (left.count() <= 0 || ::poll(&entry, 1, int(left.count())) <= 0) return data;
        const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
        if (got <= 0) return data;
        data.append(buffer, std::size_t(got));
    }
}

bool RawSocket::readByte(std::chrono::milliseconds wait) {
    if (!pending_.empty()) {
        pending_.erase(0, 1);
        return true;
    }
    pollfd entry{socket_, POLLIN, 0};
    char byte = 0;
    return ::poll(&entry, 1, int(wait.count())) > 0 && ::recv(socket_, &byte, 1, 0) == 1;
}

bool RawSocket::closedByPeer(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    char buffer[65536];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{socket_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&entry, 1, int(left.count())) <= 0) return false;
        // Zero is an orderly close and a negative result a reset; both count. Data that comes
        // before is read and dropped.
        if (::recv(socket_, buffer, sizeof buffer, 0) <= 0) return true;
    }
}

void RawSocket::reset() {
    // Lingering for zero seconds makes close send a reset in place of the normal ending.
    linger hard{1, 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(socket_);
    // Keeps the destructor from closing a descriptor number that may by then belong to something
    // else.
    socket_ = -1;
}

int statusOf(const std::string& answer) {
    // The code starts at index 9, after "HTTP/1.1 ", and has three digits, hence at least 12
    // characters; anything else gives 0.
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
    return std::atoi(answer.c_str() + 9);
}

std::string bodyOf(const std::string& answer) {
    const std::size_t headEnd = answer.find("\r\n\r\n");
    return headEnd == std::string::npos ? std::string() : answer.substr(headEnd + 4);
}

}  // namespace server_test
