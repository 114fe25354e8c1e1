/*
 * Checks over HTTP who may do what on a running server, and when that right ends. Transport
 * credentials open a session, a passed ULMIRA_AuthenticationTest on it unlocks the other methods
 * and the providers, and deleting the session or changing the account closes it again. The client
 * carries the session token from call to call, so a test opens a session before it authenticates
 * and authenticates before it expects a 200. A request without a live session gets 401, and one on
 * a session still waiting for its login gets 403. Two tests at the end set up their own database
 * or TLS server instead of using the shared one.
 */
#include "authenticated.h"

#include "password.h"
#include "server_methods.h"
#include "sessions.h"
#include "standard_providers.h"

#include "wire/base64.h"

#include <QDir>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace server_test {
namespace {

using Sessions = SharedServer;

TEST_F(Sessions, RightTransportCredentialsOpenALongRandomSession) {
    client.openSession();
    // Copied, because the next openSession replaces the client's token.
    const std::string first = client.token();
    client.openSession();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{64}"))) << first;
    EXPECT_NE(client.token(), first);
}

// The name becomes part of the test's name. The header is a bare pointer, so the text behind it
// has to live as long as the cases do.
struct Credentials {
    const char* name;
    const char* header;  // nullptr: none
};

class WrongTransport : public Sessions, public testing::WithParamInterface<Credentials> {};

TEST_P(WrongTransport, Gets401WithAnErrorBody) {
    httplib::Headers headers;
    if (GetParam().header) headers.emplace("Authorization", GetParam().header);
    // Posted by hand rather than through openSession, so that each case decides about its own
    // Authorization header.
    const auto result = client.http().Post("/datasnap/session", headers, "", "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 401);
    EXPECT_EQ(wire::decodeError(result->body), "The transport user name or password is wrong.");
}

// The value of a Basic Authorization header: the text in base64 behind the scheme's name. The
// caller supplies the colon, which lets a case leave it out.
std::string basic(const std::string& userAndPassword) {
    std::string encoded;
    wire::appendBase64(encoded, userAndPassword);
    return "Basic " + encoded;
}

// These strings stand at namespace scope because the cases below keep only their c_str() pointers.
const std::string kWrongPassword = basic(std::string(kTransportUser) + ":wrong");
const std::string kWrongUser = basic(std::string("other:") + kTransportPassword);
const std::string kPrefixOnly = basic(std::string(kTransportUser) + ":test-transport");
const std::string kNoColon = basic(kTransportUser);

// GoogleTest allows only letters, digits and underscores in the name of a case, so the names here
// hold no blanks or dashes.
INSTANTIATE_TEST_SUITE_P(Cases, WrongTransport,
                         testing::Values(Credentials{"none", nullptr},
                                         Credentials{"wrongPassword", kWrongPassword.c_str()},
                                         Credentials{"wrongUser", kWrongUser.c_str()},
                                         Credentials{"passwordPrefix", kPrefixOnly.c_str()},
                                         Credentials{"noColon", kNoColon.c_str()},
                                         Credentials{"notBase64", "Basic %%%%"}, Credentials{"bearer", "Bearer 0123"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sessions, RequestsWithoutALiveSessionGet401) {
    EXPECT_EQ(client.method("ULMIRA_AuthenticationTest", strings({kDatabase, "super", "super-pass", ""})).status, 401);
    // This token has the right shape, 64 hex digits, so it is refused because no session has it
    // and not because of its form.
    client.setToken(std::string(64, 'a'));
    EXPECT_EQ(client.provider("DSP_0003_GetMenu", "open", {}).status, 401);
}

TEST_F(Sessions, EverythingButTheAuthenticationTestIsRefusedBeforeItPasses) {
    client.openSession();
    const std::vector<wire::Param> log{{"", wire::Value::string("SUPER")},
                                       {"", wire::Value::integer(2001)},
                                       {"", wire::Value::string("Login;")},
                                       {"", wire::Value::string("UT/1")},
                                       {"", wire::Value::integer(5)}};
    // DSP_0002_Log is sent without any of its parameters and still gets 403, so the login is asked
    // for before the arguments are looked at.
    const Answer refusals[] = {
        client.method("ULMIRA_LogAccess", log),
        client.method("ULMIRA_MainMenuStats", {}),
        client.provider("DSP_0003_GetMenu", "open", {{"USERNAME", wire::Value::string("SUPER")}}),
        client.provider("DSP_0002_Log", "execute", {}),
    };
    for (const Answer& answer : refusals) {
        EXPECT_EQ(answer.status, 403);
        EXPECT_EQ(answer.error(), "Call ULMIRA_AuthenticationTest on this session first.");
    }
    // A failed login leaves the session open: the next call gets 403 and not 401, and the same
    // session can pass on a second try.
    EXPECT_EQ(client.authenticate(kDatabase, "super", "wrong"), "Auth Failed.");
    EXPECT_EQ(client.method("ULMIRA_LogAccess", log).status, 403);
    EXPECT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    EXPECT_EQ(client.method("ULMIRA_LogAccess", log).status, 200);
}

// The result is the exact text of the answer, and it also decides whether the provider call that
// follows is let through.
struct Outcome {
    const char* name;
    const char* database;
    const char* user;
    const char* password;
    const char* result;
};

class AuthenticationTest : public Sessions, public testing::WithParamInterface<Outcome> {};

TEST_P(AuthenticationTest, AnswersTheOutcome) {
    client.openSession();
    const Outcome& c = GetParam();
    EXPECT_EQ(client.authenticate(c.database, c.user, c.password), c.result);
    // Every outcome but this one leaves the session waiting for a login, so the menu is refused
    // with 403.
    const bool passed = std::string(c.result) == "Passed.";
    EXPECT_EQ(client.provider("DSP_0003_GetMenu", "open", {{"USERNAME", wire::Value::string(c.user)}}).status,
              passed ? 200 : 403);
}

// User names and database codes match in either case, but passwords do not: Super-pass fails where
// super-pass passes. An unknown user gets the same text as a wrong password, while a database that
// is unknown or out of reach has a text of its own.
INSTANTIATE_TEST_SUITE_P(Cases, AuthenticationTest,
                         testing::Values(Outcome{"passed", kDatabase, "SUPER", "super-pass", "Passed."},
                                         Outcome{"nameAsTyped", kDatabase, "Super", "super-pass", "Passed."},
                                         Outcome{"databaseCodeCase", "demo", "super", "super-pass", "Passed."},
                                         Outcome{"wrongPassword", kDatabase, "super", "Super-pass", "Auth Failed."},
                                         Outcome{"emptyPassword", kDatabase, "super", "", "Auth Failed."},
                                         Outcome{"unknownUser", kDatabase, "nobody", "super-pass", "Auth Failed."},
                                         Outcome{"unknownDatabase", "NOPE", "super", "super-pass", "DB Failed."},
                                         Outcome{"unreachableDatabase", kUnreachableDatabase, "super", "super-pass",
                                                 "IP Failed."}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sessions, WrongArgumentsOfAMethodAreRefused) {
    client.openSession();
    EXPECT_EQ(client.method("ULMIRA_AuthenticationTest", strings({kDatabase, "super"})).status, 400);
    // Arguments are counted from 1 in the message, so the integer in the second place is reported
    // as argument 2. The count is right here, which leaves the type as the only fault.
    const Answer typed = client.method("ULMIRA_AuthenticationTest", {{"", wire::Value::string(kDatabase)},
                                                                     {"", wire::Value::integer(1)},
                                                                     {"", wire::Value::string("x")},
                                                                     {"", wire::Value::string("x")}});
    EXPECT_EQ(typed.status, 400);
    EXPECT_EQ(typed.error(), "ULMIRA_AuthenticationTest: argument 2 must be a string.");
}

TEST_F(Sessions, MethodsTheClientNeverCallsAreNotSupported) {
    client.openSession();
    ASSERT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    // A method the server knows by name but does not offer gets 501, while a name it does not know
    // gets 404, as does an unknown path.
    const Answer answer = client.method("ULMIRA_RetrieveMenu", strings({"SUPER"}));
    EXPECT_EQ(answer.status, 501);
    EXPECT_EQ(answer.error(), "The server method ULMIRA_RetrieveMenu is not supported by this server.");
    EXPECT_EQ(client.method("ULMIRA_NoSuchThing", {}).status, 404);
    const Answer route = client.post("/datasnap/elsewhere", "{}");
    EXPECT_EQ(route.status, 404);
    EXPECT_EQ(route.error(), "There is no such resource.");
}

const std::vector<wire::Param> kLogEntry{{"", wire::Value::string("SUPER")},
                                         {"", wire::Value::integer(2001)},
                                         {"", wire::Value::string("Login;")},
                                         {"", wire::Value::string("UT/1")},
                                         {"", wire::Value::integer(5)}};

TEST_F(Sessions, ADeletedSessionIsRefusedAndDeletingAgainIsNoFault) {
    client.openSession();
    ASSERT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    const Answer ended = client.endSession();
    EXPECT_EQ(ended.status, 204);
    EXPECT_EQ(ended.body, "");
    const Answer after = client.method("ULMIRA_LogAccess", kLogEntry);
    EXPECT_EQ(after.status, 401);
    EXPECT_EQ(after.error(), "The request carries no valid session; open a session first.");
    // The client still sends the ended token here; with no token at all, the delete would get the
    // 401 seen at the end of this test. Deleting is thus repeatable for a token whose session is
    // gone.
    EXPECT_EQ(client.endSession().status, 204);
    client.openSession();  // one waiting for a login ends as well
    EXPECT_EQ(client.endSession().status, 204);
    EXPECT_EQ(client.method("ULMIRA_AuthenticationTest", strings({kDatabase, "super", "super-pass", ""})).status, 401);
    client.setToken("");
    EXPECT_EQ(client.endSession().status, 401);
}

// values makes the list bound to the placeholders of sql, in their order. It is a plain function
// pointer, so the lambdas given for it cannot capture anything.
struct AccountChange {
    const char* name;
    const char* sql;  // on the user's row of app_user
    QVariantList (*values)(const std::string& hash);
};

class AccountChanges : public Sessions, public testing::WithParamInterface<AccountChange> {};

// Within the time a checked session is taken on trust.
TEST_P(AccountChanges, EndTheUsersSessionsWithinTheRecheckTime) {
    // The SQL finds this user as CHANGING. The server is shared between the cases, so the last
    // line deletes the user again before the next case adds it.
    running->addUser("changing", "old-pass");
    QSqlDatabase& db = running->db();
    client.openSession();
    ASSERT_EQ(client.authenticate(kDatabase, "changing", "old-pass"), "Passed.");
    std::vector<wire::Param> entry = kLogEntry;
    entry[0].value = wire::Value::string("CHANGING");
    // The session must be seen to work before the account changes, or the later 401 would prove
    // nothing.
    ASSERT_EQ(client.method("ULMIRA_LogAccess", entry).status, 200);

    QSqlQuery current(db);
    ASSERT_TRUE(current.exec("SELECT password_hash FROM app_user WHERE username = 'CHANGING'") && current.next());
    exec(db, GetParam().sql, GetParam().values(current.value(0).toString().toStdString()));
    // Ends the select, so that it does not stay open on this connection while the test sleeps and
    // the server works.
    current.finish();
    // There is no clock to move here, so the test really waits. The last check came before the
    // change, so a full recheck time from now is enough to outlast the trust.
    std::this_thread::sleep_for(server::Sessions::kRecheck);
    const Answer refused = client.method("ULMIRA_LogAccess", entry);
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.error(), "The session has ended: the user's password or account has changed; log in again.");
    EXPECT_EQ(client.method("ULMIRA_LogAccess", entry).status, 401) << "and it stays ended";
    // In the removed case this matches no row, which is no error in SQL.
    exec(db, "DELETE FROM app_user WHERE username = 'CHANGING'");
}

const char* const kNewHash = "UPDATE app_user SET password_hash = ? WHERE username = 'CHANGING'";

// Three ways for the account to stop matching the login: another hash, the old hash behind an
// exclamation mark, and no row at all. Only the first statement has a placeholder, so the other
// two bind an empty list.
INSTANTIATE_TEST_SUITE_P(Cases, AccountChanges,
                         testing::Values(AccountChange{"passwordChanged", kNewHash,
                                                       [](const std::string&) {
                                                           // The minimal cost keeps the hashing quick, as the
                                                           // test needs only a different hash and not a strong
                                                           // one.
                                                           return QVariantList{
                                                               QString::fromStdString(server::hashPassword(
                                                                   "new-pass", server::HashCost::Minimal))};
                                                       }},
                                         AccountChange{"disabled",
                                                       "UPDATE app_user SET password_hash = '!' || password_hash "
                                                       "WHERE username = 'CHANGING'",
                                                       [](const std::string&) { return QVariantList{}; }},
                                         AccountChange{"removed", "DELETE FROM app_user WHERE username = 'CHANGING'",
                                                       [](const std::string&) { return QVariantList{}; }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A disabled account's password is checked against the same stand-in hash as
// an unknown user's, so how long a refusal takes does not tell which names exist.
TEST(Authentication, ADisabledUserIsCheckedLikeAnUnknownOne) {
    QTemporaryDir dir;
    QSqlDatabase db;
    const server::DatabaseConfig plant = createPlantDatabase(dir.path(), "disabled-check", &db);
    addUser(db, "disabled", "pass");
    exec(db, "UPDATE app_user SET password_hash = '!' || password_hash WHERE username = 'DISABLED'");
    server::Databases databases({plant});
    const server::ProviderRegistry providers = server::standardProviders();
    server::ServerMethods methods(databases, providers);
    // beginAuthentication returns a variant, and std::get throws if it holds anything but a
    // PendingLogin, so an early refusal would fail the test here. The arguments go in the order
    // database, user, password, address.
    const auto pending = [&](const char* user) {
        const std::vector<wire::Param> params = {{"", wire::Value::string(plant.code.toStdString())},
                                                 {"", wire::Value::string(user)},
                                                 {"", wire::Value::string("pass")},
                                                 {"", wire::Value::string("127.0.0.1")}};
        return std::get<server::PendingLogin>(methods.beginAuthentication(params));
    };
    const server::PendingLogin disabled = pending("disabled"), unknown = pending("nobody");
    // The row exists, yet the login counts as not known.
    EXPECT_FALSE(disabled.known);
    EXPECT_EQ(disabled.hash, unknown.hash);
    // Even with true passed in, a login that is not known must fail.
    EXPECT_EQ(methods.finishAuthentication(disabled, true).result, "Auth Failed.");
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("disabled-check");
}

TEST(Tls, ServesHttpsWithTheConfiguredCertificate) {
    QTemporaryDir dir;
    const QString cert = dir.filePath("cert.pem");
    RunningServer server({}, servedOverTls(dir));
    httplib::SSLClient client("127.0.0.1", server.port());
    // The server's own certificate is the only authority the client is given, so the verified
    // connection succeeds only if the server presents that certificate.
    client.set_ca_cert_path(cert.toStdString().c_str());
    client.enable_server_certificate_verification(true);
    client.set_basic_auth(kTransportUser, kTransportPassword);
    const auto result = client.Post("/datasnap/session");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
    EXPECT_NO_THROW(wire::decodeSession(result->body));

    httplib::Client plain("127.0.0.1", server.port());
    // A server that waits for a TLS handshake may never answer plain HTTP, so short timeouts keep
    // the test from hanging. No answer at all counts as a refusal below.
    plain.set_connection_timeout(2);
    plain.set_read_timeout(2);
    const auto refused = plain.Post("/datasnap/session");
    EXPECT_TRUE(!refused || refused->status != 200);
}

}  // namespace
}  // namespace server_test
