// What the HTTP front hands to the application and what it gets back: one
// complete request in, one answer out, with no HTTP library types.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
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
    // What the body holds of the front's body budget; given back when the
    // request goes.
    std::shared_ptr<void> charge;
};

// Produces the next piece of a streamed answer into `piece`, which holds the
// piece before, already written (its room may be reused); true when it was
// the last. Runs on the thread handle() ran on, the one whose database
// connection the rows come from, each time the piece before is written;
// throws when the answer cannot be completed, and the connection is then cut.
using NextPiece = std::function<bool(std::string& piece)>;

struct Answer {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    NextPiece more;  // set: `body` is the first piece of a chunked answer
    // For the request's log line: the session's user, and for a failure the
    // client is not told the cause of, its number and the cause.
    std::string user;
    std::string errorNumber;
    std::string detail;
};

// Takes the answer of one request, exactly once, from any thread; a streamed
// answer only from within handle().
using Reply = std::function<void(Answer)>;

// How much body a request may carry, from its head alone.
struct BodyLimits {
    std::size_t unauthenticated;  // what any client may send
    std::size_t authenticated;    // what an authenticated session may send
};

class Application {
public:
    virtual ~Application() = default;
    // From the head alone, on the connection's worker: it must be quick.
    virtual BodyLimits bodyLimits(const Request& head) const = 0;
    // Whether the head carries the token of an authenticated session; on the
    // connection's worker, asked only when the body may be larger than an
    // unauthenticated one.
    virtual bool authenticated(const Request& head) = 0;
    // On the worker that read the request; answers through `reply`, at once
    // or later.
    virtual void handle(Request request, Reply reply) = 0;
};

}  // namespace server::front
