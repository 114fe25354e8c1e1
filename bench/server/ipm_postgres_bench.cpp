// The IPM lookups on PostgreSQL: the demo plant's pick lists copied to a
// throw-away cluster, served by the real server beside the bare query.
#include "ipm_bench.h"

#include "postgres_server.h"
#include "running_server.h"

#include "schema/schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <stdexcept>

namespace {

constexpr const char* kPlant = "BENCHPG";
// Each name is used for reading and for writing, so a table must be called the same in the demo
// file and in the PostgreSQL schema. The login further down needs the copied users.
const char* const kCopied[] = {"app_user", "employee",   "shared_lookup", "greenhouse", "phase", "variety",
                               "bay",      "supervisor", "section",       "period",     "path"};

// Copies by column name, taken from the result itself, so the two schemas may order their columns
// differently. The table name goes into the SQL text as it is and must come from a constant. An
// empty table copies nothing.
void copyTable(QSqlDatabase& from, QSqlDatabase& to, const QString& table) {
    QSqlQuery rows(from);
    if (!rows.exec(QStringLiteral("SELECT * FROM %1").arg(table)))
        throw std::runtime_error(rows.lastError().text().toStdString());
    QStringList columns;
    QStringList marks;
    for (int c = 0; c < rows.record().count(); ++c) {
        columns << rows.record().fieldName(c);
        marks << QStringLiteral("?");
    }
    // Prepared once and executed per row. Columns a and b give INSERT INTO t (a,b) VALUES (?,?),
    // with the marks in the same order as the result's columns.
    QSqlQuery insert(to);
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    while (rows.next()) {
        for (int c = 0; c < columns.size(); ++c) insert.bindValue(c, rows.value(c));
        if (!insert.exec()) throw std::runtime_error(insert.lastError().text().toStdString());
    }
}

// Has two ways to end without PostgreSQL figures. A missing or unstartable cluster fills why and
// leaves the rest empty, which the benchmarks report as skipped; a failure after that throws,
// since the machine was able to run them.
struct PostgresRig {
    PostgresRig() {
        QString error;
        // The start is not tried when no programs were found; error is then empty and the fixed
        // text alone makes why non-empty.
        if (PostgresServer::programFolder().isEmpty() || !cluster.start(&error)) {
            why = "no PostgreSQL here " + error.toStdString();
            return;
        }
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("ipm-bench-pg"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(cluster.port());
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(QStringLiteral("postgres"));
        QSqlDatabase demo = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ipm-bench-demo"));
        demo.setDatabaseName(demoPlantFile());
        if (!db.open() || !demo.open() || !ensureSchema(db, &error))
            throw std::runtime_error("PostgreSQL bench plant: " + error.toStdString());
        // One transaction for all the tables spares a commit per inserted row.
        db.transaction();
        for (const char* table : kCopied) copyTable(demo, db, QString::fromLatin1(table));
        db.commit();
        demo.close();
        // Started after the commit, so the server's own connections find the users and pick lists
        // in place.
        server = std::make_unique<server_test::RunningServer>(server::ProviderRegistry{}, [&](server::Config& config) {
            config.databases.push_back(
                {kPlant, QStringLiteral("QPSQL"),
                 QStringLiteral("host=127.0.0.1 port=%1 dbname=postgres user=postgres").arg(cluster.port())});
        });
        client = std::make_unique<server_test::WireClient>(server->port());
        client->openSession();
        if (client->authenticate(kPlant, "SCOUT", "scout-demo") != "Passed.")
            throw std::runtime_error("the scout's authentication on PostgreSQL failed");
    }

    // Declared first and so destroyed last: the client, the server and the bench's connection are
    // gone before the cluster stops.
    PostgresServer cluster;
    std::string why;
    QSqlDatabase db;
    std::unique_ptr<server_test::RunningServer> server;
    std::unique_ptr<server_test::WireClient> client;
};

PostgresRig& rig() {
    static PostgresRig instance;
    return instance;
}

void BM_IpmLookupsBareQueryPostgres(benchmark::State& state) {
    // This check has to come before any use of db or client, which are not set up when why is
    // filled.
    if (!rig().why.empty()) return state.SkipWithError(rig().why.c_str());
    lookupsBareQuery(state, rig().db);
}
BENCHMARK(BM_IpmLookupsBareQueryPostgres)->Unit(benchmark::kMicrosecond);

void BM_IpmLookupsServerPostgres(benchmark::State& state) {
    if (!rig().why.empty()) return state.SkipWithError(rig().why.c_str());
    lookupsServer(state, *rig().client);
}
BENCHMARK(BM_IpmLookupsServerPostgres)->Unit(benchmark::kMicrosecond);

}  // namespace

// Builds the rig before the timed runs start; without this call the first benchmark to use it
// would do so.
void postgresRig() { rig(); }
