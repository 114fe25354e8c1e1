/*
 * Builds the benchmark's screen in dependency order: the server's port is needed to open the
 * connection, the connection to make the services, and the services to make the screen. Nothing
 * here is timed; the constructor ends only after the lists have been read and the pending events
 * handled.
 */
#include "labour_bench_screen.h"

#include "remote/server_methods.h"

#include <QApplication>

namespace bench {

BenchServices::BenchServices(RemoteConnection& connection) : connection_(connection) {
    // Filled in by hand, not from the answer to the login, so the user and database must match
    // those passed to ULMIRA_AuthenticationTest below.
    session_.Username = QStringLiteral("SUPER");
    session_.TargetDatabase = session_.LoginDatabase = QStringLiteral("DEMO");
}

LabourBenchScreen::LabourBenchScreen(const QString& plantFile) {
    server = std::make_unique<server_test::RunningServer>(
        server::ProviderRegistry{}, [plantFile](server::Config& config) { config.databases.front().location = plantFile; });
    qputenv("ULMIRA_TRANSPORT_USER", server_test::kTransportUser);
    qputenv("ULMIRA_TRANSPORT_PASSWORD", server_test::kTransportPassword);
    connection.setParam(RemoteConnection::HostName, QStringLiteral("127.0.0.1"));
    connection.setParam(RemoteConnection::Port, QString::number(server->port()));
    connection.open();
    TServerMethods1Client(connection)
        .ULMIRA_AuthenticationTest(QStringLiteral("DEMO"), QStringLiteral("super"), QStringLiteral("super-demo"),
                                   QStringLiteral("127.0.0.1"));
    services = std::make_unique<BenchServices>(connection);
    screen = std::make_unique<Tfrm190>(*services);
    screen->resize(1024, 768);
    screen->rootPanel()->resize(1024, 768);
    screen->show();
    screen->btnReloadListsClick();
    QApplication::processEvents();
}

}  // namespace bench
