// What the tablet's offline queue does for a connection: it keeps the writes
// that cannot reach the server, answers reads from the last answer it had,
// and holds numbers the server reserved for this tablet. The connection asks
// it; client/offline/ implements it.
#pragma once

#include "remote/write_key.h"

#include <cstdint>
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

    // The next number of the user's range [first, last] that the server
    // reserved for this tablet, for the series whose highest number
    // `highestProvider` reads; none when no reserved block holds one.
    virtual std::optional<std::int32_t> reservedNumber(std::string_view highestProvider, std::int32_t first,
                                                       std::int32_t last) = 0;
};

}  // namespace remote
