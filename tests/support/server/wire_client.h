// A small protocol client over cpp-httplib for the server's tests.
#pragma once

#include "wire/json.h"
#include "wire/value.h"

#include <httplib.h>

#include <string>
#include <vector>

namespace server_test {

struct Answer {
    int status = 0;  // 0: no answer at all
    std::string body;
    bool replayed = false;  // a kept answer to an earlier request with the write key
    std::string error() const { return wire::decodeError(body); }
};

class WireClient {
public:
    explicit WireClient(int port) : http_("127.0.0.1", port) {
        http_.set_keep_alive(true);
        http_.set_tcp_nodelay(true);
    }

    Answer post(const std::string& path, const std::string& body);
    // Opens a session with the test's transport credentials; throws on failure.
    void openSession();
    Answer method(const std::string& name, const std::vector<wire::Param>& params);
    std::string authenticate(const std::string& database, const std::string& user, const std::string& password);
    Answer provider(const std::string& name, const std::string& action, const std::vector<wire::Param>& params);
    // DELETE /datasnap/session with the token.
    Answer endSession();
    // Its connections come from this loopback address (any of 127.0.0.0/8).
    void from(const std::string& address) { http_.set_interface(address); }

    httplib::Client& http() { return http_; }
    const std::string& token() const { return token_; }
    void setToken(std::string token) { token_ = std::move(token); }
    // Sent as Idempotency-Key with every later request; empty: none.
    void setWriteKey(std::string key) { writeKey_ = std::move(key); }
    // Sent as Pressed-Age (as a tablet sends a kept write) with every later request; empty: none.
    void setPressedAge(std::string milliseconds) { pressedAge_ = std::move(milliseconds); }

private:
    httplib::Client http_;
    std::string token_;
    std::string writeKey_;
    std::string pressedAge_;
};

// Positional string arguments.
std::vector<wire::Param> strings(std::initializer_list<const char*> values);

}  // namespace server_test
