/*
 * Holds one HTTP request at a time to its size limits while it is parsed, and turns a refused head
 * or a failed read into the status to answer with. start() comes first, then checkHead() once the
 * head is parsed, then settle() if that asked for the session, and take() or drop() at the end. A
 * declared length is charged to the budget whole before the body is read, a chunked body as each
 * chunk's header arrives.
 */
#include "front/request_reader.h"

namespace server::front {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;

std::string tooLarge(std::size_t limit) {
    return "The request body is larger than the limit of " + std::to_string(limit) + " bytes.";
}

const std::string kConflictingLength = "The request gives its body length more than once or in conflicting ways.";
const Refusal kBusy{503, "The server is busy with other requests; try again in a moment."};

// Compares categories, not codes: bad_target stands for any error of the HTTP parser, while socket
// errors have other categories.
bool isProtocolError(const beast::error_code& error) {
    return error.category() == http::make_error_code(http::error::bad_target).category();
}

// Looks at the scheme alone; whether the token belongs to an authenticated session is what
// settle() is told later.
bool carriesToken(const http::request_header<>& head) {
    return head[http::field::authorization].starts_with("Bearer ");
}

}  // namespace

RequestReader::RequestReader(const FrontLimits& limits, BodyBudget& budget) : limits_(limits), budget_(budget) {
    // A chunked body is charged chunk by chunk, before each is read.
    onChunk_ = [this](std::uint64_t size, beast::string_view, beast::error_code& error) {
        // The parser stops with the error set here, the same one as for a body over its limit; the
        // flag lets refusalFor() answer 503 and not 413.
        if (!charge_->grow(std::size_t(size))) {
            overBudget_ = true;
            error = http::error::body_limit;
        }
    };
}

RequestReader::Parser& RequestReader::start() {
    parser_.emplace();
    parser_->header_limit(std::uint32_t(limits_.maxHeadBytes));
    // The head decides the body's limit; until it has, no declared length
    // is refused for its size alone.
    bodyLimit_ = 0;
    parser_->body_limit(boost::none);
    charge_ = budget_.charge();
    overBudget_ = false;
    parser_->on_chunk_header(onChunk_);
    return *parser_;
}

RequestReader::HeadCheck RequestReader::checkHead(const Application& application) {
    const auto& request = parser_->get();
    // Counts the fields, so two equal lengths are refused as well as two that differ.
    if (request.count(http::field::content_length) > 1) return {Refusal{400, kConflictingLength}};
    if (request.count(http::field::transfer_encoding) > 0 && !parser_->chunked())
        return {Refusal{400, "The request's transfer encoding must be chunked."}};
    bodyLimits_ = application.bodyLimits(head({}));
    const auto length = parser_->content_length();
    // The session is asked about only if its answer can change the limit. With limits of 1000 and
    // 5000, a declared 800 goes straight to the lower one, while 3000 with a token waits for
    // settle().
    const bool mayNeedMore = parser_->chunked() || (length && *length > bodyLimits_.unauthenticated);
    if (mayNeedMore && bodyLimits_.authenticated > bodyLimits_.unauthenticated && carriesToken(request))
        return {std::nullopt, true};
    return {limitTo(bodyLimits_.unauthenticated)};
}

std::optional<Refusal> RequestReader::settle(bool authenticated) {
    return limitTo(authenticated ? bodyLimits_.authenticated : bodyLimits_.unauthenticated);
}

std::optional<Refusal> RequestReader::limitTo(std::size_t limit) {
    bodyLimit_ = limit;
    // A declared length is compared here because the head was parsed without a limit; the parser's
    // own limit, set below, then holds for a chunked body, whose size nobody knows yet.
    if (const auto length = parser_->content_length()) {
        if (*length > bodyLimit_) return Refusal{413, tooLarge(bodyLimit_)};
        if (!charge_->grow(std::size_t(*length))) return kBusy;
    }
    parser_->body_limit(bodyLimit_);
    return std::nullopt;
}

Request RequestReader::head(std::string peer) const {
    const auto& message = parser_->get();
    Request head;
    head.method = std::string(message.method_string());
    head.target = std::string(message.target());
    head.authorization = std::string(message[http::field::authorization]);
    head.peer = std::move(peer);
    return head;
}

bool RequestReader::wantsContinue() const {
    // A request that is already complete, such as one without a body, needs no interim answer
    // whatever its Expect field says.
    return !parser_->is_done() && beast::iequals(parser_->get()[http::field::expect], "100-continue");
}

std::optional<Refusal> RequestReader::refusalFor(beast::error_code error, bool timedOut) const {
    if (overBudget_) return kBusy;
    if (error == http::error::body_limit) return Refusal{413, tooLarge(bodyLimit_)};
    if (error == http::error::header_limit)
        return Refusal{
            431, "The request head is larger than the limit of " + std::to_string(limits_.maxHeadBytes) + " bytes."};
    if (error == http::error::bad_content_length || error == http::error::multiple_content_length ||
        error == http::error::bad_transfer_encoding)
        return Refusal{400, kConflictingLength};
    // Has to come before the next test, which takes errors from outside the parser for a client
    // that went away and would leave a timeout unanswered.
    if (timedOut)
        return Refusal{408, "The request did not arrive within the time limit of " +
                                std::to_string(limits_.requestTime.count()) + " s."};
    if (error == http::error::end_of_stream || error == http::error::partial_message || !isProtocolError(error))
        return std::nullopt;
    return Refusal{400, "The request is not valid HTTP."};
}

// The charge leaves the reader together with the request, so that a later start() or drop() does
// not let it go.
Request RequestReader::take(std::string peer) {
    auto& message = parser_->get();
    Request request{std::string(message.method_string()),
                    std::string(message.target()),
                    std::string(message[http::field::authorization]),
                    std::string(message["Idempotency-Key"]),
                    std::string(message["Pressed-Age"]),
                    std::move(message.body()),
                    std::move(peer),
                    std::move(charge_)};
    parser_.reset();
    return request;
}

void RequestReader::drop() {
    parser_.reset();
    charge_.reset();
}

}  // namespace server::front
