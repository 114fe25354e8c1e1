// The calls one tablet makes, in the client's order: the login screen's
// session, authentication test and access-log entry; the menu read on the
// menu connection in that session; then the launcher's and screens' calls.
#pragma once

#include "http_connection.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace load {

struct Credentials {
    std::string transportUser, transportPassword;
    std::string database, user, password;
};

// A call the server answered with anything but success; `kind` groups them.
struct CallFailed : std::runtime_error {
    explicit CallFailed(const std::string& kind) : std::runtime_error(kind) {}
};

class Tablet {
public:
    Tablet(const std::string& address, int port, Credentials credentials);

    // The login's calls in turn, each timed.
    enum LoginStage { SessionOpen, AuthenticationTest, LoginAccessLog, MenuRead, kLoginStages };
    static const char* stageName(int stage);

    // Throws CallFailed (or std::runtime_error when no answer came).
    void login();
    // Of the last login that passed, ms per stage.
    const std::array<double, kLoginStages>& loginStagesMs() const { return stagesMs_; }
    void readMenu();
    // Reads the user's next IPM record number: a provider answer of one row.
    void readNextRecordNumber();
    void logAccess(int module, const std::string& action);

private:
    std::string openSession(HttpConnection& connection);
    void authenticate(HttpConnection& connection, const std::string& token, const char* address);
    Reply call(HttpConnection& connection, const std::string& token, const std::string& path, const std::string& body);

    Credentials credentials_;
    HttpConnection loginConnection_, menuConnection_;
    std::string menuToken_;
    std::int64_t employee_ = 0;
    std::array<double, kLoginStages> stagesMs_{};
};

}  // namespace load
