// Reading one request: the parser held to the front's limits, the body's
// charge on the body budget, and the answer that a refused head or a failed
// read earns. A connection runs it on its socket; whatever holds request
// bytes can run it the same way.
#pragma once

#include "config.h"
#include "front/body_budget.h"
#include "front/exchange.h"

#include <boost/beast/http.hpp>

#include <functional>
#include <memory>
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

    RequestReader(const FrontLimits& limits, BodyBudget& budget);

    // A fresh parser for the next request, held to the head limit; its body
    // limit is set once the head is read.
    Parser& start();
    Parser& parser() { return *parser_; }

    // The head is read: a refusal; or the session must be asked about first
    // (settle() then); or nothing, and the body may be read.
    struct HeadCheck {
        std::optional<Refusal> refusal;
        bool askSession = false;
    };
    HeadCheck checkHead(const Application& application);
    // The session's answer: whether the head's token is of an authenticated session.
    std::optional<Refusal> settle(bool authenticated);
    // The request without its body, for the application's look at the head.
    Request head(std::string peer) const;
    // The client waits for an interim answer before it sends the body.
    bool wantsContinue() const;
    // What a failed read is answered with; nothing when the client went away
    // or broke off, and the connection just closes.
    std::optional<Refusal> refusalFor(boost::beast::error_code error, bool timedOut) const;
    // The complete request with its charge; the parser is gone after.
    Request take(std::string peer);
    void drop();
    std::size_t bodyLimit() const { return bodyLimit_; }

private:
    std::optional<Refusal> limitTo(std::size_t limit);

    const FrontLimits& limits_;
    BodyBudget& budget_;
    std::optional<Parser> parser_;
    BodyLimits bodyLimits_{};
    std::size_t bodyLimit_ = 0;
    std::shared_ptr<BodyBudget::Charge> charge_;
    // The parser keeps a reference to it.
    std::function<void(std::uint64_t, boost::beast::string_view, boost::beast::error_code&)> onChunk_;
    bool overBudget_ = false;
};

}  // namespace server::front
