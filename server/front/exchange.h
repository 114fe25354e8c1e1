// What the HTTP front hands to the application and what it gets back: one
// complete request in, one answer out, with no HTTP library types.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace server::front {

struct Request {
    std::string method;
    std::string target;         // as received, query included
    std::string authorization;  // the Authorization header, or empty
    std::string writeKey;       // the Idempotency-Key header, or empty
    std::string pressedAge;     // the Pressed-Age header, or empty
    std::string body;
    std::string peer;  // the client's address
};

// Produces the next piece of a streamed answer into `piece`; true when it was
// the last. Runs on the worker that made the answer; throws when the answer
// cannot be completed, and the connection is then cut.
using NextPiece = std::function<bool(std::string& piece)>;

struct Answer {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    NextPiece more;  // set: `body` is the first piece of a chunked answer
};

class Application {
public:
    virtual ~Application() = default;
    // How long to hold a request before it is handled (slowing down guessing);
    // called on the network thread, so it must be quick.
    virtual std::chrono::milliseconds delayBefore(const Request& request) = 0;
    // Called on a worker thread.
    virtual Answer handle(const Request& request) = 0;
    // Body limit for a request to this path before authentication applies.
    virtual std::size_t bodyLimit(const std::string& target) const = 0;
};

// One line per request; empty function: no log.
using LogLine = std::function<void(const std::string& line)>;

}  // namespace server::front
