/*
 * Answers server method calls by name: a login made in two steps, and an access-log entry written
 * through a provider. beginAuthentication finds the database and the hash to check, and returns
 * either a finished answer or a PendingLogin; the password check itself lies with the caller, who
 * hands its outcome to finishAuthentication. The SessionLogin in a passed answer is what call
 * expects as its login later, and logAccess reaches the database through it. Malformed calls throw
 * RequestError, while a refused login is an ordinary answer with a result text.
 */
#include "server_methods.h"

#include "ascii_case.h"
#include "auth/accounts.h"
#include "binding.h"
#include "password.h"
#include "standard_providers.h"

#include <array>
#include <stdexcept>

namespace server {
namespace {

// Methods of the server class that this server does not offer.
constexpr std::array kUnsupported{
    "ULMIRA_AuthenticationServer", "ULMIRA_RetrieveMenu",  "ULMIRA_AttendanceTeam",       "ULMIRA_ActiveTeamList",
    "ULMIRA_ActivityChart",        "ULMIRA_MainMenuStats", "SQLConnection1BeforeConnect",
};

// Checks positional arguments against the expected types (string stands for
// string and widestring).
void expectArguments(const std::string& method, const std::vector<wire::Param>& params,
                     std::initializer_list<wire::Type> types) {
    // Checked first, so the loop below can index params by the position of each type.
    if (params.size() != types.size())
        throw RequestError(400, method + " takes " + std::to_string(types.size()) + " arguments, not " +
                                    std::to_string(params.size()) + ".");
    std::size_t i = 0;
    for (const wire::Type type : types) {
        const wire::Value& value = params[i].value;
        // A WideString passes where String is expected, but no other type is converted. Nulls are
        // refused at each position, so a method may read its values without testing for them.
        const bool text = type == wire::Type::String && value.type() == wire::Type::WideString;
        if (value.isNull() || (value.type() != type && !text))
            throw RequestError(400, method + ": argument " + std::to_string(i + 1) + " must be a " +
                                        std::string(wire::typeName(type)) + ".");
        ++i;
    }
}

QString qtext(const wire::Param& param) { return QString::fromStdString(param.value.text()); }

}  // namespace

ServerMethods::ServerMethods(Databases& databases, const ProviderRegistry& providers)
    : databases_(databases), providers_(providers), absentUserHash_(hashPassword(randomToken())) {}

MethodAnswer ServerMethods::call(const std::string& method, const std::vector<wire::Param>& params,
                                 const std::optional<SessionLogin>& login, const QDateTime& now) {
    if (method == kAuthenticationTest) throw std::logic_error("the authentication test takes two steps");
    // Tested before the name is looked at: without a login even an unknown or unsupported method
    // answers 403, not 404 or 501.
    if (!login) throw RequestError(403, "Call ULMIRA_AuthenticationTest on this session first.");
    if (method == "ULMIRA_LogAccess") return logAccess(params, *login, now);
    for (const char* name : kUnsupported)
        if (method == name)
            throw RequestError(501, "The server method " + method + " is not supported by this server.");
    throw RequestError(404, "There is no server method " + method + ".");
}

// Must agree with call: a new method that changes the database has to be named here too.
bool ServerMethods::writes(const std::string& method) { return method == "ULMIRA_LogAccess"; }

std::variant<MethodAnswer, PendingLogin> ServerMethods::beginAuthentication(const std::vector<wire::Param>& params) {
    using wire::Type;
    // In order: database code, user name, password. The fourth argument must be a string but is
    // not read.
    expectArguments(kAuthenticationTest, params, {Type::String, Type::String, Type::String, Type::String});
    const DatabaseConfig* database = databases_.find(qtext(params[0]));
    if (!database) return MethodAnswer{"DB Failed.", std::nullopt, {}};
    QString error;
    db::Connection* db = databases_.open(*database, &error);
    if (!db) return MethodAnswer{"IP Failed.", std::nullopt, {}};

    PendingLogin pending;
    // The code comes from the configuration entry, not from the argument. The user name is
    // upper-cased before the lookup, so "anna" and "ANNA" give the same login.
    pending.login = SessionLogin{database->code, asciiUpper(qtext(params[1])), {}};
    pending.password = params[2].value.text();
    const std::optional<std::string> stored = storedHash(*db, pending.login.username);
    // A disabled account's marked hash would fail at once; the stand-in check
    // makes its refusal take as long as any other.
    pending.known = stored && !stored->empty() && stored->front() != kDisabledMark;
    pending.hash = pending.known ? *stored : absentUserHash_;
    // Tagged from the very hash the password is checked against, so a passed login is tied to that
    // hash.
    pending.login.credential = credentialTag(pending.hash);
    return pending;
}

MethodAnswer ServerMethods::finishAuthentication(const PendingLogin& pending, bool verified) {
    if (!pending.known || !verified) return {"Auth Failed.", std::nullopt, pending.login.username};
    return {"Passed.", pending.login, {}};
}

MethodAnswer ServerMethods::logAccess(const std::vector<wire::Param>& params, const SessionLogin& login,
                                      const QDateTime& now) {
    using wire::Type;
    expectArguments("ULMIRA_LogAccess", params,
                    {Type::String, Type::Integer, Type::String, Type::String, Type::Integer});
    static const char* const kNames[] = {"USERNAME", "MODULE", "ACTION", "VERSION", "PROCESSTIME"};
    std::vector<wire::Param> named;
    // The provider takes its parameters by name. expectArguments has fixed the count at five, so
    // kNames is never indexed past its end.
    for (std::size_t i = 0; i < params.size(); ++i) named.push_back({kNames[i], params[i].value});
    const Provider& log = providers_.at(kLogProvider);
    const std::vector<wire::Value> values = matchParams(log, std::move(named));
    // The session's login picks the database; the USERNAME argument has no say in it.
    db::Connection& db = sessionDatabase(databases_, login);
    enforceBinds(db, log, values, login);
    executeProvider(db, log, values, now);
    return {"Logged.", std::nullopt, {}};
}

db::Connection& sessionDatabase(Databases& databases, const SessionLogin& login) {
    const DatabaseConfig* database = databases.find(login.database);
    // This text stands when the code is not found, as open is then not called.
    QString error = QStringLiteral("it is no longer configured");
    db::Connection* db = database ? databases.open(*database, &error) : nullptr;
    if (!db)
        throw std::runtime_error("The database " + login.database.toStdString() +
                                 " cannot be reached: " + error.toStdString());
    return *db;
}

}  // namespace server
