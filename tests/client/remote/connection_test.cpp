/*
 * Drives RemoteConnection::open and openShared against loopback peers that refuse, garble, stall
 * or answer properly, and checks the kind and text of the RemoteError as well as the state left
 * behind. A table of bad peers feeds one parameterised test, while refused ports, bad parameters
 * and odd host names have tests of their own. A peer gets its replies on construction and reports
 * its port, which aim() writes into the connection before open() is called. The last test opens a
 * login first and then lets a second connection go on in its session.
 */
#include "remote/connection.h"
#include "remote/remote_error.h"

#include "ports.h"
#include "raw_peer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Short, so that the peers that hold the connection open without answering end their cases
// quickly; the limit checked in the test is ten times this, 4000 ms.
constexpr long kTimeoutMs = 400;

// Sets parameters only and opens nothing. A test may replace one of them afterwards, as the host
// name cases do, provided it does so before open().
void aim(RemoteConnection& connection, int port) {
    connection.setParam(RemoteConnection::HostName, "127.0.0.1");
    connection.setParam(RemoteConnection::Port, QString::number(port));
    connection.setParam(RemoteConnection::ConnectTimeout, QString::number(kTimeoutMs));
    connection.setParam(RemoteConnection::CommunicationTimeout, QString::number(kTimeoutMs));
}

struct BadPeer {
    const char* name;
    RawPeer::Reply reply;
    RemoteError::Kind kind;
    const char* message;  // expected text: exact when kind is Server, else a part
};

// Bytes that break off or are no HTTP count as Transport, a complete HTTP response with unusable
// content as Answer. An error status becomes Server only with a JSON "error" text: the 502 with
// HTML is Answer, the 401 with JSON is Server. ClosesMidAnswer promises 100 bytes and sends 11.
const BadPeer kBadPeers[] = {
    {"NotHttp", {"\x16\x03\x01 garbage\r\n\r\n"}, RemoteError::Kind::Transport, "failed"},
    {"GarbageBody", {httpReply(200, "garbage")}, RemoteError::Kind::Answer, "did not open a session"},
    {"WrongJson", {httpReply(200, R"({"token":"abc"})")}, RemoteError::Kind::Answer, "did not open a session"},
    {"ClosesMidAnswer",
     {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"session\":"},
     RemoteError::Kind::Transport,
     "failed"},
    {"NeverAnswers", {"", RawPeer::Ending::NeverClose}, RemoteError::Kind::Transport, "did not answer in time"},
    {"StopsMidHead",
     {"HTTP/1.1 200 OK\r\nContent-Le", RawPeer::Ending::NeverClose},
     RemoteError::Kind::Transport,
     "did not answer in time"},
    {"HtmlError", {httpReply(502, "<html>Bad gateway</html>")}, RemoteError::Kind::Answer, "answered HTTP 502"},
    {"ServerMessage",
     {httpReply(401, R"({"error":"Wrong transport credentials."})")},
     RemoteError::Kind::Server,
     "Wrong transport credentials."},
};

class OpenAgainstBadPeer : public ::testing::TestWithParam<BadPeer> {};

TEST_P(OpenAgainstBadPeer, RaisesWithinTheTimeoutsAndStaysClosed) {
    const BadPeer& bad = GetParam();
    RawPeer peer({bad.reply});
    RemoteConnection connection;
    aim(connection, peer.port());

    const auto started = std::chrono::steady_clock::now();
    try {
        connection.open();
        FAIL() << "open succeeded";
    } catch (const RemoteError& error) {
        EXPECT_EQ(error.kind(), bad.kind) << error.what();
        if (bad.kind == RemoteError::Kind::Server)
            EXPECT_STREQ(error.what(), bad.message);
        else
            EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
    }
    // Bounded by the time-outs, not by the peer: nothing hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(10 * kTimeoutMs));
    EXPECT_FALSE(connection.isOpen());
}

// The name column becomes the end of the test name, so a new row needs a unique one made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Peers, OpenAgainstBadPeer, ::testing::ValuesIn(kBadPeers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Open, RefusedConnectionRaisesNamingTheServer) {
    const int port = closedLoopbackPort();
    RemoteConnection connection;
    aim(connection, port);
    try {
        connection.open();
        FAIL() << "open succeeded";
    } catch (const RemoteError& error) {
        EXPECT_EQ(error.kind(), RemoteError::Kind::Transport);
        EXPECT_NE(std::string(error.what()).find("127.0.0.1:" + std::to_string(port)), std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(connection.isOpen());
    connection.close();  // closing a closed connection is harmless
}

TEST(Open, BadParametersRaiseBeforeAnyRequest) {
    struct Case {
        const char* host;
        const char* port;
        const char* protocol;
    };
    // Each case spoils one value: 70000 lies above 65535, the highest TCP port, and the last case
    // has a usable host and port, so only its protocol can be at fault. Kind Usage tells this
    // check apart from a failed connection, which is Transport.
    for (const Case& bad : {Case{"", "56565", ""}, Case{"127.0.0.1", "", ""}, Case{"127.0.0.1", "70000", ""},
                            Case{"127.0.0.1", "port", ""}, Case{"127.0.0.1", "56565", "ftp"}}) {
        RemoteConnection connection;
        connection.setParam(RemoteConnection::HostName, bad.host);
        connection.setParam(RemoteConnection::Port, bad.port);
        connection.setParam(RemoteConnection::Protocol, bad.protocol);
        try {
            connection.open();
            // Unlike FAIL(), this does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << "opened " << bad.host << ":" << bad.port;
        } catch (const RemoteError& error) {
            EXPECT_EQ(error.kind(), RemoteError::Kind::Usage) << error.what();
        }
    }
}

// Hosts can come from a central server list: text that would change the URL
// is refused before anything is sent, as a connection error.
TEST(Open, HostTextThatIsNoHostNameIsRefused) {
    // This peer would grant a session, so a host text that slipped through would show up as an
    // open connection or in requests().
    RawPeer peer({{httpReply(200, R"({"session":"abc"})")}});
    for (const char* host : {"127.0.0.1#", "127.0.0.1/x", "127.0.0.1?a=", "u@127.0.0.1", "127.0 .0.1", "[::1]",
                             "host..name", "-host", "h%41st"}) {
        RemoteConnection connection;
        aim(connection, peer.port());
        connection.setParam(RemoteConnection::HostName, host);
        try {
            connection.open();
            ADD_FAILURE() << "opened " << host;
        } catch (const RemoteError& error) {
            EXPECT_EQ(error.kind(), RemoteError::Kind::Transport) << host;
            EXPECT_NE(std::string(error.what()).find("is not a valid host name"), std::string::npos) << error.what();
        }
        EXPECT_FALSE(connection.isOpen());
    }
    // Has to come before the connection below, whose open() does send a request.
    EXPECT_TRUE(peer.requests().empty());

    RemoteConnection named;
    aim(named, peer.port());
    named.setParam(RemoteConnection::HostName, "localhost");
    // The name localhost may also resolve to ::1, while the peer is reached over IPv4 in the other
    // tests.
    named.setParam(RemoteConnection::CommunicationIPVersion, "IP_IPv4");
    named.open();
    EXPECT_TRUE(named.isOpen());
}

}  // namespace

// The menu connection goes on in the login's session: nothing is sent to
// open it, and it is refused a session that is closed or of another server.
TEST(OpenShared, CarriesTheSessionOfAnOpenConnectionToTheSameServerOnly) {
    RawPeer peer({{httpReply(200, R"({"session":"abc"})")}});
    RawPeer other({{httpReply(200, R"({"session":"xyz"})")}});
    RemoteConnection login, menu, elsewhere;
    aim(login, peer.port());
    aim(menu, peer.port());
    aim(elsewhere, other.port());
    // The login is not open yet, so there is no session to take over.
    EXPECT_THROW(menu.openShared(login), RemoteError);
    EXPECT_FALSE(menu.isOpen());

    login.open();
    elsewhere.open();
    EXPECT_THROW(menu.openShared(elsewhere), RemoteError);
    menu.openShared(login);
    ASSERT_TRUE(menu.isOpen());
    EXPECT_NE(menu.sessionNumber(), 0u);
    menu.post("/datasnap/provider/DSP_0003_GetMenu/open", "{}");
    const std::vector<std::string> requests = peer.requests();
    ASSERT_EQ(requests.size(), 2u);  // the login's session open, then the menu's call
    // The token abc was handed to the login, so finding it in the menu's request proves that the
    // session is shared.
    EXPECT_NE(requests[1].find("Authorization: Bearer abc"), std::string::npos) << requests[1];
}
