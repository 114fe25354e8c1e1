/*
 * Creates the demo database in a temporary folder, then starts a server on it. The folder is
 * declared before the server, so the server is destroyed first and the folder outlives it.
 */
#include "demo_server.h"

#include "demo/demo_data.h"

#include <QTextStream>

#include <stdexcept>

namespace bench {

DemoServer::DemoServer() {
    qputenv("ULMIRA_TRANSPORT_USER", server_test::kTransportUser);
    qputenv("ULMIRA_TRANSPORT_PASSWORD", server_test::kTransportPassword);
    const QString file = this->file();
    QString text, error;
    QTextStream out(&text);
    // The throw ends construction before a server starts.
    if (!createDemoDatabase(file, 1, out, &error)) throw std::runtime_error(error.toStdString());
    server_ = std::make_unique<server_test::RunningServer>(server::ProviderRegistry{}, [file](server::Config& config) {
        config.databases = {{QString::fromLatin1(server_test::kDatabase), QStringLiteral("QSQLITE"), file}};
    });
}

}  // namespace bench
