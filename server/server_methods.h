// The server methods of TServerMethods1.
#pragma once

#include "databases.h"
#include "providers.h"
#include "sessions.h"

#include "wire/value.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace server {

inline constexpr const char* kAuthenticationTest = "ULMIRA_AuthenticationTest";

struct MethodAnswer {
    std::string result;
    std::optional<SessionLogin> passed;  // set by a passed authentication test
    QString failedUser;                  // set by a test that answered "Auth Failed."
};

// An authentication test whose password is yet to be checked against `hash`.
struct PendingLogin {
    SessionLogin login;  // the login it passes for
    std::string password;
    std::string hash;  // the user's, or one no password matches for an unknown user
    bool known = false;
};

class ServerMethods {
public:
    ServerMethods(Databases& databases, const ProviderRegistry& providers);

    // `login` is the session's remembered login (none before a passed test);
    // `now` the time a write stamps (invalid: the current time). Throws
    // RequestError for an unknown or unsupported method or bad arguments,
    // and for the authentication test, which takes two steps.
    MethodAnswer call(const std::string& method, const std::vector<wire::Param>& params,
                      const std::optional<SessionLogin>& login, const QDateTime& now = {});
    // True for the methods that change the database (their calls honour write keys).
    static bool writes(const std::string& method);

    // The authentication test up to its password check: an answer already,
    // or the check to make.
    std::variant<MethodAnswer, PendingLogin> beginAuthentication(const std::vector<wire::Param>& params);
    static MethodAnswer finishAuthentication(const PendingLogin& pending, bool verified);

private:
    MethodAnswer logAccess(const std::vector<wire::Param>& params, const SessionLogin& login, const QDateTime& now);

    Databases& databases_;
    const ProviderRegistry& providers_;
    const std::string absentUserHash_;  // verified against when the user is unknown
};

// The calling thread's connection to the session's database; throws
// std::runtime_error when it cannot be reached.
db::Connection& sessionDatabase(Databases& databases, const SessionLogin& login);

}  // namespace server
