// The bytes of an HTTP/1.x answer head and of the chunked framing.
#pragma once

#include "front/exchange.h"

#include <optional>
#include <string>
#include <string_view>

namespace server::front {

// With a length: a whole answer; without: chunked (HTTP/1.1), or for
// HTTP/1.0 the body up to the connection's end.
std::string responseHead(int status, unsigned version, bool keepAlive, std::optional<std::size_t> contentLength,
                         const Answer& answer);
// One chunk; empty data writes nothing, so that it cannot end the answer.
std::string chunk(std::string_view data);
inline constexpr std::string_view kLastChunk = "0\r\n\r\n";

}  // namespace server::front
