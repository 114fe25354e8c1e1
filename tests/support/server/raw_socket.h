// A loopback TCP client that sends exactly the bytes a test gives, for
// requests no HTTP library would send: conflicting lengths, endless heads,
// bodies trickled in or cut short.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace server_test {

class RawSocket {
public:
    // `from`: the local address to connect from (another of 127.0.0.0/8).
    explicit RawSocket(int port, const char* from = nullptr);
    ~RawSocket();
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    // False when the server has closed or reset the connection.
    bool send(const std::string& bytes);
    // Waits up to `wait` for something to read (or the end of the stream).
    bool readable(std::chrono::milliseconds wait);
    // Reads one answer: its head and a body of Content-Length bytes, or up to
    // the end of the stream. Empty when nothing arrives within `wait`.
    std::string readAnswer(std::chrono::milliseconds wait = std::chrono::seconds(10));
    // Reads one byte; false at the end of the stream or when none came within `wait`.
    bool readByte(std::chrono::milliseconds wait = std::chrono::seconds(10));
    // True once the server has closed the connection (within `wait`).
    bool closedByPeer(std::chrono::milliseconds wait = std::chrono::seconds(10));
    // Closes with a reset, as a client that vanishes does.
    void reset();

private:
    int socket_ = -1;
    std::string pending_;
};

// The status of an HTTP answer ("HTTP/1.1 413 ..."), 0 when there is none.
int statusOf(const std::string& answer);
// The body after the head.
std::string bodyOf(const std::string& answer);

}  // namespace server_test
