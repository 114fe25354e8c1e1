// Reading one request: the parser held to the front's limits, and the answer
// that a refused head or a failed read earns. A connection runs it on its
// socket; whatever holds request bytes can run it the same way.
#pragma once

#include "config.h"
#include "front/exchange.h"

#include <boost/beast/http.hpp>

#include <optional>
#include <string>

namespace server::front {

struct Refusal {
    int status = 400;
    std::string message;
};

class RequestReader {
public:
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

    RequestReader(const FrontLimits& limits, std::size_t maxBodyBytes);

    // A fresh parser for the next request, held to the head limit and the
    // configured body limit until the head names its target.
    Parser& start();
    Parser& parser() { return *parser_; }
    // The head is read: a refusal, or nothing and the target's body limit set.
    std::optional<Refusal> checkHead(const Application& application);
    // The client waits for an interim answer before it sends the body.
    bool wantsContinue() const;
    // What a failed read is answered with; nothing when the client went away
    // or broke off, and the connection just closes.
    std::optional<Refusal> refusalFor(boost::beast::error_code error, bool timedOut) const;
    // The complete request; the parser is gone after.
    Request take(std::string peer);
    void drop() { parser_.reset(); }
    std::size_t bodyLimit() const { return bodyLimit_; }

private:
    const FrontLimits& limits_;
    const std::size_t maxBodyBytes_;
    std::optional<Parser> parser_;
    std::size_t bodyLimit_ = 0;
};

}  // namespace server::front
