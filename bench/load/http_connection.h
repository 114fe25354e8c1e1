// One kept-alive HTTP/1.1 connection to a loopback server, blocking, as a
// tablet holds it: POST with a body, the answer read whole (Content-Length
// or chunked).
#pragma once

#include <string>

namespace load {

struct Reply {
    int status = 0;
    std::string body;
};

// True for 127.0.0.0/8 and ::1; the load tool sends nothing anywhere else.
bool isLoopback(const std::string& address);

class HttpConnection {
public:
    // Throws std::invalid_argument for an address that is not loopback.
    HttpConnection(std::string address, int port);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Throws std::runtime_error when no answer arrives. A kept-alive
    // connection the server closed while idle is opened again once, as the
    // client does.
    Reply post(const std::string& path, const std::string& authorization, const std::string& body);
    // How often a connection was opened (the first time included).
    int connects() const { return connects_; }

private:
    void connect();
    void close();
    Reply exchange(const std::string& request);
    void fill();
    std::string line();
    std::string take(std::size_t bytes);

    std::string address_;
    int port_;
    int socket_ = -1;
    int connects_ = 0;
    bool peerCloses_ = false;
    std::string buffer_;
};

}  // namespace load
