// One libcurl easy handle and the requests it sends. The handle keeps its TCP
// connection alive between requests, so a connection's calls share one socket.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace remote {

// A request header list, built once and sent with many requests.
class HeaderList {
public:
    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    HeaderList(HeaderList&& other) noexcept;
    HeaderList& operator=(HeaderList&& other) noexcept;
    ~HeaderList();

    void add(const std::string& line);  // "Name: value"
    curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

// Takes an answer's body piece by piece as it arrives, with the length the
// server announced (0 for a chunked answer).
using BodySink = std::function<void(std::string_view piece, std::size_t announcedBytes)>;

struct HttpRequest {
    std::string url;
    bool post = false;
    const char* method = nullptr;  // one other than GET and POST ("DELETE")
    std::string_view body;         // sent when post
    const HeaderList* headers = nullptr;
    long connectTimeoutMs = 0;
    long totalTimeoutMs = 0;
    bool basicAuth = false;
    std::string basicUser;
    std::string basicPassword;
    bool ipv4Only = false;
    // Only https is spoken; with caCertificates (PEM text) only they are
    // trusted, else the system's trust store.
    bool httpsOnly = false;
    std::string caCertificates;
    std::size_t maxBodyBytes = 0;
    // When set, the body of a 2xx answer goes here instead of into
    // HttpAnswer::body. What it throws ends the transfer and leaves perform().
    BodySink bodySink;
    // libcurl sends a request again on a fresh connection when a kept-alive
    // one dies before any answer arrives, though the server may have acted
    // on it. Only a request that is safe to repeat (a POST with its write
    // key) may go out twice; any other fails instead.
    bool resendable = false;
};

struct HttpAnswer {
    long status = 0;
    std::string body;
};

// The request never produced a complete answer: refused, timed out, closed
// mid-answer, oversized, or no TLS peer whose certificate verified. The text
// is libcurl's own description.
class HttpFailure : public std::runtime_error {
public:
    enum class Cause { Other, TimedOut, Untrusted };

    HttpFailure(const std::string& message, Cause cause, bool requestSent)
        : std::runtime_error(message), cause_(cause), requestSent_(requestSent) {}
    bool timedOut() const { return cause_ == Cause::TimedOut; }
    // The TLS handshake failed: a certificate that did not verify, or a peer
    // that does not speak TLS. Nothing of the request was sent.
    bool untrusted() const { return cause_ == Cause::Untrusted; }
    // False when the request cannot have reached the server (no connection).
    bool requestSent() const { return requestSent_; }

private:
    Cause cause_;
    bool requestSent_;
};

class HttpHandle {
public:
    HttpHandle();
    HttpHandle(const HttpHandle&) = delete;
    HttpHandle& operator=(const HttpHandle&) = delete;
    ~HttpHandle();

    HttpAnswer perform(const HttpRequest& request);

private:
    CURL* curl_;
};

}  // namespace remote
