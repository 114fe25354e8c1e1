// What the tablet's offline queue does for a connection: it keeps the writes
// that cannot reach the server, answers reads from the last answer it had,
// and holds numbers the server reserved for this tablet. The connection asks
// it; client/offline/ implements it.
#pragma once

#include "remote/write_key.h"

#include <optional>
#include <string>
#include <string_view>

namespace remote {

struct UnsentWrite {
    std::string_view path;
    std::string_view body;
    const WriteKey& key;
};

class OfflineSide {
public:
    virtual ~OfflineSide() = default;

    // True when writes of this user wait already: a new one is kept behind
    // them without trying, so that they reach the server in the order pressed.
    virtual bool keepsAtOnce() = 0;
    // A write that could not reach the server; true once it is on disk.
    virtual bool keep(const UnsentWrite& write) = 0;
    // A call reached the server (whatever it answered).
    virtual void reached() = 0;
    // The answer to a read, for `lastAnswer` when the server is away.
    virtual void answered(std::string_view path, std::string_view body, std::string_view answer) = 0;
    // The last answer kept for the same read, when it is recent enough.
    virtual std::optional<std::string> lastAnswer(std::string_view path, std::string_view body) = 0;

    // For a read of the highest number of a series the server reserves blocks
    // of for this tablet: the answer that makes the reader's next number one
    // drawn from them, online or not; none when no block holds one (the server
    // is asked).
    virtual std::optional<std::string> drawnNumber(std::string_view path, std::string_view body) = 0;
};

}  // namespace remote
