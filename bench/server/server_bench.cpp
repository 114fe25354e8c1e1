// The server's cost over the bare query: a 10,000-row, 7-column provider
// answered over loopback HTTP against the same statement run through Qt SQL
// and the engine's own C library (sqlite3, and libpq on PostgreSQL when a
// cluster can be had), and the round trips of a 1-row provider and of the authentication test.
// The 1-row call also runs beside its floor, a trivial server on the same
// front that answers the same bytes without a database or a session, from 1
// and 14 kept-alive clients at once.
//
//   ULMIRA_BENCH_SERVER_CPUS=0-6 ULMIRA_BENCH_CLIENT_CPUS=7-13 bench_server
// keeps the servers' threads and the clients' apart.
#include "db/sqlite_connection.h"
#include "front/http_front.h"
#include "http_connection.h"
#include "schema/schema.h"
#include "password.h"
#include "postgres_server.h"
#include "running_server.h"
#include "sessions.h"
#include "wire_client.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using server_test::RunningServer;
using server_test::WireClient;
using wire::Type;

// Ids run from 1 to this number, so binding it as :MAXID selects the whole table. The 10k loops
// compare their row count with it, so a short table shows as an error and not as a fast run.
constexpr int kRows = 10000;

// One statement for every engine and path, so that the timings compare. The loops that read cells
// count on its seven columns and on :MAXID being its one placeholder.
const char* const kSelect =
    "SELECT id, first_name, last_name, stamp, activity, activity_name, hours "
    "FROM bench_row WHERE id <= :MAXID ORDER BY id";

// The parameter is the statement's placeholder without its colon, and the columns stand in the
// order of the SELECT list. Change kSelect and this list together.
server::ProviderRegistry benchProvider() {
    server::Provider rows;
    rows.sql = kSelect;
    rows.params = {{"MAXID", Type::Integer}};
    rows.columns = {{"ID", Type::Integer},     {"FIRSTNAME", Type::String}, {"LASTNAME", Type::String},
                    {"STAMP", Type::DateTime}, {"ACTIVITY", Type::Integer}, {"ACTIVITYNAME", Type::String},
                    {"HOURS", Type::Float}};
    return {{"BENCH_Rows", rows}};
}

// Throws on failure, so a broken setup ends the run and no half-filled table is measured.
void exec(QSqlQuery& query) {
    if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
}

// Fills SQLite and PostgreSQL alike. Each value is derived from i, so both engines hold the same
// rows: i = 1000 gives Worker387, Familyname23, activity 0, "Harvesting", 0.25 hours and a stamp
// 97,000 seconds after the start, 2 November 08:56:40. The table must not exist yet, or CREATE
// fails and this throws.
void fill(QSqlDatabase& db) {
    QSqlQuery query(db);  // PostgreSQL prepares no CREATE
    if (!query.exec("CREATE TABLE bench_row (id INTEGER PRIMARY KEY, first_name TEXT, "
                    "last_name TEXT, stamp TIMESTAMP, activity INTEGER, activity_name TEXT, "
                    "hours REAL)"))
        throw std::runtime_error(query.lastError().text().toStdString());
    // One transaction around all the inserts; without it each of the 10,000 rows would be
    // committed on its own.
    db.transaction();
    query.prepare("INSERT INTO bench_row VALUES (?, ?, ?, ?, ?, ?, ?)");
    const QDateTime start(QDate(2026, 11, 1), QTime(6, 0));
    const char* const activities[] = {"Harvesting", "Deleafing tomatoes", "Packing line 2", "Crop registration"};
    for (int i = 1; i <= kRows; ++i) {
        query.addBindValue(i);
        query.addBindValue(QStringLiteral("Worker%1").arg(i % 613));
        query.addBindValue(QStringLiteral("Familyname%1").arg(i % 977));
        query.addBindValue(start.addSecs(i * 97));
        query.addBindValue(i % 40);
        query.addBindValue(QString::fromLatin1(activities[i % 4]));
        // Quarters from 0 to 9 are exact in binary, so a REAL column keeps them without rounding,
        // whatever its width.
        query.addBindValue(0.25 * (i % 37));
        exec(query);
    }
    db.commit();
}

// The SQLite side of the bench: a running server with the filled table and two users, and a client
// already logged on. The session is opened before the logon, and a refused logon throws, so no
// benchmark runs without a valid token.
struct Rig {
    Rig() : server(benchProvider()) {
        fill(server.db());
        server.addUser("super", "super-pass");
        interactiveUser();
        client.openSession();
        if (client.authenticate(server_test::kDatabase, "super", "super-pass") != "Passed.")
            throw std::runtime_error("bench authentication failed");
    }
    // A user hashed as a real site hashes (argon2id, interactive cost).
    void interactiveUser() {
        // The name is stored in upper case while the benchmark logs on as "site", so that logon
        // relies on the server matching the two.
        QSqlQuery query(server.db());
        query.prepare("INSERT INTO app_user (username, password_hash) VALUES ('SITE', ?)");
        query.addBindValue(QString::fromStdString(server::hashPassword("site-pass")));
        exec(query);
    }

    // Must stay above client, whose initializer asks this server for its port; members are built
    // in the order they are declared.
    RunningServer server;
    WireClient client{server.port()};
};

// Built at the first call, which the benchmarks make before their timed loop. Initialization of a
// local static is thread-safe, so of many client threads one builds it and the others wait.
Rig& rig() {
    static Rig instance;
    return instance;
}

// Prepares the statement anew in every pass, so the figure includes parsing and planning; the C
// API benchmarks prepare once, before their loops.
void BM_BareQuery10k(benchmark::State& state) {
    QSqlDatabase& db = rig().server.db();
    for (auto _ : state) {
        QSqlQuery query(db);
        // Set before the query runs, so that Qt need not keep rows already passed; the loop reads
        // strictly forwards.
        query.setForwardOnly(true);
        query.prepare(kSelect);
        query.bindValue(":MAXID", kRows);
        exec(query);
        int rows = 0;
        while (query.next()) {
            for (int c = 0; c < 7; ++c) benchmark::DoNotOptimize(query.value(c));
            ++rows;
        }
        if (rows != kRows) state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_BareQuery10k)->Unit(benchmark::kMillisecond);

// The engine's own floor: the same query through the sqlite3 C API, every
// cell read in its stored form.
void BM_Sqlite3CApi10k(benchmark::State& state) {
    // rig() has created and filled this file by the time its path is known. The connection opened
    // on it is a second one, read-only, beside the running server's.
    const QByteArray file = (rig().server.folder() + "/plant.sqlite").toUtf8();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the bench database");
        return;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &statement, nullptr);
    for (auto _ : state) {
        // Parameter 1 is :MAXID, the only one in the statement. Binding works here because the
        // statement is either fresh or was reset at the end of the previous pass.
        sqlite3_bind_int(statement, 1, kRows);
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < 7; ++c) {
                // The stored type picks the accessor, so SQLite converts no cell; text and
                // anything else go through the default branch.
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(statement, c)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(statement, c)); break;
                default: benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                }
            }
            ++rows;
        }
        sqlite3_reset(statement);
        if (rows != kRows) state.SkipWithError("wrong row count");
    }
    // Finalize before closing: sqlite3_close refuses a connection that still has an open
    // statement.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}
BENCHMARK(BM_Sqlite3CApi10k)->Unit(benchmark::kMillisecond);

// The answer written straight from the query, without HTTP.
void BM_OpenProviderInProcess10k(benchmark::State& state) {
    // Kept in a variable of its own because rows below is a reference into it.
    const server::ProviderRegistry registry = benchProvider();
    const server::Provider& rows = registry.at("BENCH_Rows");
    const std::vector<wire::Value> values{wire::Value::integer(kRows)};
    const auto db = server::db::openSqlite(rig().server.folder() + "/plant.sqlite");
    for (auto _ : state) benchmark::DoNotOptimize(server::openProvider(*db, rows, values));
}
BENCHMARK(BM_OpenProviderInProcess10k)->Unit(benchmark::kMillisecond);

// Received into one buffer that keeps its capacity, as a client that reuses
// its receive buffer does; the answer is fetched, not decoded.
void provider(benchmark::State& state, int maxId, WireClient& client) {
    // The request is built once, outside the loop, so encoding the parameters and headers is not
    // part of the timing.
    httplib::Request request;
    request.method = "POST";
    request.path = "/datasnap/provider/BENCH_Rows/open";
    request.headers.emplace("Authorization", "Bearer " + client.token());
    request.headers.emplace("Content-Type", "application/json");
    request.body = wire::encodeParams({{"MAXID", wire::Value::integer(maxId)}});
    std::string answer;
    // With a receiver set, the body arrives here in pieces and is joined in answer. Returning true
    // asks for the next piece; false would cancel the call.
    request.content_receiver = [&](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
        answer.append(data, length);
        return true;
    };
    for (auto _ : state) {
        // Without this the answers would pile up, and answer_bytes would count all of them instead
        // of the last one.
        answer.clear();
        httplib::Response response;
        httplib::Error error;
        if (!client.http().send(request, response, error) || response.status != 200)
            state.SkipWithError("provider call failed");
    }
    state.counters["answer_bytes"] = double(answer.size());
}

void BM_ServerProvider10k(benchmark::State& state) { provider(state, kRows, rig().client); }
BENCHMARK(BM_ServerProvider10k)->Unit(benchmark::kMillisecond);

// Ids start at 1, so a bound of 1 matches exactly one row.
void BM_ServerProvider1Row(benchmark::State& state) { provider(state, 1, rig().client); }
BENCHMARK(BM_ServerProvider1Row)->Unit(benchmark::kMicrosecond);

// The same rows in a database of their own on PostgreSQL, served as BENCHPG.
struct PostgresRig {
    // Without a cluster the constructor returns early with why set, and server and client stay
    // null; callers must test why before using either. Later failures throw instead.
    PostgresRig() {
        QString error;
        PostgresServer* cluster = PostgresServer::shared(&error);
        if (!cluster) {
            why = "no PostgreSQL cluster: " + error.toStdString();
            return;
        }
        const QString database = cluster->createDatabase(QStringLiteral("bench_rows"));
        location = cluster->location(database).toStdString();
        {
            // The inner block destroys this handle before removeDatabase is called, since Qt warns
            // about a connection still in use when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-rows-pg"));
            cluster->configure(db, database);
            if (!db.open() || !ensureSchema(db, &error))
                throw std::runtime_error("PostgreSQL bench database: " + error.toStdString());
            fill(db);
            server_test::addUser(db, "super", "super-pass");
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-rows-pg"));
        // BENCHPG is added to the databases the configuration already has. The callback reads
        // location, which must therefore be set before the server is made.
        server = std::make_unique<RunningServer>(benchProvider(), [this](server::Config& config) {
            config.databases.push_back({"BENCHPG", QStringLiteral("QPSQL"), QString::fromStdString(location)});
        });
        client = std::make_unique<WireClient>(server->port());
        client->openSession();
        if (client->authenticate("BENCHPG", "super", "super-pass") != "Passed.")
            throw std::runtime_error("bench authentication on PostgreSQL failed");
    }

    std::string why;
    std::string location;
    std::unique_ptr<RunningServer> server;
    std::unique_ptr<WireClient> client;
};

PostgresRig& postgresRig() {
    static PostgresRig instance;
    return instance;
}

// The engine's own floor on PostgreSQL: the same query through libpq, every
// cell read as the server sends it.
void BM_LibpqApi10k(benchmark::State& state) {
    if (!postgresRig().why.empty()) return state.SkipWithError(postgresRig().why.c_str());
    PGconn* db = PQconnectdb(postgresRig().location.c_str());
    // libpq knows numbered placeholders, not named ones: the condition becomes "id <= $1".
    const std::string sql = QString::fromLatin1(kSelect).replace(QStringLiteral(":MAXID"), QStringLiteral("$1")).toStdString();
    // No parameter types are given, so the server infers that of $1 from the comparison with id.
    // PQprepare returns a result that has to be cleared even when nobody reads it.
    PQclear(PQprepare(db, "rows", sql.c_str(), 1, nullptr));
    const std::string maxId = std::to_string(kRows);
    const char* values[] = {maxId.c_str()};
    for (auto _ : state) {
        // The null lengths and formats mean that the parameter goes as text, "10000", and the
        // final 0 asks for text results. The call returns once the whole result has arrived, so
        // the loops below read from memory.
        PGresult* result = PQexecPrepared(db, "rows", 1, values, nullptr, nullptr, 0);
        const int rows = PQntuples(result);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 7; ++c) {
                benchmark::DoNotOptimize(PQgetisnull(result, r, c));
                benchmark::DoNotOptimize(PQgetvalue(result, r, c));
                benchmark::DoNotOptimize(PQgetlength(result, r, c));
            }
        PQclear(result);
        if (rows != kRows) state.SkipWithError("wrong row count");
    }
    PQfinish(db);
}
BENCHMARK(BM_LibpqApi10k)->Unit(benchmark::kMillisecond);

void BM_ServerProvider10kPostgres(benchmark::State& state) {
    if (!postgresRig().why.empty()) return state.SkipWithError(postgresRig().why.c_str());
    provider(state, kRows, *postgresRig().client);
}
BENCHMARK(BM_ServerProvider10kPostgres)->Unit(benchmark::kMillisecond);

// What a call pays to find its authenticated session in the session table, on its own.
void BM_SessionLookup(benchmark::State& state) {
    // Uses the rig's session store but its own Sessions object, called directly. The session is
    // opened and given its login before the loop, which leaves touch as the one thing timed.
    const server::DatabaseConfig store = rig().server.served();
    server::Databases databases({store});
    server::Sessions sessions(databases, store, std::chrono::minutes(30), server::PendingSessions{});
    const std::string token = sessions.open("127.0.0.1").value();
    sessions.remember(token, {server_test::kDatabase, "SUPER", "tag"});
    std::optional<server::SessionLogin> login;
    for (auto _ : state)
        if (sessions.touch(token, &login) != server::SessionLookup::Found) state.SkipWithError("session not found");
}
BENCHMARK(BM_SessionLookup)->Unit(benchmark::kMicrosecond);

// Answers every request with the same bytes, at once, on the thread the
// front gives it.
class FixedAnswer final : public server::front::Application {
public:
    explicit FixedAnswer(std::string body) : body_(std::move(body)) {}
    server::front::BodyLimits bodyLimits(const server::front::Request&) const override { return {4096, 4096}; }
    bool authenticated(const server::front::Request&) override { return false; }
    void handle(server::front::Request, server::front::Reply reply) override {
        reply(server::front::Answer{200, body_, {}, {}});
    }

private:
    // Constant after construction, so calls of handle can share it without a lock.
    const std::string body_;
};

// Runs the front on a thread of its own. The port is known once bind returns, and the constructor
// waits until the front is running, so a caller can connect as soon as it has the object.
struct TrivialServer {
    explicit TrivialServer(std::string body) : application(std::move(body)), front(config(), application) {
        port = front.bind();
        thread = std::thread([this] { front.run(); });
        while (!front.isRunning()) std::this_thread::yield();
    }
    // Stop first, so that run returns and the join can finish; a thread destroyed while still
    // joinable would terminate the program.
    ~TrivialServer() {
        front.stop();
        thread.join();
    }
    // A static, so that the configuration outlives any front that keeps a reference to it.
    static const server::Config& config() {
        static const server::Config served = [] {
            server::Config c;
            // Port 0 lets the system choose a free port; bind returns the one it got.
            c.port = 0;
            return c;
        }();
        return served;
    }

    // Declared before front, which takes it at construction, so it is built first and destroyed
    // last.
    FixedAnswer application;
    server::front::HttpFront front;
    std::thread thread;
    int port = 0;
};

const std::string kOneRowPath = "/datasnap/provider/BENCH_Rows/open";

std::string oneRowParams() { return wire::encodeParams({{"MAXID", wire::Value::integer(1)}}); }

// Fetches the one-row answer once from the real server and serves those bytes from then on. The
// first call therefore also builds the rig.
TrivialServer& trivial() {
    static TrivialServer instance([] {
        load::HttpConnection connection("127.0.0.1", rig().server.port());
        return connection.post(kOneRowPath, "Bearer " + rig().client.token(), oneRowParams()).body;
    }());
    return instance;
}

// "0-6" or "3,5,7-9"; empty: any.
bool pinTo(const char* cpus) {
    // False means the affinity was left alone: no list, a malformed list or a refused call.
    // "3,5,7-9" takes three passes, setting 3, then 5, then 7, 8 and 9; the mask is applied after
    // the whole list has parsed.
    if (!cpus || !*cpus) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const char* p = cpus; *p;) {
        char* end = nullptr;
        const long first = std::strtol(p, &end, 10);
        // No digits were read, as in "a,1"; without this test p would never advance.
        if (end == p) return false;
        long last = first;
        if (*end == '-') {
            const char* from = end + 1;
            last = std::strtol(from, &end, 10);
            if (end == from) return false;
        }
        for (long cpu = first; cpu <= last; ++cpu) CPU_SET(int(cpu), &set);
        if (*end == ',')
            ++end;
        else if (*end)
            return false;
        p = end;
    }
    // Applies to the calling thread. Threads it starts later inherit the mask, which is why main
    // pins itself before the servers start.
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

// Every client thread its own kept-alive connection. p50_us: the median
// call of a client (the clients' mean); calls_per_s: the rate of all.
void calls(benchmark::State& state, int port, const std::string& authorization) {
    using Clock = std::chrono::steady_clock;
    pinTo(std::getenv("ULMIRA_BENCH_CLIENT_CPUS"));
    // Made before the loop, so all calls of this thread share one connection.
    load::HttpConnection connection("127.0.0.1", port);
    const std::string params = oneRowParams();
    std::vector<double> micros;
    const Clock::time_point first = Clock::now();
    for (auto _ : state) {
        const Clock::time_point sent = Clock::now();
        if (connection.post(kOneRowPath, authorization, params).status != 200) state.SkipWithError("call failed");
        // The clock is read before push_back runs, so growing the vector does not count in this
        // sample, though it does count in seconds below.
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - first).count();
    // Puts the middle sample in place without a full sort: index 2 of 5 samples, and also of 4,
    // the upper of the two middle ones. It needs at least one sample.
    std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
    state.counters["p50_us"] = benchmark::Counter(micros[micros.size() / 2], benchmark::Counter::kAvgThreads);
    // A plain counter is summed over the threads: 14 clients at 1,000 calls per second each report
    // 14,000.
    state.counters["calls_per_s"] = benchmark::Counter(double(micros.size()) / seconds);
}

void BM_TrivialServer1Row(benchmark::State& state) { calls(state, trivial().port, {}); }
// A client spends most of a call waiting, which CPU time would miss, so wall-clock time is used.
BENCHMARK(BM_TrivialServer1Row)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->Threads(14);

void BM_Provider1RowClients(benchmark::State& state) {
    // All clients send the same token: one session, used over as many connections as there are
    // threads.
    calls(state, rig().server.port(), "Bearer " + rig().client.token());
}
BENCHMARK(BM_Provider1RowClients)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->Threads(14);

// Logs on again and again over the rig's single client and session. The two benchmarks below
// differ in the user, and so in the cost of the stored hash.
void authentication(benchmark::State& state, const char* user, const char* password) {
    for (auto _ : state)
        if (rig().client.authenticate(server_test::kDatabase, user, password) != "Passed.")
            state.SkipWithError("authentication failed");
}

// Argon2id of the smallest cost: what the protocol and server add.
void BM_AuthenticationTestMinimalHash(benchmark::State& state) { authentication(state, "super", "super-pass"); }
BENCHMARK(BM_AuthenticationTestMinimalHash)->Unit(benchmark::kMicrosecond);

// Argon2id of interactive cost, as stored for real and demo users.
void BM_AuthenticationTestInteractiveHash(benchmark::State& state) { authentication(state, "site", "site-pass"); }
BENCHMARK(BM_AuthenticationTestInteractiveHash)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The servers' threads start on the server CPUs and keep them.
    if (pinTo(std::getenv("ULMIRA_BENCH_SERVER_CPUS"))) {
        // Started now, while this thread is pinned to the server CPUs. trivial() builds the SQLite
        // rig on its way, so its server starts here too.
        trivial();
        postgresRig();
        // Moves the main thread off the server CPUs; servers already running keep theirs. With the
        // client list unset it would stay where it is, so set both variables together.
        pinTo(std::getenv("ULMIRA_BENCH_CLIENT_CPUS"));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
