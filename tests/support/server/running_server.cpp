#include "running_server.h"

#include "password.h"
#include "standard_providers.h"

#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <stdexcept>

namespace server_test {

RunningServer::RunningServer(server::ProviderRegistry extraProviders,
                             std::function<void(server::Config&)> adjust)
    : plant_(dir_.filePath(QStringLiteral("plant.sqlite")))
{
    server::Config config;
    config.port = 0;
    config.transportUser = kTransportUser;
    config.transportPasswordHash =
        QString::fromStdString(server::hashPassword(kTransportPassword, server::HashCost::Minimal));
    // Suites try many wrong credentials on purpose; the rig does not slow them.
    config.failureDelays.freeFailures = 1000;
    config.databases = {plant_.served(),
                        {kUnreachableDatabase, QStringLiteral("QSQLITE"),
                         dir_.filePath(QStringLiteral("missing/plant.sqlite"))}};
    if (adjust)
        adjust(config);
    server::ProviderRegistry providers = server::standardProviders();
    providers.merge(extraProviders);
    server_ = std::make_unique<server::Server>(config, std::move(providers));
    server_->setRequestLog(false);
    port_ = server_->bind();
    thread_ = std::thread([this] { server_->run(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->isRunning()) {
        if (std::chrono::steady_clock::now() > deadline) {
            server_->stop();
            thread_.join();
            throw std::runtime_error("the test server did not start within 10 s");
        }
        std::this_thread::yield();
    }
}

RunningServer::~RunningServer()
{
    server_->stop();
    thread_.join();
    server_.reset();
}

void exec(QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
}

}  // namespace server_test
