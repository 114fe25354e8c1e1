// JSON bodies of the protocol (docs/protocol.md). Decoders throw wire::Error
// with a clear message on malformed input; they never crash or guess.
#pragma once

#include "wire/value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

inline constexpr std::size_t kMaxBodyBytes = 64u * 1024u * 1024u;
// Every body is refused past these before anything is built from it.
inline constexpr std::size_t kMaxJsonDepth = 64;
inline constexpr std::size_t kMaxParams = 1024;

// Throws Error when a body is larger than kMaxBodyBytes.
void checkBodySize(std::string_view body);

// {"params": [{"name": "...", "type": "...", "value": ...}, ...]}
// The name is omitted for positional server-method arguments. Decoding
// takes time and memory linear in the body; a text holding a NUL character
// is refused, since no engine stores it faithfully.
std::string encodeParams(const std::vector<Param>& params);
std::vector<Param> decodeParams(std::string_view body);

// {"result": "..."} of a server method.
std::string encodeResult(std::string_view result);
std::string decodeResult(std::string_view body);

// {"error": "..."} of a non-2xx answer.
std::string encodeError(std::string_view message);
// The message of an error body; the body itself as text (its first 4 KB)
// when it is not one.
std::string decodeError(std::string_view body);

// {"session": "..."} of a session open.
std::string encodeSession(std::string_view token);
std::string decodeSession(std::string_view body);

// Streams {"columns": [...], "rows": [[...], ...]} straight into a string,
// so a provider answer needs no intermediate document. Each row takes one
// cell per column, in column order (std::logic_error otherwise).
class RowsWriter {
public:
    explicit RowsWriter(std::string& out);
    void columns(const std::vector<Column>& columns);
    void beginRow();
    void null();
    void integer(std::int64_t number);
    void real(double number);              // throws Error when not finite
    void text(std::string_view utf8);      // string, widestring, date, datetime, time
    void text(std::u16string_view utf16);  // the same from UTF-16; lone surrogates become U+FFFD
    void blob(std::string_view bytes);     // written as Base64
    // Text known to need no escape (a checked date, time or date-time).
    void plainText(std::string_view ascii);
    void endRow();
    void finish();

private:
    void separate();

    std::string& out_;
    std::size_t columnCount_ = 0;
    std::size_t cells_ = 0;
    bool firstRow_ = true;
};

}  // namespace wire
