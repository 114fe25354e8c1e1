// The server methods of TServerMethods1.
#pragma once

#include "auth/password_checks.h"
#include "databases.h"
#include "providers.h"
#include "sessions.h"

#include "wire/value.h"

#include <optional>
#include <string>
#include <vector>

namespace server {

inline constexpr const char* kAuthenticationTest = "ULMIRA_AuthenticationTest";

struct MethodAnswer {
    std::string result;
    std::optional<SessionLogin> passed;  // set by a passed authentication test
    QString failedUser;                  // set by a test that answered "Auth Failed."
};

class ServerMethods {
public:
    ServerMethods(Databases& databases, const ProviderRegistry& providers, PasswordChecks& checks);

    // `login` is the session's remembered login (none before a passed test);
    // `now` the time a write stamps (invalid: the current time). Throws
    // RequestError for an unknown or unsupported method or bad arguments.
    MethodAnswer call(const std::string& method, const std::vector<wire::Param>& params,
                      const std::optional<SessionLogin>& login, const QDateTime& now = {});
    // True for the methods that change the database (their calls honour write keys).
    static bool writes(const std::string& method);

private:
    MethodAnswer authenticationTest(const std::vector<wire::Param>& params);
    MethodAnswer logAccess(const std::vector<wire::Param>& params, const SessionLogin& login, const QDateTime& now);

    Databases& databases_;
    const ProviderRegistry& providers_;
    PasswordChecks& checks_;
    const std::string absentUserHash_;  // verified against when the user is unknown
};

// The calling thread's connection to the session's database; throws
// std::runtime_error when it cannot be reached.
db::Connection& sessionDatabase(Databases& databases, const SessionLogin& login);

}  // namespace server
