/*
 * Prepares login tests: the constructor points the outside services at closed loopback ports and
 * adds a user to the running server, and the helpers build settings and create the screens with
 * them. A test picks either startAndFill, which types the login into the fields, or
 * createWithStoredLogin, which puts it into the settings, and then calls attemptLogin.
 */
#include "support/login_fixture.h"

#include "app/master.h"
#include "login/login_screen.h"
#include "screens.h"
#include "support/children.h"

#include <QLineEdit>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The server member is built before this body runs, so it can take the user here. The environment
// is set before a test creates its screens.
LoginTest::LoginTest() {
    qputenv("ULMIRA_TRANSPORT_USER", server_test::kTransportUser);
    qputenv("ULMIRA_TRANSPORT_PASSWORD", server_test::kTransportPassword);
    qputenv("ULMIRA_GEOIP_URL", QStringLiteral("http://127.0.0.1:%1/json").arg(closedPort()).toUtf8());
    qputenv("ULMIRA_WEB_URL", QStringLiteral("https://127.0.0.1:%1").arg(closedPort()).toUtf8());
    server->addUser(QStringLiteral("super"), "green-thumb");
}

// A loopback port nothing listens on: bound once to learn a free one, then released.
int LoginTest::closedPort() const {
    // The address keeps port 0, so bind picks a free port and getsockname reads it back. Without a
    // listen call, connections to it are refused.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

login_settings::SettingsValues LoginTest::settingsFor(int port) const {
    login_settings::SettingsValues values;
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port);
    values.database = QString::fromLatin1(server_test::kDatabase);
    values.relvaneOne = address;
    // All three entries share one address and differ in database name; only the first is the
    // served one, which is also the preselected database.
    values.databases = {{values.database, QStringLiteral("Demo Greenhouses"), address, QString()},
                        {QStringLiteral("GONE"), QStringLiteral("Closed Site"), address, QString()},
                        {QStringLiteral("NOSUCH"), QStringLiteral("Unknown Site"), address, QString()}};
    return values;
}

void LoginTest::startAndFill(const login_settings::SettingsValues& values, const QString& user,
                             const QString& password) {
    create(values);
    runStepsTo(0);
    inScreen<QLineEdit>(screens->frmLogin(), "edtUsername")->setText(user);
    inScreen<QLineEdit>(screens->frmLogin(), "edtPassword")->setText(password);
}

void LoginTest::createWithStoredLogin(const QString& launchOptions) {
    // The stored user must match the one added in the constructor.
    login_settings::SettingsValues values = settingsFor(server->port());
    values.username = QStringLiteral("super");
    values.password = QStringLiteral("green-thumb");
    values.parameters = launchOptions;
    create(values);
}

bool LoginTest::attemptLogin() { return screens->frmLogin()->btnLoginClick(); }
