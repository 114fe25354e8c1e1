/*
 * Sends POST requests over one blocking TCP socket to a loopback address and reads each answer
 * whole. post() opens a socket when no usable one is left and passes the request to exchange(),
 * which parses the answer through line() and take(). Those two draw on buffer_, which fill() tops
 * up from the socket. The socket, the buffer and the peer's wish to close are kept in the object
 * without a lock, so one thread at a time may use it.
 */
#include "http_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <strings.h>

namespace load {
namespace {

// Thrown by sendAll() and fill(). exchange() turns it into ClosedBeforeAnswer until the first
// bytes of the answer are in; after that it reaches the caller as it is, and nothing is sent
// again.
struct PeerClosed : std::runtime_error {
    PeerClosed() : std::runtime_error("the server closed the connection") {}
};

// Closed before a byte of the answer: the request was not taken, so it may be
// sent again on a new connection.
struct ClosedBeforeAnswer : std::runtime_error {
    ClosedBeforeAnswer() : std::runtime_error("the server closed the connection before answering") {}
};

// Reads errno, so it has to be called before anything else can overwrite it.
std::runtime_error failure(const std::string& what) { return std::runtime_error(what + ": " + std::strerror(errno)); }

void sendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take part of the bytes: if 65536 of 100000 go out, the next round starts at
        // offset 65536 with 34464 left. Without MSG_NOSIGNAL, writing to a closed connection would
        // raise SIGPIPE and end the process.
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) throw PeerClosed();
        if (n <= 0) throw failure("send");
        sent += std::size_t(n);
    }
}

// The value of a head field (name without regard to case), empty when absent.
std::string field(const std::string& head, const char* name) {
    const std::size_t length = std::strlen(name);
    for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
        const std::size_t start = at + 2;
        // The name must follow a line break and be followed by a colon, so a longer field name
        // that merely begins with it does not match.
        if (strncasecmp(head.c_str() + start, name, length) == 0 && head.size() > start + length &&
            head[start + length] == ':') {
            // exchange() ends each head line with CRLF, so both searches find something:
            // "Content-Length: 12" gives "12", and a field without a value gives an empty string.
            const std::size_t value = head.find_first_not_of(' ', start + length + 1);
            return head.substr(value, head.find("\r\n", value) - value);
        }
    }
    return {};
}

}  // namespace

bool isLoopback(const std::string& address) {
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

HttpConnection::HttpConnection(std::string address, int port) : address_(std::move(address)), port_(port) {
    // Checks address_, since the parameter has been moved from. No socket is opened until the
    // first post().
    if (!isLoopback(address_))
        throw std::invalid_argument("refusing " + address_ + ": the load tool only reaches loopback addresses");
}

HttpConnection::~HttpConnection() { close(); }

void HttpConnection::connect() {
    sockaddr_storage storage{};
    socklen_t size = 0;
    // The constructor let through valid numeric addresses alone, so a colon is enough to tell IPv6
    // from IPv4.
    const bool v6 = address_.find(':') != std::string::npos;
    if (v6) {
        auto* to = reinterpret_cast<sockaddr_in6*>(&storage);
        to->sin6_family = AF_INET6;
        to->sin6_port = htons(std::uint16_t(port_));
        inet_pton(AF_INET6, address_.c_str(), &to->sin6_addr);
        size = sizeof *to;
    } else {
        auto* to = reinterpret_cast<sockaddr_in*>(&storage);
        to->sin_family = AF_INET;
        to->sin_port = htons(std::uint16_t(port_));
        inet_pton(AF_INET, address_.c_str(), &to->sin_addr);
        size = sizeof *to;
    }
    socket_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) throw failure("socket");
    const int one = 1;
    // Without this the kernel may hold back a small last segment until earlier data is
    // acknowledged, which would show up in the measured latencies.
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The limit holds for a single send or recv, not for a whole answer.
    timeval wait{30, 0};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&storage), size) != 0) {
        // The error is built before close(), which could change errno.
        const std::runtime_error error = failure("connect");
        close();
        throw error;
    }
    ++connects_;
    buffer_.clear();
    peerCloses_ = false;
}

void HttpConnection::close() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

Reply HttpConnection::post(const std::string& path, const std::string& authorization, const std::string& body) {
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: " + address_ + "\r\nContent-Type: application/json\r\n";
    if (!authorization.empty()) request += "Authorization: " + authorization + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    request += body;
    // Decides about the retry: a kept socket may have been closed by the server while idle, so one
    // new attempt is made; on a fresh connection the same error is passed on.
    const bool reused = socket_ >= 0 && !peerCloses_;
    if (!reused) {
        close();
        connect();
    }
    try {
        return exchange(request);
    } catch (const ClosedBeforeAnswer&) {
        close();
        if (!reused) throw;
    }
    connect();
    return exchange(request);
}

Reply HttpConnection::exchange(const std::string& request) {
    buffer_.clear();
    try {
        sendAll(socket_, request);
        // Waits for the first bytes inside the try block, since their arrival marks the point
        // after which the request is not repeated.
        fill();
    } catch (const PeerClosed&) {
        throw ClosedBeforeAnswer();
    }
    std::string head;
    Reply reply;
    do {  // an interim answer is passed over
        head.clear();
        for (std::string next = line(); !next.empty(); next = line()) head += next + "\r\n";
        // "HTTP/1.1 200" is 12 characters long, with the status at offsets 9 to 11.
        if (head.size() < 12 || head.compare(0, 5, "HTTP/") != 0) throw std::runtime_error("not an HTTP answer");
        reply.status = std::stoi(head.substr(9, 3));
    } while (reply.status == 100);
    head.insert(0, "\r\n");
    if (const std::string length = field(head, "content-length"); !length.empty()) {
        reply.body = take(std::stoul(length));
    } else if (strcasecmp(field(head, "transfer-encoding").c_str(), "chunked") == 0) {
        for (;;) {
            // The size is hexadecimal: "1a" means 26 bytes. Parsing stops at the first other
            // character, so an extension after a semicolon is ignored.
            const std::size_t size = std::stoul(line(), nullptr, 16);
            reply.body += take(size);
            // Takes the line break after the chunk's data; after the chunk of size 0 it takes the
            // empty line that ends the body.
            line();
            if (size == 0) break;
        }
    } else {
        throw std::runtime_error("an answer without its length");
    }
    // Remembered for the next post(), which then connects anew instead of writing to a socket the
    // server is about to close.
    peerCloses_ = strcasecmp(field(head, "connection").c_str(), "close") == 0;
    return reply;
}

// Returns with at least one more byte in buffer_ or throws, so the loops in line() and take() make
// progress.
void HttpConnection::fill() {
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) throw std::runtime_error("no answer within 30 s");
        if (n == 0 || (n < 0 && errno == ECONNRESET)) throw PeerClosed();
        if (n < 0) throw failure("recv");
        buffer_.append(chunk, std::size_t(n));
        return;
    }
}

std::string HttpConnection::line() {
    std::size_t end;
    while ((end = buffer_.find("\r\n")) == std::string::npos) fill();
    // What follows the line break stays in buffer_ for the next line() or take().
    std::string text = buffer_.substr(0, end);
    buffer_.erase(0, end + 2);
    return text;
}

std::string HttpConnection::take(std::size_t bytes) {
    while (buffer_.size() < bytes) fill();
    std::string data = buffer_.substr(0, bytes);
    buffer_.erase(0, bytes);
    return data;
}

}  // namespace load
