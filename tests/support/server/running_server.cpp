/*
 * Runs the server inside the test process, on a thread of its own, over a newly made plant
 * database. The engine is picked from the environment; the test's connection and the
 * DatabaseConfig given to the server name the same database, so fixtures written through one are
 * what the server serves. Set-up goes from database to configuration, bind, thread and a wait
 * until the server runs, and teardown goes back from the server to the connection. The free
 * functions write and read fixtures, or return adjusters that put certificate paths into the
 * configuration before the server is built.
 */
#include "running_server.h"

#include "password.h"
#include "standard_providers.h"

#include "postgres_server.h"
#include "schema/schema.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace server_test {

// An unset variable reads as an empty string, so SQLite is the default. The comparison is exact:
// "Postgres" selects SQLite too.
bool onPostgres() { return qEnvironmentVariable("ULMIRA_TEST_ENGINE") == QLatin1String("postgres"); }

// The connection name must not be in use by another live connection, since addDatabase replaces a
// connection of the same name.
server::DatabaseConfig createPlantDatabase(const QString& folder, const QString& connectionName, QSqlDatabase* db) {
    const QString file = QDir(folder).filePath(QStringLiteral("plant.sqlite"));
    server::DatabaseConfig served{kDatabase, QStringLiteral("QSQLITE"), file};
    if (onPostgres()) {
        QString why;
        PostgresServer* cluster = PostgresServer::shared(&why);
        if (!cluster) throw std::runtime_error("test database on PostgreSQL: " + why.toStdString());
        const QString database = cluster->createDatabase(QStringLiteral("plant"));
        *db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        cluster->configure(*db, database);
        served = {kDatabase, QStringLiteral("QPSQL"), cluster->location(database)};
    } else {
        *db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db->setDatabaseName(file);
    }
    QString error;
    if (!db->open()) error = db->lastError().text();
    // The schema is tried only on an open connection, so the message holds the text of whichever
    // of the two steps failed.
    if (!db->isOpen() || !ensureSchema(*db, &error)) throw std::runtime_error("test database: " + error.toStdString());
    return served;
}

RunningServer::RunningServer(server::ProviderRegistry extraProviders, std::function<void(server::Config&)> adjust) {
    // Gives each instance its own connection name, "running-server-0", then "running-server-1", so
    // that several can live at once. The counter is atomic because instances may be built on
    // different threads.
    static std::atomic<int> count{0};
    connectionName_ = QStringLiteral("running-server-%1").arg(count++);
    served_ = createPlantDatabase(dir_.path(), connectionName_, &db_);

    server::Config config;
    // Port 0 lets the system choose a free port; bind() returns the real one below.
    config.port = 0;
    config.transportUser = kTransportUser;
    config.transportPasswordHash =
        QString::fromStdString(server::hashPassword(kTransportPassword, server::HashCost::Minimal));
    // Suites try many wrong credentials on purpose; the rig does not slow them.
    config.attemptLimits.burst = 1000;
    // The second entry points into the folder "missing", which is not made here. SQLite creates a
    // file but no folder, so opening this database fails while its code is still configured.
    config.databases = {
        served_,
        {kUnreachableDatabase, QStringLiteral("QSQLITE"), dir_.filePath(QStringLiteral("missing/plant.sqlite"))}};
    // Runs after the defaults are set, so it can override each of them, and before the server is
    // built from the configuration.
    if (adjust) adjust(config);
    server::ProviderRegistry providers = server::standardProviders();
    providers.merge(extraProviders);
    server_ = std::make_unique<server::Server>(config, std::move(providers));
    server_->setRequestLog(false);
    // Binding before the thread starts means port_ is set before run() begins.
    port_ = server_->bind();
    // The thread uses server_ through this, so the server object must outlive the thread.
    thread_ = std::thread([this] { server_->run(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Holds the test back until the other thread has the server running, so that its first request
    // finds it up.
    while (!server_->isRunning()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The destructor does not run for a constructor that throws, and destroying a joinable
            // std::thread ends the process, so the thread is stopped and joined here first.
            server_->stop();
            thread_.join();
            throw std::runtime_error("the test server did not start within 10 s");
        }
        std::this_thread::yield();
    }
}

// The order matters: stop() lets run() return, join() waits for that, and only then may the server
// go. dir_ is the first member declared and so the last destroyed, which keeps the SQLite file's
// folder until the connection is closed.
RunningServer::~RunningServer() {
    server_->stop();
    thread_.join();
    server_.reset();
    // Qt wants no QSqlDatabase handle left on a connection when it is removed, so the member is
    // emptied first.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlQuery exec(QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    // Reads lastError() when called, not here, so it reports the step that has just failed.
    const auto failed = [&] { return std::runtime_error((sql + QStringLiteral(": ") + query.lastError().text()).toStdString()); };
    if (values.isEmpty()) {
        if (!query.exec(sql)) throw failed();
        return query;
    }
    if (!query.prepare(sql)) throw failed();
    // Binds in order: the first value goes to the first "?".
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw failed();
    return query;
}

// An empty list means no row. A row holding NULL still gives a cell, a null QVariant, so "SELECT
// NULL" returns a list of one.
QVariantList firstRow(QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query = exec(db, sql, values);
    QVariantList cells;
    if (query.next())
        for (int i = 0; i < query.record().count(); ++i) cells << query.value(i);
    return cells;
}

void addUser(QSqlDatabase& db, const QString& username, const std::string& password) {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO app_user (username, password_hash) VALUES (?, ?)"));
    query.addBindValue(username.toUpper());
    query.addBindValue(QString::fromStdString(server::hashPassword(password, server::HashCost::Minimal)));
    if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
}

// The returned function holds copies of the two paths, not the folder. The files go with the
// QTemporaryDir, so the folder must live at least until the server has read them.
std::function<void(server::Config&)> servedOverTls(const QTemporaryDir& folder) {
    const QString cert = folder.filePath("cert.pem"), key = folder.filePath("key.pem");
    QProcess openssl;
    // Merged, so that readAll() below also returns what openssl writes to stderr.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // The key is left unencrypted (-nodes), so no passphrase is asked for. The address is also
    // given as subjectAltName, because clients check an IP address against that and not just the
    // common name.
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    // waitForFinished() is false after 30 s and also when openssl could not be started; the exit
    // code counts only after a finished run.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        throw std::runtime_error("openssl made no certificate: " + openssl.readAll().toStdString());
    return [cert, key](server::Config& config) {
        config.tlsCertificate = cert;
        config.tlsKey = key;
    };
}

std::function<void(server::Config&)> servedOverTls(const test_pki::TestPki& pki, test_pki::TestPki::Leaf leaf) {
    // The paths are taken from the PKI now and kept in the function, which holds no reference to
    // pki.
    return [certificate = pki.certificateFile(leaf), key = pki.keyFile(leaf)](server::Config& config) {
        config.tlsCertificate = certificate;
        config.tlsKey = key;
    };
}

}  // namespace server_test
