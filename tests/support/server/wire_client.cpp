/*
 * Sends the server's protocol requests over HTTP and returns the replies as Answer values.
 * openSession() comes first: it trades the transport credentials for a token, which later requests
 * carry as a bearer token. method() and provider() build a path, encode the parameters and go
 * through post(), which adds the headers. A request without a reply yields status 0, while
 * openSession() and authenticate() throw.
 */
#include "wire_client.h"

#include "running_server.h"

#include <stdexcept>

namespace server_test {

Answer WireClient::post(const std::string& path, const std::string& body) {
    httplib::Headers headers;
    // An empty member sends no header at all, so a test can also post without a token or a write
    // key.
    if (!token_.empty()) headers.emplace("Authorization", "Bearer " + token_);
    if (!writeKey_.empty()) headers.emplace("Idempotency-Key", writeKey_);
    if (!pressedAge_.empty()) headers.emplace("Pressed-Age", pressedAge_);
    const auto result = http_.Post(path, headers, body, "application/json");
    if (!result) return {};
    return {result->status, std::move(result->body), result->get_header_value("Idempotent-Replayed") == "true"};
}

void WireClient::openSession() {
    http_.set_basic_auth(kTransportUser, kTransportPassword);
    const auto result = http_.Post("/datasnap/session");
    // Basic credentials are for opening the session only; from here on post() builds the
    // Authorization header from the token.
    http_.set_basic_auth("", "");
    if (!result || result->status != 200) throw std::runtime_error("session open failed");
    token_ = wire::decodeSession(result->body);
}

Answer WireClient::method(const std::string& name, const std::vector<wire::Param>& params) {
    return post("/datasnap/rest/TServerMethods1/" + name, wire::encodeParams(params));
}

// Throws only when the call itself fails. A refusal that comes with status 200 is returned as
// text, for the caller to compare.
std::string WireClient::authenticate(const std::string& database, const std::string& user,
                                     const std::string& password) {
    const Answer answer =
        method("ULMIRA_AuthenticationTest", strings({database.c_str(), user.c_str(), password.c_str(), "127.0.0.1"}));
    if (answer.status != 200) throw std::runtime_error("authentication call failed: " + answer.error());
    return wire::decodeResult(answer.body);
}

Answer WireClient::provider(const std::string& name, const std::string& action,
                            const std::vector<wire::Param>& params) {
    return post("/datasnap/provider/" + name + "/" + action, wire::encodeParams(params));
}

Answer WireClient::endSession() {
    // token_ is kept afterwards, so a test can go on to use the token of an ended session.
    const auto result = http_.Delete("/datasnap/session", {{"Authorization", "Bearer " + token_}});
    if (!result) return {};
    return {result->status, std::move(result->body)};
}

std::vector<wire::Param> strings(std::initializer_list<const char*> values) {
    std::vector<wire::Param> params;
    // The empty name makes a parameter positional: it is encoded without a "name" key, and the
    // order of the values counts.
    for (const char* value : values) params.push_back({"", wire::Value::string(value)});
    return params;
}

}  // namespace server_test
