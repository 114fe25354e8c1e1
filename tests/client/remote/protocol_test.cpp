// What the client puts on the wire, seen by a recording peer.
#include "remote/connection.h"
#include "remote/providers.h"
#include "remote/remote_error.h"
#include "remote/server_methods.h"

#include "raw_peer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QByteArray>

#include <cstdlib>

namespace {

using nlohmann::json;

const std::string kSession = httpReply(200, R"({"session":"tok-1"})");
const std::string kRows = httpReply(200, R"({"columns":[{"name":"A","type":"integer"}],"rows":[[1]]})");

// The 4 skips the blank line "\r\n\r\n" that ends the head, so the request must contain one. A
// body that is not JSON throws and fails the test.
json bodyOf(const std::string& request) { return json::parse(request.substr(request.find("\r\n\r\n") + 4)); }

// Matches a whole line, so "Bearer tok-1" is not found in "Bearer tok-12". The request line has no
// line break before it and is matched by the second half, where rfind from position 0 tests the
// start of the text.
bool hasLine(const std::string& request, const std::string& line) {
    return request.find("\r\n" + line + "\r\n") != std::string::npos || request.rfind(line + "\r\n", 0) == 0;
}

class Protocol : public ::testing::Test {
protected:
    // Must happen before openOn(), as the credentials go out when the session is opened. The
    // password holds a colon and a blank on purpose: Basic authentication splits at the first
    // colon, so later ones belong to the password.
    void SetUp() override {
        ::setenv("ULMIRA_TRANSPORT_USER", "tablet-test", 1);
        ::setenv("ULMIRA_TRANSPORT_PASSWORD", "pa:ss word", 1);
    }
    void TearDown() override {
        ::unsetenv("ULMIRA_TRANSPORT_USER");
        ::unsetenv("ULMIRA_TRANSPORT_PASSWORD");
    }

    // The peer comes from the test because each one needs its own replies. Timeouts stay at their
    // defaults, since these peers answer at once.
    void openOn(RawPeer& peer) {
        connection_.setParam(RemoteConnection::HostName, "127.0.0.1");
        connection_.setParam(RemoteConnection::Port, QString::number(peer.port()));
        connection_.open();
    }

    RemoteConnection connection_;
};

TEST_F(Protocol, OpenPresentsTheTransportCredentialsAndCallsCarryTheSession) {
    // Replies are used in order and the last one is repeated: two replies serve three requests
    // here, and both calls get "logged".
    RawPeer peer({{kSession}, {httpReply(200, R"({"result":"logged"})")}});
    openOn(peer);
    TServerMethods1Client client(connection_);
    EXPECT_EQ(client.ULMIRA_LogAccess("ANNA", 2001, "Login;203.0.113.7", "UT/1.1.3.20", 42, remote::WriteKey::make()), "logged");
    EXPECT_EQ(client.ULMIRA_AttendanceTeam(7, QDateTime(QDate(2026, 12, 20), QTime(6, 30, 0, 5))), "logged");

    const std::vector<std::string> requests = peer.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(hasLine(requests[0], "POST /datasnap/session HTTP/1.1"));
    EXPECT_TRUE(
        hasLine(requests[0], "Authorization: Basic " + QByteArray("tablet-test:pa:ss word").toBase64().toStdString()));

    EXPECT_TRUE(hasLine(requests[1], "POST /datasnap/rest/TServerMethods1/ULMIRA_LogAccess HTTP/1.1"));
    EXPECT_TRUE(hasLine(requests[1], "Authorization: Bearer tok-1"));
    // The whole body is compared, so this also shows that the write key is not sent among the
    // parameters. Method parameters carry a type and a value but no name; their order identifies
    // them.
    EXPECT_EQ(bodyOf(requests[1]), json::parse(R"({"params":[
        {"type":"string","value":"ANNA"},{"type":"integer","value":2001},
        {"type":"string","value":"Login;203.0.113.7"},{"type":"string","value":"UT/1.1.3.20"},
        {"type":"integer","value":42}]})"));
    // The 5 ms must be padded to three digits, as .005, because .5 would mean 500 ms.
    EXPECT_EQ(bodyOf(requests[2]), json::parse(R"({"params":[
        {"type":"integer","value":7},{"type":"datetime","value":"2026-12-20T06:30:00.005"}]})"));
}

TEST_F(Protocol, EachMethodIsPreparedOnceAndAnewForANewSession) {
    const RawPeer::Reply passed{httpReply(200, R"({"result":"Passed."})")};
    // In order: the first session, two authentication calls and one menu call, then the second
    // session and its menu call.
    RawPeer peer({{kSession}, passed, passed, passed, {kSession}, passed});
    openOn(peer);
    TServerMethods1Client client(connection_);
    EXPECT_EQ(client.preparedCount(), 0);
    client.ULMIRA_AuthenticationTest("DEMO", "ANNA", "pw", "ip");
    client.ULMIRA_AuthenticationTest("DEMO", "ANNA", "pw", "ip");
    EXPECT_EQ(client.preparedCount(), 1);
    client.ULMIRA_RetrieveMenu("ANNA");
    EXPECT_EQ(client.preparedCount(), 2);

    connection_.close();
    EXPECT_THROW(client.ULMIRA_RetrieveMenu("ANNA"), RemoteError);
    EXPECT_EQ(peer.requests().size(), 4u);  // the session and three calls; nothing while closed

    connection_.open();
    client.ULMIRA_RetrieveMenu("ANNA");
    // The count runs on over sessions. It was 2 before the close, and preparing the menu method
    // again for the new session makes it 3.
    EXPECT_EQ(client.preparedCount(), 3);
}

TEST_F(Protocol, ServerErrorsAreRaisedWithTheServersTextUnchanged) {
    // Brackets and the double blank are there to reveal any trimming or rewording on the way.
    const std::string text = "[IBM][CLI Driver] SQL30081N  A communication error has been detected.";
    RawPeer peer({{kSession}, {httpReply(500, json{{"error", text}}.dump())}});
    openOn(peer);
    TServerMethods1Client client(connection_);
    try {
        client.ULMIRA_AuthenticationTest("DEMO", "ANNA", "pw", "ip");
        FAIL() << "no error";
    } catch (const RemoteError& error) {
        EXPECT_EQ(error.kind(), RemoteError::Kind::Server);
        EXPECT_EQ(error.what(), text);
    }

    RowSet rows(connection_);
    // The error reply is repeated for this request, so a provider call is seen to fail like a
    // method call and leaves the row set closed.
    EXPECT_THROW(OpenProvider(rows, "DSP_0003_GetMenu", {ProviderParam::String("USERNAME", "ANNA")}), RemoteError);
    EXPECT_FALSE(rows.Active());
}

TEST_F(Protocol, AnUnreadableAnswerRaisesAndLeavesTheRowSetClosed) {
    // Valid JSON of the right shape, but "x" stands in a column declared as integer. That makes it
    // an Answer error, not a Transport one.
    RawPeer peer({{kSession}, {httpReply(200, R"({"columns":[{"name":"A","type":"integer"}],"rows":[["x"]]})")}});
    openOn(peer);
    RowSet rows(connection_);
    try {
        OpenProvider(rows, "DSP_0003_GetMenu", {});
        FAIL() << "opened";
    } catch (const RemoteError& error) {
        EXPECT_EQ(error.kind(), RemoteError::Kind::Answer) << error.what();
    }
    EXPECT_FALSE(rows.Active());
    TServerMethods1Client client(connection_);
    EXPECT_THROW(client.ULMIRA_RetrieveMenu("ANNA"), RemoteError);  // rows are no result either
}

TEST_F(Protocol, AReusedRowSetSendsOnlyTheParametersOfItsCurrentCall) {
    RawPeer peer({{kSession}, {kRows}});
    openOn(peer);
    RowSet rows(connection_);
    // Covers each parameter type once, plus a null that keeps its type. The blob's length is given
    // explicitly because its first byte is zero; the bytes 00 01 ff become "AAH/" in Base64.
    OpenProvider(
        rows, "D0015_AddPunch",
        {ProviderParam::String("NOTE", "a \"quoted\" note"), ProviderParam::WideString("WNAME", "Żaneta"),
         ProviderParam::Integer("EMPLOYEE", 1001), ProviderParam::Float("HOURS", 7.5),
         ProviderParam::Date("STARTDATE1", QDate(2026, 12, 20)),
         ProviderParam::DateTime("STAMP", QDateTime(QDate(2026, 12, 20), QTime(23, 59, 59, 999))),
         ProviderParam::Blob("PHOTO", QByteArray("\x00\x01\xff", 3)), ProviderParam::Null("GH", wire::Type::Integer)});
    ExecuteProvider(rows, "DSP_0003_GetMenu", {ProviderParam::String("username", "ANNA")});
    // The peer sends rows for the execute as well, yet the row set that was open before it ends up
    // closed.
    EXPECT_FALSE(rows.Active());
    OpenProvider(rows, "DSP_0003_GetMenu", {ProviderParam::String("USERNAME", "ANNA")});
    // Sends the parameters of the last open again, which makes the fifth request after the
    // session, open, execute and open.
    rows.Refresh();

    const std::vector<std::string> requests = peer.requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_TRUE(hasLine(requests[1], "POST /datasnap/provider/D0015_AddPunch/open HTTP/1.1"));
    EXPECT_EQ(bodyOf(requests[1]), json::parse(R"({"params":[
        {"name":"NOTE","type":"string","value":"a \"quoted\" note"},
        {"name":"WNAME","type":"widestring","value":"Żaneta"},
        {"name":"EMPLOYEE","type":"integer","value":1001},
        {"name":"HOURS","type":"float","value":7.5},
        {"name":"STARTDATE1","type":"date","value":"2026-12-20"},
        {"name":"STAMP","type":"datetime","value":"2026-12-20T23:59:59.999"},
        {"name":"PHOTO","type":"blob","value":"AAH/"},
        {"name":"GH","type":"integer","value":null}]})"));
    EXPECT_TRUE(hasLine(requests[2], "POST /datasnap/provider/DSP_0003_GetMenu/execute HTTP/1.1"));
    // Nothing is left of the eight parameters of the first call. The lower-case name goes out as
    // written and does not linger beside the upper-case one in the next request.
    EXPECT_EQ(bodyOf(requests[2]), json::parse(R"({"params":[{"name":"username","type":"string","value":"ANNA"}]})"));
    EXPECT_EQ(bodyOf(requests[3]), json::parse(R"({"params":[{"name":"USERNAME","type":"string","value":"ANNA"}]})"));
    // Compared from the blank line on, so the bodies must agree byte for byte while the heads are
    // left out.
    EXPECT_EQ(requests[4].substr(requests[4].find("\r\n\r\n")), requests[3].substr(requests[3].find("\r\n\r\n")));
}

TEST_F(Protocol, AProviderNameCannotReachAnotherPath) {
    RawPeer peer({{kSession}, {kRows}});
    openOn(peer);
    RowSet rows(connection_);
    // The slash, question mark, equals sign, blank and hash are percent-encoded. With the slash
    // turned into %2F, the two dots stay part of a single path segment and cannot climb to
    // /datasnap/session.
    OpenProvider(rows, "../session?x=1 #", {});
    EXPECT_TRUE(hasLine(peer.requests()[1], "POST /datasnap/provider/..%2Fsession%3Fx%3D1%20%23/open HTTP/1.1"));
}

}  // namespace
