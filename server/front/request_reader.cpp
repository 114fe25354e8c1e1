#include "front/request_reader.h"

namespace server::front {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;

std::string tooLarge(std::size_t limit) {
    return "The request body is larger than the limit of " + std::to_string(limit) + " bytes.";
}

const std::string kConflictingLength = "The request gives its body length more than once or in conflicting ways.";

bool isProtocolError(const beast::error_code& error) {
    return error.category() == http::make_error_code(http::error::bad_target).category();
}

}  // namespace

RequestReader::RequestReader(const FrontLimits& limits, std::size_t maxBodyBytes)
    : limits_(limits), maxBodyBytes_(maxBodyBytes) {}

RequestReader::Parser& RequestReader::start() {
    parser_.emplace();
    parser_->header_limit(std::uint32_t(limits_.maxHeadBytes));
    bodyLimit_ = maxBodyBytes_;
    parser_->body_limit(bodyLimit_);
    return *parser_;
}

std::optional<Refusal> RequestReader::checkHead(const Application& application) {
    const auto& request = parser_->get();
    if (request.count(http::field::content_length) > 1) return Refusal{400, kConflictingLength};
    if (request.count(http::field::transfer_encoding) > 0 && !parser_->chunked())
        return Refusal{400, "The request's transfer encoding must be chunked."};
    bodyLimit_ = application.bodyLimit(std::string(request.target()));
    if (const auto length = parser_->content_length(); length && *length > bodyLimit_)
        return Refusal{413, tooLarge(bodyLimit_)};
    parser_->body_limit(bodyLimit_);
    return std::nullopt;
}

bool RequestReader::wantsContinue() const {
    return !parser_->is_done() && beast::iequals(parser_->get()[http::field::expect], "100-continue");
}

std::optional<Refusal> RequestReader::refusalFor(beast::error_code error, bool timedOut) const {
    if (error == http::error::body_limit) return Refusal{413, tooLarge(bodyLimit_)};
    if (error == http::error::header_limit)
        return Refusal{
            431, "The request head is larger than the limit of " + std::to_string(limits_.maxHeadBytes) + " bytes."};
    if (error == http::error::bad_content_length || error == http::error::multiple_content_length ||
        error == http::error::bad_transfer_encoding)
        return Refusal{400, kConflictingLength};
    if (timedOut)
        return Refusal{408, "The request did not arrive within the time limit of " +
                                std::to_string(limits_.requestTime.count()) + " s."};
    if (error == http::error::end_of_stream || error == http::error::partial_message || !isProtocolError(error))
        return std::nullopt;
    return Refusal{400, "The request is not valid HTTP."};
}

Request RequestReader::take(std::string peer) {
    auto& message = parser_->get();
    Request request{std::string(message.method_string()),
                    std::string(message.target()),
                    std::string(message[http::field::authorization]),
                    std::string(message["Idempotency-Key"]),
                    std::string(message["Pressed-Age"]),
                    std::move(message.body()),
                    std::move(peer)};
    parser_.reset();
    return request;
}

}  // namespace server::front
