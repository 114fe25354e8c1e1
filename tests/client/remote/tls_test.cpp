// The connection set up for TLS against real TLS peers: the real server with
// a certificate that verifies, and with each kind that must not, and the
// real server speaking plain http where TLS is required.
#include "remote/connection.h"
#include "remote/remote_error.h"
#include "remote/remote_notice.h"
#include "remote/server_methods.h"

#include "front/request_log.h"
#include "running_server.h"
#include "test_pki.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using server_test::RunningServer;
using server_test::servedOverTls;
using test_pki::TestPki;

// The request lines a server logged; a refused handshake logs none of ours.
class LoggedServer {
public:
    explicit LoggedServer(std::function<void(server::Config&)> adjust) : server_({}, std::move(adjust)) {
        server_.addUser("super", "super-pass");
        server_.setRequestLog([this](const server::front::LogEntry& entry) {
            std::lock_guard lock(mutex_);
            lines_.push_back(entry.text());
        });
    }
    int port() const { return server_.port(); }
    bool sawARequest() const {
        std::lock_guard lock(mutex_);
        for (const std::string& line : lines_)
            if (line.find("/datasnap") != std::string::npos) return true;
        return false;
    }

private:
    mutable std::mutex mutex_;  // before the server, which logs until it has stopped
    std::vector<std::string> lines_;
    RunningServer server_;
};

class Tls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("ULMIRA_TRANSPORT_USER", server_test::kTransportUser, 1);
        ::setenv("ULMIRA_TRANSPORT_PASSWORD", server_test::kTransportPassword, 1);
        pki = new TestPki;
    }
    static void TearDownTestSuite() {
        delete pki;
        pki = nullptr;
    }

    // Trusting the test site's CA alone, as a tablet set up with its CA does.
    static void aimTrusting(RemoteConnection& connection, int port, const QByteArray& ca) {
        connection.setParam(RemoteConnection::HostName, "127.0.0.1");
        connection.setParam(RemoteConnection::Port, QString::number(port));
        connection.setParam(RemoteConnection::ConnectTimeout, "2500");
        connection.setParam(RemoteConnection::CommunicationTimeout, "2500");
        connection.setParam(RemoteConnection::CaBundle, QString::fromLatin1(ca));
    }

    static RemoteError::Kind failureOf(RemoteConnection& connection) {
        try {
            connection.open();
        } catch (const RemoteError& error) {
            EXPECT_FALSE(connection.isOpen());
            if (error.kind() == RemoteError::Kind::Untrusted) {
                EXPECT_EQ(plainNotice(error), QStringLiteral("The server's certificate could not be verified."));
            }
            return error.kind();
        }
        ADD_FAILURE() << "the connection opened";
        return RemoteError::Kind::Usage;
    }

    static inline TestPki* pki = nullptr;
};

TEST_F(Tls, AVerifiedServerServesTheWholeSession) {
    LoggedServer server(servedOverTls(*pki, TestPki::Leaf::Verified));
    RemoteConnection connection;
    aimTrusting(connection, server.port(), pki->caPem());
    connection.open();
    TServerMethods1Client client(connection);
    EXPECT_EQ(client.ULMIRA_AuthenticationTest("DEMO", "super", "super-pass", ""), "Passed.");

    // "localhost" is among the certificate's names as well.
    RemoteConnection byName;
    aimTrusting(byName, server.port(), pki->caPem());
    byName.setParam(RemoteConnection::HostName, "localhost");
    byName.open();
    EXPECT_TRUE(byName.isOpen());
}

TEST_F(Tls, ACertificateThatDoesNotVerifyIsRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        TestPki::Leaf leaf;
        bool systemTrust;  // no site CA: the system's trusted CAs
    };
    for (const Case& c : {Case{"wrong host name", TestPki::Leaf::WrongHost, false},
                          Case{"unknown CA", TestPki::Leaf::UnknownCa, false},
                          Case{"expired", TestPki::Leaf::Expired, false},
                          Case{"site CA not in the system's store", TestPki::Leaf::Verified, true}}) {
        SCOPED_TRACE(c.name);
        LoggedServer server(servedOverTls(*pki, c.leaf));
        RemoteConnection connection;
        aimTrusting(connection, server.port(), c.systemTrust ? QByteArray() : pki->caPem());
        if (c.systemTrust) connection.setParam(RemoteConnection::Protocol, "https");
        EXPECT_EQ(failureOf(connection), RemoteError::Kind::Untrusted);
        EXPECT_FALSE(server.sawARequest());
    }
}

TEST_F(Tls, APlainHttpServerGetsNoRequestWhenTlsIsRequired) {
    LoggedServer plain(nullptr);
    RemoteConnection connection;
    aimTrusting(connection, plain.port(), pki->caPem());
    EXPECT_EQ(failureOf(connection), RemoteError::Kind::Untrusted);
    EXPECT_FALSE(plain.sawARequest());

    // Asking for plain http while trusting a CA is a contradiction, not a downgrade.
    connection.setParam(RemoteConnection::Protocol, "http");
    EXPECT_EQ(failureOf(connection), RemoteError::Kind::Usage);
    EXPECT_FALSE(plain.sawARequest());
}

TEST_F(Tls, TheSitesTransportCredentialsReplaceTheBuilds) {
    LoggedServer server(servedOverTls(*pki, TestPki::Leaf::Verified));
    RemoteConnection connection;
    aimTrusting(connection, server.port(), pki->caPem());
    connection.setParam(RemoteConnection::DSAuthenticationUser, server_test::kTransportUser);
    connection.setParam(RemoteConnection::DSAuthenticationPassword, "not the site's");
    EXPECT_EQ(failureOf(connection), RemoteError::Kind::Server);  // 401: the build's password was not used

    RemoteConnection menu;
    menu.copyTargetFrom(connection);
    for (const char* name : {RemoteConnection::HostName, RemoteConnection::Port, RemoteConnection::CaBundle,
                             RemoteConnection::DSAuthenticationUser})
        EXPECT_EQ(menu.param(name), connection.param(name)) << name;
    menu.setParam(RemoteConnection::DSAuthenticationPassword, server_test::kTransportPassword);
    menu.open();
    EXPECT_TRUE(menu.isOpen());
}

}  // namespace
