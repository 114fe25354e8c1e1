// A site on PostgreSQL with a synchronous streaming standby, two server
// processes whose database location names both hosts, and HAProxy in front.
// The primary dies in the middle of the write load and the standby is
// promoted: the instances carry on against it without a restart, every
// acknowledged write is there, none twice, and no tablet's session is lost.
#include "load_run.h"
#include "postgres_server.h"
#include "running_server.h"
#include "server_process.h"
#include "tablet.h"

#include "schema/schema.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace server_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kPassword = "super-pass";
// Both instances are given the same one, so a tablet can log in whichever of them the balancer
// picks.
const std::string kTransportPassword = "failover-transport-secret";
constexpr int kTablets = 50;
constexpr int kCallsPerTablet = 200;
// Must stay even: the second test uses half as many tablets as workers, at two connections each.
constexpr int kWorkers = 4;

// A single attempt, closed again at once. On loopback a port without a listener refuses straight
// away, so this can be polled at short intervals.
bool accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

// HAProxy passing TCP through to the instances, each checked every 500 ms.
class Balancer {
public:
    static QString program() {
        // Searches these folders instead of PATH, which often lacks the sbin ones. The result is
        // empty when none has it, and the test then skips.
        return QStandardPaths::findExecutable(QStringLiteral("haproxy"), {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
    }

    explicit Balancer(const std::vector<int>& instances) : port_(freeLoopbackPort()) {
        QString config = QStringLiteral(
                             "global\n  maxconn 4096\n"
                             "defaults\n  mode tcp\n  timeout connect 2s\n  timeout client 90s\n"
                             "  timeout server 90s\n"
                             "listen ulmira\n  bind 127.0.0.1:%1\n  balance roundrobin\n")
                             .arg(port_);
        for (std::size_t i = 0; i < instances.size(); ++i)
            config += QStringLiteral("  server instance%1 127.0.0.1:%2 check inter 500ms\n").arg(i).arg(instances[i]);
        QFile file(dir_.filePath(QStringLiteral("haproxy.cfg")));
        // On failure HAProxy is not started, so running() is false and the test reports it.
        if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) return;
        // Closing writes out what is still buffered, so HAProxy reads the whole configuration.
        file.close();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(dir_.filePath(QStringLiteral("haproxy.log")));
        // With -db HAProxy stays in the foreground, so process_ is the balancer itself and
        // terminate reaches it.
        process_.start(program(), {QStringLiteral("-db"), QStringLiteral("-f"), file.fileName()});
        process_.waitForStarted();
        // Returns as soon as the port accepts, or after 10 s without a word; running() tells which
        // it was.
        for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline && !accepts(port_);)
            std::this_thread::sleep_for(20ms);
    }
    // HAProxy gets 5 s to end by itself before it is killed. The last wait sees the process gone
    // before its folder and log are removed.
    ~Balancer() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(5000);
    }
    int port() const { return port_; }
    bool running() const { return process_.state() == QProcess::Running && accepts(port_); }
    std::string log() const {
        QFile file(dir_.filePath(QStringLiteral("haproxy.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_;
};

// The caller must let go of its handles and then remove the connection by the same name.
QSqlDatabase connectTo(const PostgresServer& cluster, const QString& name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    cluster.configure(db, QStringLiteral("postgres"));
    if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
    return db;
}

// Gives -1 when the statement fails or has no row; the polling loops below take that as not there
// yet.
long long scalar(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    return query.exec(sql) && query.next() ? query.value(0).toLongLong() : -1;
}

// One tablet writing every 10 ms: when the site had no service.
class Probe {
public:
    explicit Probe(std::unique_ptr<load::Tablet> tablet)
        : tablet_(std::move(tablet)), thread_([this](std::stop_token stop) { run(stop); }) {}
    ~Probe() { thread_.request_stop(); }

    // The longest time between two successful writes, in seconds.
    double longestGap() {
        // Joining comes before the read, since the thread writes gap_ without a lock. May be
        // called once: a joined thread cannot be joined again.
        thread_.request_stop();
        thread_.join();
        return gap_;
    }

private:
    void run(std::stop_token stop) {
        // Counts as a success, so the time until the first real write is part of the measurement.
        Clock::time_point lastSuccess = Clock::now();
        for (int call = 0; !stop.stop_requested(); ++call) {
            try {
                tablet_->logAccess(217, "probe c" + std::to_string(call));
                const Clock::time_point now = Clock::now();
                // Measured from one success to the next: writes that succeed at 1.0 s and 4.5 s
                // with failures between them make a gap of 3.5 s. The pause and the call's own
                // time are included.
                gap_ = std::max(gap_, std::chrono::duration<double>(now - lastSuccess).count());
                lastSuccess = now;
            } catch (const std::exception&) {
            }
            std::this_thread::sleep_for(10ms);
        }
    }

    std::unique_ptr<load::Tablet> tablet_;
    double gap_ = 0;
    // Declared last, so the tablet and gap_ exist before the thread starts and are still there
    // when it is joined.
    std::jthread thread_;
};

// A primary with the schema and a user, and its streaming standby.
void startPair(PostgresServer& primary, PostgresServer& standby) {
    // A failed ASSERT leaves this function only, so each test asks HasFatalFailure after calling
    // it.
    QString error;
    ASSERT_TRUE(primary.start(&error)) << error.toStdString();
    {
        QSqlDatabase db = connectTo(primary, QStringLiteral("failover-setup"));
        ASSERT_TRUE(ensureSchema(db, &error)) << error.toStdString();
        addUser(db, "super", kPassword);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("failover-setup"));
    ASSERT_TRUE(standby.startStandbyOf(primary, &error)) << error.toStdString();
}

// libpq tries the hosts in turn and keeps the one that takes writes.
std::string bothHosts(const PostgresServer& primary, const PostgresServer& standby) {
    // The ports pair up with the hosts in order: port=5433,5434 means the primary on 5433 and the
    // standby on 5434. A standby is read-only until it is promoted, so the same text leads to the
    // primary before the failover and to the standby after it. The timeout holds for each host, so
    // one that does not answer costs about two seconds.
    return QStringLiteral(
               "host=127.0.0.1,127.0.0.1 port=%1,%2 dbname=postgres user=postgres "
               "target_session_attrs=read-write connect_timeout=2")
        .arg(primary.port())
        .arg(standby.port())
        .toStdString();
}

std::unique_ptr<load::ServerProcess> instanceOn(const QTemporaryDir& folder, const std::string& location) {
    return std::make_unique<load::ServerProcess>(load::ServerSetup{ULMIRA_SERVER_BINARY,
                                                                   folder.path().toStdString(),
                                                                   {"QPSQL", location},
                                                                   {{"workers", kWorkers}},
                                                                   {},
                                                                   kTransportPassword});
}

// The port is separate from the instance because it can be the balancer's or the other instance's;
// the instance gives only the transport user.
std::unique_ptr<load::Tablet> tabletOn(int port, const load::ServerProcess& instance) {
    auto tablet = std::make_unique<load::Tablet>(
        "127.0.0.1", port, load::Credentials{instance.transportUser(), kTransportPassword, kDatabase, "SUPER", kPassword});
    tablet->login();
    return tablet;
}

// The order of the steps carries the test. The standby must be synchronous before the load starts:
// otherwise a write could be acknowledged on the primary alone, die with it and count as missing.
TEST(Failover, ThePrimaryDiesUnderWritesAndTheInstancesGoOnOnThePromotedStandby) {
    if (!onPostgres()) GTEST_SKIP() << "the failover is PostgreSQL's; it runs in the PostgreSQL pass";
    if (PostgresServer::programFolder().isEmpty()) GTEST_SKIP() << "PostgreSQL is not installed";
    if (Balancer::program().isEmpty()) GTEST_SKIP() << "HAProxy is not installed (script/bootstrap installs it)";

    QString error;
    PostgresServer primary, standby;
    startPair(primary, standby);
    if (HasFatalFailure()) return;

    // A commit waits for the standby from here on.
    QSqlDatabase watch = connectTo(primary, QStringLiteral("failover-watch"));
    // ALTER SYSTEM only records the setting, and the reload below puts it into effect. '*' matches
    // a standby of any name. Neither result is looked at, as the poll that follows shows whether
    // it worked.
    scalar(watch, QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = '*'"));
    scalar(watch, QStringLiteral("SELECT pg_reload_conf()"));
    for (const auto deadline = Clock::now() + 30s;
         Clock::now() < deadline &&
         scalar(watch, QStringLiteral("SELECT COUNT(*) FROM pg_stat_replication WHERE sync_state = 'sync'")) != 1;)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(scalar(watch, QStringLiteral("SELECT COUNT(*) FROM pg_stat_replication WHERE sync_state = 'sync'")), 1)
        << "the standby did not become synchronous";

    const std::string location = bothHosts(primary, standby);
    // Declared before the instances, so the folders outlive the processes that work in them.
    QTemporaryDir folderA, folderB;
    const auto a = instanceOn(folderA, location), b = instanceOn(folderB, location);
    Balancer balancer({a->port(), b->port()});
    ASSERT_TRUE(balancer.running()) << "HAProxy did not start: " << balancer.log();

    // Writes through the balancer, so its gap is the one a tablet in the field would notice,
    // HAProxy's switching included.
    Probe probe(tabletOn(balancer.port(), *a));

    load::RunOptions options;
    options.port = balancer.port();
    options.credentials = {a->transportUser(), kTransportPassword, kDatabase, "SUPER", kPassword};
    options.sessions = kTablets;
    options.callsPerSession = kCallsPerTablet;
    options.duration = 120s;
    options.mix = load::Mix::MenuLog;
    options.marker = "failover";
    load::RunResult result;
    std::jthread load([&] { result = load::run(options); });

    // A fifth of the writes in, the primary's machine dies.
    const QString written = QStringLiteral("SELECT COUNT(*) FROM module_log WHERE action LIKE 'failover %'");
    long long beforeKill = 0;
    // 50 tablets of 200 calls make 5000 writes, as half the calls write; 50 * 200 / 10 = 1000 is a
    // fifth of them. The last count read stays in beforeKill for the check and the report below.
    for (const auto deadline = Clock::now() + 60s;
         Clock::now() < deadline && (beforeKill = scalar(watch, written)) < kTablets * kCallsPerTablet / 10;)
        std::this_thread::sleep_for(10ms);
    // The handle is dropped and the connection removed while its server still runs.
    watch = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("failover-watch"));
    const Clock::time_point killed = Clock::now();
    primary.kill();
    ASSERT_TRUE(standby.promote(&error)) << error.toStdString();
    const double promotedAfter = std::chrono::duration<double>(Clock::now() - killed).count();
    // The load ends before the probe is stopped, so the probe's gap covers the whole failover and
    // the return to service.
    load.join();
    const double gap = probe.longestGap();

    ASSERT_EQ(result.phases.size(), 1u);
    const load::PhaseResult& run = result.phases[0];
    for (const auto& [kind, count] : result.loginErrors) ADD_FAILURE() << count << " logins failed: " << kind;
    // Calls may fail while no server takes writes, so errors as such are allowed. A 401 or 403 is
    // not: it would mean that a session was refused instead of carried over.
    for (const auto& [kind, count] : run.errors) {
        EXPECT_EQ(kind.find("status 401"), std::string::npos) << count << " x " << kind;
        EXPECT_EQ(kind.find("status 403"), std::string::npos) << count << " x " << kind;
    }
    // The location names both hosts, so the count reaches the promoted standby. "failover p0"
    // picks out the load's writes and leaves out the probe's, which start with "probe".
    const load::WriteCount count =
        load::countWrites({"QPSQL", location}, "failover p0", run.acknowledged, run.unanswered);
    EXPECT_EQ(count.missing, 0);
    EXPECT_EQ(count.doubled, 0);
    EXPECT_GT(count.acknowledged, beforeKill) << "no write was acknowledged after the failover";

    // Both instances, never restarted, serve on the promoted standby.
    for (const int port : {a->port(), b->port()}) EXPECT_NO_THROW(tabletOn(port, *a)->logAccess(217, "after failover"));

    int errors = 0;
    for (const auto& [kind, times] : run.errors) errors += times;
    // The promotion time, the longest gap and the unanswered writes that were stored are reported
    // without a limit being held against them.
    std::printf(
        "failover: %d writes acknowledged (%lld before the kill), %d missing, %d doubled; %d calls failed, %d "
        "writes unanswered (%d of them stored); standby promoted %.2f s after the kill; longest time without a "
        "write %.2f s\n",
        count.acknowledged, beforeKill, count.missing, count.doubled, errors, count.unanswered,
        count.unansweredStored, promotedAfter, gap);
}

// A worker whose database connection sat idle through the failover finds it
// ended by the old primary and makes it again on the promoted standby before
// the call's first statement, so no call fails once the standby has taken over.
TEST(Failover, ConnectionsIdleThroughTheFailoverServeTheirFirstCallOnThePromotedStandby) {
    // No balancer and no synchronous commit here: no load runs through the failover, so one
    // instance and a plain streaming standby are enough.
    if (!onPostgres()) GTEST_SKIP() << "the failover is PostgreSQL's; it runs in the PostgreSQL pass";
    if (PostgresServer::programFolder().isEmpty()) GTEST_SKIP() << "PostgreSQL is not installed";

    PostgresServer primary, standby;
    startPair(primary, standby);
    if (HasFatalFailure()) return;
    QTemporaryDir folder;
    const auto instance = instanceOn(folder, bothHosts(primary, standby));
    // The workers take connections in turn and a tablet uses two (its login's
    // and its menu's): every worker reads the database once here.
    std::vector<std::unique_ptr<load::Tablet>> before;
    // Two tablets at two connections each reach all four workers. They are kept in the vector, so
    // they stay logged in while the primary dies.
    for (int i = 0; i < kWorkers / 2; ++i) before.push_back(tabletOn(instance->port(), *instance));

    primary.kill();
    QString error;
    ASSERT_TRUE(standby.promote(&error)) << error.toStdString();

    // The same number of logins as before the failover, so that the turn again comes round to all
    // four workers and their old connections.
    for (int i = 0; i < kWorkers / 2; ++i) {
        std::unique_ptr<load::Tablet> tablet;
        EXPECT_NO_THROW(tablet = tabletOn(instance->port(), *instance)) << "login " << i << " after the failover";
        // Null when the login threw. The expectation above does not end the test, so the remaining
        // logins are still tried.
        if (tablet) {
            EXPECT_NO_THROW(tablet->logAccess(217, "after failover")) << "tablet " << i;
        }
    }
}

}  // namespace
}  // namespace server_test
