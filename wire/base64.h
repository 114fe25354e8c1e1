// Base64 (RFC 4648, standard alphabet, padded) for blob values on the wire.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wire {

void appendBase64(std::string& out, std::string_view bytes);
// Appends the decoded bytes; false (out unchanged) when the text is not
// canonical padded Base64.
bool appendDecodedBase64(std::string& out, std::string_view text);
// The same into `out`, which has room for text.size() / 4 * 3 bytes; the
// count of bytes written, none when the text is not canonical.
std::optional<std::size_t> decodeBase64(std::string_view text, char* out);

}  // namespace wire
