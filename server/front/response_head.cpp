/*
 * Writes an answer's status line and header fields, and the framing around each piece of a
 * streamed body, so that the client can tell where the body ends.
 */
#include "front/response_head.h"

#include <boost/beast/http/status.hpp>

#include <cstdio>

namespace server::front {

std::string responseHead(int status, unsigned version, bool keepAlive, std::optional<std::size_t> contentLength,
                         const Answer& answer) {
    namespace http = boost::beast::http;
    std::string head = version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    head += std::to_string(status);
    head += ' ';
    head += std::string_view(http::obsolete_reason(http::int_to_status(unsigned(status))));
    head += "\r\n";
    // "No Content" has no body to describe.
    const bool bodiless = status == 204;
    bool typed = false;
    for (const auto& [name, value] : answer.headers) {
        head += name + ": " + value + "\r\n";
        // The name is compared with its case, so an answer with a type of its own must spell it
        // exactly like this, or the JSON default is added as well.
        typed = typed || name == "Content-Type";
    }
    if (!typed && !bodiless) head += "Content-Type: application/json; charset=utf-8\r\n";
    if (contentLength && !bodiless)
        head += "Content-Length: " + std::to_string(*contentLength) + "\r\n";
    else if (!contentLength && version != 10)
        head += "Transfer-Encoding: chunked\r\n";
    if (!keepAlive)
        head += "Connection: close\r\n";
    else if (version == 10)
        head += "Connection: keep-alive\r\n";
    head += "\r\n";
    return head;
}

void frameChunk(std::string& head, std::string& tail, std::size_t size) {
    if (size == 0) return;
    char digits[20];
    // The size goes out in hex: 300 bytes give 12c and a line end. snprintf fills the buffer
    // before append() reads it, and its result is the length.
    head.append(digits, std::size_t(std::snprintf(digits, sizeof digits, "%zx\r\n", size)));
    tail = "\r\n";
}

}  // namespace server::front
