/*
 * Gives a test both ends of a running server: a wire client that has authenticated, and a direct
 * SQL connection to the same database for inserting rows and checking what was stored. The
 * constructor works in a fixed order, because each step needs the one before: database and server,
 * then the user row, then the client's session and authentication. Requests go through call(),
 * which hands back refusals as they are, while open() throws on anything but 200 and decodes the
 * rows. The free functions build request parameters and turn answers into text that is easy to
 * compare.
 */
#include "labour_rig.h"

#include "password.h"
#include "postgres_server.h"

#include "schema/schema.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <stdexcept>

namespace labour_test {
namespace {

constexpr const char* kUser = "SUPER";
constexpr const char* kPassword = "super-pass";

// Counts the rigs made in this process. The number goes into connection names and PostgreSQL
// database names, so two rigs cannot share either.
std::atomic<int> rigs{0};

// One cluster for the whole run: starting one takes seconds.
PostgresServer* cluster(QString* error) {
    // The statics outlive every rig, and the start is tried once only. After a failure each later
    // call returns null at once with the first error text again.
    static std::unique_ptr<PostgresServer> shared;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto server = std::make_unique<PostgresServer>();
        if (server->start(&failure)) shared = std::move(server);
    }
    if (!shared && error) *error = failure;
    return shared.get();
}

QString postgresLocation(int port, const QString& database) {
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=postgres").arg(port).arg(database);
}

// Must name the same host, port, user and database as postgresLocation(), so that the test's
// connection and the server work on the same data.
void configurePostgres(QSqlDatabase& db, int port, const QString& database) {
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(port);
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(database);
}

// A fresh database of its own on the shared cluster.
QString createPostgresDatabase(int port, int number) {
    const QString name = QStringLiteral("labour_%1").arg(number);
    const QString admin = QStringLiteral("labour-admin-%1").arg(number);
    {
        // The handle and the query live in this inner block because Qt wants every use of a
        // connection gone before removeDatabase(). It connects to the postgres database, as the
        // new one does not exist yet.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin);
        configurePostgres(db, port, QStringLiteral("postgres"));
        if (!db.open()) throw std::runtime_error("postgres: " + db.lastError().text().toStdString());
        QSqlQuery query(db);
        // A database name cannot be bound as a value, so it is put into the text; it consists of a
        // fixed prefix and a number.
        if (!query.exec(QStringLiteral("CREATE DATABASE %1").arg(name)))
            throw std::runtime_error("postgres: " + query.lastError().text().toStdString());
    }
    QSqlDatabase::removeDatabase(admin);
    return name;
}

}  // namespace

std::string engineName(Engine engine) { return engine == Engine::Sqlite ? "SQLite" : "PostgreSQL"; }

// Asks the cheap questions first. For PostgreSQL the last check really starts the shared cluster,
// so an empty result means that it is running.
QString engineMissing(Engine engine) {
    if (engine == Engine::Sqlite) return {};
    if (PostgresServer::programFolder().isEmpty()) return QStringLiteral("no PostgreSQL server programs installed");
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) return QStringLiteral("no Qt PostgreSQL driver");
    QString error;
    if (!cluster(&error)) return QStringLiteral("the PostgreSQL cluster did not start: ") + error;
    return {};
}

LabourRig::LabourRig(Engine engine) {
    const int number = rigs++;
    connectionName_ = QStringLiteral("labour-rig-%1").arg(number);
    if (engine == Engine::Sqlite) {
        // Here the server comes first and brings its database; the rig then opens the same file by
        // name. No schema is created in this branch, so the tables must exist once the server is
        // constructed.
        server_ = std::make_unique<server_test::RunningServer>();
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db_.setDatabaseName(server_->db().databaseName());
        if (!db_.open()) throw std::runtime_error("sqlite: " + db_.lastError().text().toStdString());
    } else {
        // Needs a running cluster, so a PostgreSQL rig is made only after engineMissing() has
        // returned empty.
        const int port = cluster(nullptr)->port();
        const QString database = createPostgresDatabase(port, number);
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
        configurePostgres(db_, port, database);
        QString error;
        // The schema is created before the server starts, and only if the connection opened.
        // Either step can fail, so the message joins both error texts.
        if (!db_.open() || !ensureSchema(db_, &error))
            throw std::runtime_error("postgres: " + db_.lastError().text().toStdString() + error.toStdString());
        server_ = std::make_unique<server_test::RunningServer>(server::ProviderRegistry{}, [&](server::Config& config) {
            config.databases.front() = {server_test::kDatabase, QStringLiteral("QPSQL"),
                                        postgresLocation(port, database)};
        });
    }
    exec(QStringLiteral("INSERT INTO app_user (username, password_hash) VALUES (?, ?)"),
         {QString::fromLatin1(kUser),
          QString::fromStdString(server::hashPassword(kPassword, server::HashCost::Minimal))});
    client_ = std::make_unique<server_test::WireClient>(server_->port());
    client_->openSession();
    if (client_->authenticate(server_test::kDatabase, kUser, kPassword) != "Passed.")
        throw std::runtime_error("the authentication test did not pass");
}

LabourRig::~LabourRig() {
    // The client goes before the server it talks to, and the server before the test's connection.
    // Assigning an empty QSqlDatabase drops the rig's handle, without which removeDatabase() would
    // warn that the connection is still in use.
    client_.reset();
    server_.reset();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

// The name is stored in upper case but sent as given: "scout" is stored as SCOUT and authenticates
// as "scout". The new user gets no teams here. The caller owns the client.
std::unique_ptr<server_test::WireClient> LabourRig::clientOf(const std::string& user, const std::string& password) {
    exec(QStringLiteral("INSERT INTO app_user (username, password_hash) VALUES (?, ?)"),
         {QString::fromStdString(user).toUpper(),
          QString::fromStdString(server::hashPassword(password, server::HashCost::Minimal))});
    auto client = std::make_unique<server_test::WireClient>(server_->port());
    client->openSession();
    if (client->authenticate(server_test::kDatabase, user, password) != "Passed.")
        throw std::runtime_error("the authentication test of " + user + " did not pass");
    return client;
}

wire::Rows LabourRig::open(const std::string& provider, const std::vector<wire::Param>& params) {
    const server_test::Answer answer = call(provider, "open", params);
    if (answer.status != 200)
        throw std::runtime_error(provider + " answered " + std::to_string(answer.status) + ": " + answer.error());
    return wire::Rows::decode(answer.body);
}

server_test::Answer LabourRig::call(const std::string& provider, const std::string& action,
                                    const std::vector<wire::Param>& params) {
    return client_->provider(provider, action, params);
}

void LabourRig::exec(const QString& sql, const QVariantList& values) {
    QSqlQuery query(db_);
    if (!query.prepare(sql))
        throw std::runtime_error(query.lastError().text().toStdString() + ": " + sql.toStdString());
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString() + ": " + sql.toStdString());
}

// No row gives an invalid QVariant, which toInt() turns into 0, so a missing row and a stored 0
// look alike to such callers.
QVariant LabourRig::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery query(db_);
    query.prepare(sql);
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString() + ": " + sql.toStdString());
    return query.next() ? query.value(0) : QVariant();
}

wire::Param dateParam(const std::string& name, const QDate& day) {
    return {name, wire::Value::date(day.toString(Qt::ISODate).toStdString())};
}

// Sends wall-clock time without an offset and with three digits of milliseconds, so 10:35 becomes
// T10:35:00.000.
wire::Param dateTimeParam(const std::string& name, const QDateTime& stamp) {
    return {name, wire::Value::dateTime(stamp.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString())};
}

wire::Param intParam(const std::string& name, std::int64_t value) { return {name, wire::Value::integer(value)}; }

wire::Param textParam(const std::string& name, const std::string& value) { return {name, wire::Value::string(value)}; }

// The provider takes the same day under four names, and all four must agree.
std::vector<wire::Param> workerListParams(const QDate& day, const std::string& user) {
    return {dateParam("STARTDATE1", day), dateParam("STARTDATE2", day), dateParam("STARTDATE3", day),
            dateParam("STARTDATE4", day), textParam("USERNAME1", user)};
}

std::vector<std::string> columnNames(const wire::Rows& rows) {
    std::vector<std::string> names;
    for (const wire::Column& column : rows.columns()) names.push_back(column.name);
    return names;
}

// Null and empty text both come back as "", but an unknown column throws, so a misspelt name
// cannot pass for an empty cell. Floats keep at most six significant digits.
std::string cellText(const wire::Rows& rows, std::size_t row, const std::string& column) {
    const int index = rows.columnIndex(column);
    if (index < 0) throw std::runtime_error("no column " + column);
    const std::size_t c = std::size_t(index);
    if (rows.isNull(row, c)) return "";
    const wire::Type type = rows.columns()[c].type;
    if (type == wire::Type::Integer) return std::to_string(rows.integer(row, c));
    if (type == wire::Type::Float) return QString::number(rows.real(row, c)).toStdString();
    return std::string(rows.text(row, c));
}

std::vector<std::string> columnText(const wire::Rows& rows, const std::string& column) {
    std::vector<std::string> cells;
    for (std::size_t r = 0; r < rows.rowCount(); ++r) cells.push_back(cellText(rows, r, column));
    return cells;
}

}  // namespace labour_test
