/*
 * Plays one tablet's calls against the server over two connections. login() opens a session and
 * authenticates it on the login connection, then hands its token to the menu connection, where the
 * other public calls run; they need a login() first. The menu it reads also gives the employee
 * number from which readNextRecordNumber takes its range. Failures surface as exceptions: call()
 * checks the status, and authenticate and logAccess check the result text as well.
 */
#include "tablet.h"

#include "wire/base64.h"
#include "wire/json.h"

#include <simdjson.h>

#include <chrono>

namespace load {
namespace {

const std::string kMethods = "/datasnap/rest/TServerMethods1/";

// A parameter with an empty name; the server can tell such parameters apart only by their order in
// the list.
wire::Param positional(std::string text) { return {{}, wire::Value::string(std::move(text))}; }

wire::Param positional(std::int64_t number) { return {{}, wire::Value::integer(number)}; }

// Holds just the status and the server's error text, so equal failures give equal strings and can
// be counted together.
std::string failureKind(const Reply& reply) {
    return "status " + std::to_string(reply.status) + ": " + wire::decodeError(reply.body);
}

// The EMPLOYEE cell of the menu's first row (the menu's last column); 0 for
// a user without a menu.
std::int64_t employeeOf(const std::string& body) {
    // The parser owns the parsed document, so it has to outlive `rows` and the cells. A body that
    // is no JSON or has no "rows" array throws simdjson's own error, not CallFailed.
    simdjson::dom::parser parser;
    const simdjson::dom::array rows = parser.parse(body)["rows"].get_array();
    for (simdjson::dom::array row : rows) {
        // Each integer cell overwrites the one before, so the last one in the row stays: a row of
        // "A", 3, 17 gives 17. The return inside the loop ends it after the first row.
        std::int64_t employee = 0;
        for (simdjson::dom::element cell : row)
            if (cell.is_int64()) employee = cell.get_int64();
        return employee;
    }
    return 0;
}

}  // namespace

Tablet::Tablet(const std::string& address, int port, Credentials credentials)
    : credentials_(std::move(credentials)), loginConnection_(address, port), menuConnection_(address, port) {}

// Returns only replies with status 200. Such a reply can still carry a refusal in its body, which
// is left to the caller to check.
Reply Tablet::call(HttpConnection& connection, const std::string& token, const std::string& path,
                   const std::string& body) {
    Reply reply = connection.post(path, "Bearer " + token, body);
    if (reply.status != 200) throw CallFailed(failureKind(reply));
    return reply;
}

// Does not use call(), as there is no token yet: this request carries the transport user and
// password as HTTP Basic and gets the token back.
std::string Tablet::openSession(HttpConnection& connection) {
    const std::string basic = credentials_.transportUser + ":" + credentials_.transportPassword;
    std::string authorization = "Basic ";
    // Appends to the string, so the scheme and its space stay in front of the encoded text.
    wire::appendBase64(authorization, basic);
    const Reply reply = connection.post("/datasnap/session", authorization, "");
    if (reply.status != 200) throw CallFailed("session open, " + failureKind(reply));
    return wire::decodeSession(reply.body);
}

void Tablet::authenticate(HttpConnection& connection, const std::string& token, const char* address) {
    const Reply reply = call(connection, token, kMethods + "ULMIRA_AuthenticationTest",
                             wire::encodeParams({positional(credentials_.database), positional(credentials_.user),
                                                 positional(credentials_.password), positional(address)}));
    // A refused login also comes with status 200, so any text other than "Passed." counts as
    // failed.
    if (const std::string result = wire::decodeResult(reply.body); result != "Passed.")
        throw CallFailed("authentication test: " + result);
}

// The names follow the order of LoginStage, and `stage` must lie from 0 to kLoginStages - 1, as it
// is not checked. A new stage needs its name here, or its entry is a null pointer.
const char* Tablet::stageName(int stage) {
    static const char* const names[kLoginStages] = {"session", "authentication", "access log", "menu"};
    return names[stage];
}

void Tablet::login() {
    using Clock = std::chrono::steady_clock;
    auto mark = Clock::now();
    // Stores the time since the last mark and moves the mark to the same instant, so the stages
    // join without gaps: ends at 12 ms and 40 ms give 12 for the session and 28 for the
    // authentication.
    const auto timed = [&](LoginStage stage) {
        const auto now = Clock::now();
        stagesMs_[stage] = std::chrono::duration<double, std::milli>(now - mark).count();
        mark = now;
    };
    const std::string token = openSession(loginConnection_);
    timed(SessionOpen);
    authenticate(loginConnection_, token, "127.0.0.1/load-tablet");
    timed(AuthenticationTest);
    call(loginConnection_, token, kMethods + "ULMIRA_LogAccess",
         wire::encodeParams({positional(credentials_.user), positional(2001), positional("Login;127.0.0.1;load-tablet"),
                             positional("UT/load"), positional(100)}));
    timed(LoginAccessLog);
    // The menu connection goes on in the session the login authenticated.
    menuToken_ = token;
    const Reply menu = call(menuConnection_, menuToken_, "/datasnap/provider/DSP_0003_GetMenu/open",
                            wire::encodeParams({{"USERNAME", wire::Value::string(credentials_.user)}}));
    timed(MenuRead);
    // Parsed after the last mark, so that the client's own work does not count as menu time.
    employee_ = employeeOf(menu.body);
}

void Tablet::readMenu() {
    call(menuConnection_, menuToken_, "/datasnap/provider/DSP_0003_GetMenu/open",
         wire::encodeParams({{"USERNAME", wire::Value::string(credentials_.user)}}));
}

void Tablet::readNextRecordNumber() {
    // Each employee has a block of 100000 numbers: 17 gives 1700000 to 1799999. Without a menu
    // employee_ is 0 and the block is 0 to 99999.
    const std::int64_t first = employee_ * 100000;
    call(menuConnection_, menuToken_, "/datasnap/provider/D0016_NewIPMID/open",
         wire::encodeParams({{"USERID1", wire::Value::integer(first)},
                             {"USERID2", wire::Value::integer(first)},
                             {"USERID3", wire::Value::integer(first + 99999)}}));
}

void Tablet::logAccess(int module, const std::string& action) {
    // The parameters are positional, so their order is part of the call. The module number widens
    // to 64 bits.
    const Reply reply = call(menuConnection_, menuToken_, kMethods + "ULMIRA_LogAccess",
                             wire::encodeParams({positional(credentials_.user), positional(module), positional(action),
                                                 positional("UT/load"), positional(5)}));
    if (const std::string result = wire::decodeResult(reply.body); result != "Logged.")
        throw CallFailed("access log: " + result);
}

}  // namespace load
