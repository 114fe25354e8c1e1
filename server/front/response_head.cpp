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

std::string chunk(std::string_view data) {
    if (data.empty()) return {};
    char size[20];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    std::string framed = size;
    framed.reserve(framed.size() + data.size() + 2);
    framed += data;
    framed += "\r\n";
    return framed;
}

}  // namespace server::front
