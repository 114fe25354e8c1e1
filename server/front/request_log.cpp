#include "front/request_log.h"

#include <cstdio>

namespace server::front {

std::string escapedForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '\\') {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string requestLine(std::string_view method, std::string_view target, int status, bool cutOff,
                        long long milliseconds) {
    return escapedForLog(method) + " " + escapedForLog(target) + " " + std::to_string(status) +
           (cutOff ? " cut off " : " ") + std::to_string(milliseconds) + " ms";
}

}  // namespace server::front
