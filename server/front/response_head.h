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
// The frame of a chunk of `size` bytes, sent around the bytes themselves: its
// size line appended to `head`, its end to `tail`. A chunk of no bytes
// gets no frame, so that it cannot end the answer.
void frameChunk(std::string& head, std::string& tail, std::size_t size);
inline constexpr std::string_view kLastChunk = "0\r\n\r\n";

}  // namespace server::front
