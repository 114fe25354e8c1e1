// A real ulmira-server process under writes when it is killed, when its disk
// fills up, and while a backup is taken: every acknowledged write is there
// afterwards, none twice, the database is intact, and the server goes on; a
// full disk refuses the writes alone, while logins and reads go on.
#include "load_run.h"
#include "postgres_server.h"
#include "running_server.h"
#include "server_process.h"
#include "tablet.h"
#include "wire_client.h"

#include "schema/schema.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace server_test {
namespace {

using namespace std::chrono_literals;

// Belongs to the user added as "super", whom the tablets log in as "SUPER".
const std::string kPassword = "super-pass";

// What the writers learned about their calls. An acknowledged action must be in the database; an
// unanswered one may or may not be, since the answer can be lost after the commit. The mutex
// guards both lists, while count is atomic so that a test can poll it without the lock.
struct Writes {
    std::mutex mutex;
    std::vector<std::string> acknowledged, unanswered;
    std::atomic<int> count{0};
};

// Makes the plant database on the engine under test, its schema made, and
// opens the test's connection to it.
using PlantMaker = std::function<server::DatabaseConfig(const QString& connectionName, QSqlDatabase* db)>;

// The folder is captured by value, so the maker can outlive the argument it was made from.
PlantMaker plantIn(const QString& folder) {
    return [folder](const QString& name, QSqlDatabase* db) { return createPlantDatabase(folder, name, db); };
}

// A plant with the user SUPER and a server process on it.
class ServedPlant {
public:
    explicit ServedPlant(const QString& plantFolder) : ServedPlant(plantIn(plantFolder)) {}
    explicit ServedPlant(const PlantMaker& make) {
        // Qt keeps connections in one registry by name, so each plant needs a name of its own. The
        // user is added here, before a server process exists; start must come before anything that
        // uses server_.
        static std::atomic<int> count{0};
        connectionName_ = QStringLiteral("served-plant-%1").arg(count++);
        served_ = make(connectionName_, &db_);
        addUser(db_, "super", kPassword);
    }
    // The order matters. The server goes first, then db_ is replaced by an empty handle, because
    // removeDatabase needs a connection that no handle refers to any more.
    ~ServedPlant() {
        server_.reset();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }

    void start(std::map<std::string, int> settings = {}) {
        const server::DatabaseConfig& served = served_;
        // Reset by itself first: the assignment below would otherwise build the new process on the
        // same folder while the old object is still there.
        server_.reset();
        server_ = std::make_unique<load::ServerProcess>(
            load::ServerSetup{ULMIRA_SERVER_BINARY,
                              folder_.path().toStdString(),
                              {served.driver.toStdString(), served.location.toStdString()},
                              std::move(settings),
                              {}});
    }
    load::ServerProcess& server() { return *server_; }
    const server::DatabaseConfig& served() const { return served_; }
    QString folder() const { return folder_.path(); }
    // Gives -1 when the statement fails or returns no row, a value that COUNT(*) cannot have, so a
    // polling loop waiting for more rows simply goes on.
    int count(const QString& statement) {
        QSqlQuery query(db_);
        return query.exec(statement) && query.next() ? query.value(0).toInt() : -1;
    }

    // The tablet is tied to the port and transport account of the process running now, so a new
    // one is made after each start.
    std::unique_ptr<load::Tablet> tablet() {
        auto tablet = std::make_unique<load::Tablet>(
            "127.0.0.1", server_->port(),
            load::Credentials{server_->transportUser(), server_->transportPassword(), kDatabase, "SUPER", kPassword});
        tablet->login();
        return tablet;
    }

    // Reads both lists without taking the lock, so the writers must have been joined before.
    load::WriteCount count(const std::string& marker, Writes& writes) {
        return load::countWrites(server_->database(), marker, writes.acknowledged, writes.unanswered);
    }

    // "ok" when SQLite finds nothing wrong with the file.
    std::string integrity() {
        QSqlQuery query(db_);
        if (!query.exec("PRAGMA integrity_check") || !query.next()) return "cannot check";
        return query.value(0).toString().toStdString();
    }

private:
    // The server process's own folder, apart from the one the plant's database is made in.
    QTemporaryDir folder_;
    QString connectionName_;
    QSqlDatabase db_;
    server::DatabaseConfig served_;
    std::unique_ptr<load::ServerProcess> server_;
};

// Writes access-log entries until the server stops answering.
void writeUntilGone(load::Tablet& tablet, const std::string& marker, Writes& writes) {
    // The call number makes each action distinct, as in "killed t3 c17", so a lost write and a
    // doubled one can be told apart. The first exception of a standard type ends the loop, so a
    // writer leaves at most one unanswered action.
    for (int call = 0;; ++call) {
        const std::string action = marker + " c" + std::to_string(call);
        try {
            tablet.logAccess(217, action);
        } catch (const std::exception&) {
            std::lock_guard lock(writes.mutex);
            writes.unanswered.push_back(action);
            return;
        }
        // The action is listed only after logAccess has returned, that is, once the server has
        // answered. count grows after the list does, so a count of 400 means that 400 actions are
        // already listed.
        std::lock_guard lock(writes.mutex);
        writes.acknowledged.push_back(action);
        ++writes.count;
    }
}

TEST(Durability, AServerKilledDuringWritesKeepsEveryAcknowledgedWriteAndServesAgain) {
    QTemporaryDir dir;
    ServedPlant served(dir.path());
    served.start({{"workers", 4}});
    Writes writes;
    const std::string marker = "killed";
    // The writers hold references to the tablets: the unique_ptrs keep each tablet at one address
    // while the vector grows, and being declared first the tablets outlive the threads.
    std::vector<std::unique_ptr<load::Tablet>> tablets;
    std::vector<std::jthread> writers;
    for (int i = 0; i < 8; ++i) {
        tablets.push_back(served.tablet());
        writers.emplace_back(writeUntilGone, std::ref(*tablets.back()), marker + " t" + std::to_string(i),
                             std::ref(writes));
    }
    // Waits for 400 writes, at most 30 s (3000 times 10 ms), so that the kill falls into a running
    // load and not into its start.
    for (int i = 0; i < 3000 && writes.count < 400; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_GE(writes.count, 400) << "the writes did not get going";
    // SIGKILL cannot be caught, so the server gets no chance to finish or flush anything. A write
    // that was acknowledged before it reached the database would be missing below.
    served.server().stop(SIGKILL);
    // Destroying the jthreads joins them. Each ends at its first failed call, and after that the
    // lists no longer change.
    writers.clear();

    const load::WriteCount count = served.count(marker, writes);
    EXPECT_GE(count.acknowledged, 400);
    EXPECT_EQ(count.missing, 0);
    EXPECT_EQ(count.doubled, 0);
    if (!onPostgres()) {
        EXPECT_EQ(served.integrity(), "ok");
    }

    // The same folder and database as before the kill, with nothing repaired in between.
    served.start();
    const auto again = served.tablet();
    EXPECT_NO_THROW(again->logAccess(217, "after the kill"));
}

// A hang that depends on timing may not show the first time, hence five rounds, with eight network
// threads of which some are likely to be waiting. What was stored is not checked here.
TEST(Durability, SigtermUnderLoadStopsTheServer) {
    QTemporaryDir dir;
    ServedPlant served(dir.path());
    // The stop once hung when a signal arrived while a network thread waited.
    for (int round = 0; round < 5; ++round) {
        served.start({{"network_threads", 8}});
        // New for each round, so that count starts at 0 and the wait below is for this round's
        // writes.
        Writes writes;
        std::vector<std::unique_ptr<load::Tablet>> tablets;
        std::vector<std::jthread> writers;
        for (int i = 0; i < 4; ++i) {
            tablets.push_back(served.tablet());
            writers.emplace_back(writeUntilGone, std::ref(*tablets.back()), "sigterm t" + std::to_string(i),
                                 std::ref(writes));
        }
        for (int i = 0; i < 3000 && writes.count < 50; ++i) std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(served.server().stop(SIGTERM)) << "round " << round;
        writers.clear();
    }
}

// One of the cluster's databases by its libpq text: "... port=N dbname=D ...".
QString locationValue(const QString& location, const QString& key) {
    // In "port=5433 dbname=plant" the key "port" matches the first pair and gives "5433". The "="
    // is part of the match, so "port" does not match a longer key such as "portal". Values must
    // hold no spaces, as the text is split at them.
    for (const QString& pair : location.split(' ', Qt::SkipEmptyParts))
        if (pair.startsWith(key + "=")) return pair.mid(key.size() + 1);
    return {};
}

// Runs a program to its end; its output when it fails.
std::string run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Error messages mostly go to the error channel; merged, they end up in the text that is
    // returned.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false when the program could not be started, so a missing program is reported here.
    if (!process.waitForFinished(120000)) return "did not end: " + program.toStdString();
    // The exit code means something only after a normal exit, so a crash is ruled out first. An
    // empty result stands for success; a failure is never empty, as it carries at least the
    // program's name.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return {};
    return program.toStdString() + ": " + process.readAll().toStdString();
}

// A backup as docs/operations.md takes it, restored as a new database: on
// SQLite `ulmira-server --backup` while the server runs, the copy then put
// in place of a database; on PostgreSQL pg_dump and pg_restore.
load::DatabaseLocation backUpAndRestore(ServedPlant& served, const QString& folder, std::string* failure) {
    // A failure is handed back as text and not asserted here: the caller still has a load running
    // and joins it before it looks at the text.
    if (!onPostgres()) {
        const QString copy = QDir(folder).filePath("backup.sqlite");
        *failure = run(ULMIRA_SERVER_BINARY, {"--config", QString::fromStdString(served.server().configFile()),
                                              "--backup", copy});
        const QString restored = QDir(folder).filePath("restored.sqlite");
        // The server later runs on a second copy, so the backup itself stays as it was taken.
        // QFile::copy does not overwrite, so the target must not exist yet.
        if (failure->empty() && !QFile::copy(copy, restored)) *failure = "cannot copy the backup";
        return {"QSQLITE", restored.toStdString()};
    }
    QString why;
    PostgresServer* cluster = PostgresServer::shared(&why);
    if (!cluster) {
        *failure = why.toStdString();
        return {};
    }
    // Port and database name are read from the location the server itself uses, so pg_dump reads
    // the very database that is being written to.
    const QString location = served.served().location;
    const QString bin = PostgresServer::programFolder() + "/";
    // Made with -Fc, the custom format, because pg_restore does not read a plain SQL dump.
    const QString dump = QDir(folder).filePath("backup.dump");
    const QStringList connection{"-h", "127.0.0.1", "-p", locationValue(location, "port"), "-U", "postgres"};
    *failure = run(bin + "pg_dump", connection + QStringList{"-Fc", "-f", dump, locationValue(location, "dbname")});
    // pg_restore with -d fills a database that exists, so an empty one is made first. By default
    // it goes on after an error; --exit-on-error keeps a partial restore from passing for a whole
    // one.
    const QString restored = cluster->createDatabase("restored");
    if (failure->empty())
        *failure = run(bin + "pg_restore", connection + QStringList{"--no-owner", "--exit-on-error", "-d", restored, dump});
    return {"QPSQL", cluster->location(restored).toStdString()};
}

// Two loads tell two cases apart. "backup before" has ended when the backup starts, so the copy
// must hold all of it; "backup during" is still running, so the copy holds a part. The live
// database is checked as well, since a backup must not cost the server a write.
TEST(Durability, ABackupTakenUnderWritesHoldsEveryWriteAcknowledgedBeforeItAndRestores) {
    QTemporaryDir dir;
    ServedPlant served(dir.path());
    served.start({{"workers", 4}});
    // 50 tablets of 200 calls each, half of them writes, for at most 6 s: a
    // SQLite file on a slow disk takes that many commits longer. The writes
    // before the backup all run, however long their 50 logins take.
    const auto load = [&](const std::string& marker, int calls, std::chrono::seconds bound) {
        load::RunOptions options;
        options.port = served.server().port();
        options.credentials = {served.server().transportUser(), served.server().transportPassword(), kDatabase,
                               "SUPER", kPassword};
        options.sessions = 50;
        options.callsPerSession = calls;
        options.duration = bound;
        options.mix = load::Mix::MenuLog;
        options.marker = marker;
        return load::run(options);
    };
    const load::RunResult before = load("backup before", 10, 120s);
    // Filled by the thread and not read before the join. Declared ahead of writer, so it is still
    // there if the test returns early and the jthread joins in its destructor.
    load::RunResult during;
    std::jthread writer([&] { during = load("backup during", 200, 6s); });
    // Waits for 500 stored writes, at most 30 s. That is a tenth of the 5000 the load can make (50
    // tablets, 200 calls, half of them writes), so much of it is still to come when the backup
    // starts.
    for (int i = 0; i < 3000 && served.count("SELECT COUNT(*) FROM module_log WHERE action LIKE 'backup during%'") < 500;
         ++i)
        std::this_thread::sleep_for(10ms);
    std::string failure;
    const load::DatabaseLocation restored = backUpAndRestore(served, dir.path(), &failure);
    // Taken right after the backup and before the join: a count below 5000 shows that the load
    // still had writes to make when the backup ended.
    const int writtenAfter = served.count("SELECT COUNT(*) FROM module_log WHERE action LIKE 'backup during%'");
    writer.join();
    ASSERT_EQ(failure, "");
    ASSERT_EQ(before.phases.size(), 1u);
    ASSERT_EQ(during.phases.size(), 1u);
    EXPECT_TRUE(before.phases[0].errors.empty() && during.phases[0].errors.empty());
    EXPECT_LT(writtenAfter, 50 * 100) << "the load was over before the backup ended";

    // Everything acknowledged before the backup began is in it, once; of the
    // writes during it, some are in it and none twice.
    const load::WriteCount earlier =
        load::countWrites(restored, "backup before", before.phases[0].acknowledged, before.phases[0].unanswered);
    // 50 tablets of 10 calls, half of them writes, make 250.
    EXPECT_EQ(earlier.acknowledged, 50 * 5);
    EXPECT_EQ(earlier.missing, 0);
    EXPECT_EQ(earlier.doubled, 0);
    const load::WriteCount meanwhile =
        load::countWrites(restored, "backup during", during.phases[0].acknowledged, during.phases[0].unanswered);
    // Acknowledged less missing is the number found in the copy. Writes acknowledged after the
    // copy's moment are rightly absent from it, so missing is not expected to be 0 here, only in
    // the live database below.
    EXPECT_GT(meanwhile.acknowledged - meanwhile.missing, 0);
    EXPECT_EQ(meanwhile.doubled, 0);
    const load::WriteCount live = load::countWrites(served.server().database(), "backup during",
                                                    during.phases[0].acknowledged, during.phases[0].unanswered);
    EXPECT_EQ(live.missing, 0);

    // The restored database serves: a tablet logs in and writes.
    QTemporaryDir restoredFolder;
    // A new folder and default settings: of the first server nothing but the restored database is
    // carried over.
    load::ServerProcess again({ULMIRA_SERVER_BINARY, restoredFolder.path().toStdString(), restored, {}, {}});
    load::Tablet tablet("127.0.0.1", again.port(),
                        {again.transportUser(), again.transportPassword(), kDatabase, "SUPER", kPassword});
    EXPECT_NO_THROW(tablet.login());
    EXPECT_NO_THROW(tablet.logAccess(217, "after the restore"));
}

// A small filesystem of its own for the database, made for the test and
// removed after it; needs root.
class SmallDisk {
public:
    // Does not throw when the disk cannot be had: the reason stays in why_ for the test to skip
    // with. An empty why_ means that the disk is mounted.
    SmallDisk() {
        if (geteuid() != 0) {
            why_ = "mounting a small filesystem needs root";
            return;
        }
        if (!dir_.isValid() ||
            mount("tmpfs", dir_.path().toUtf8().constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m") != 0)
            why_ = std::string("a small tmpfs cannot be mounted here: ") + std::strerror(errno);
    }
    ~SmallDisk() {
        // Runs before dir_ is destroyed, so the mount is gone when the folder is removed.
        // MNT_DETACH works even if a process still has a file open there, where a plain unmount
        // would fail as busy.
        if (why_.empty()) umount2(dir_.path().toUtf8().constData(), MNT_DETACH);
    }
    const std::string& whyNot() const { return why_; }
    QString folder() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    // Fills what is left with one file.
    void fill() {
        // Each 4 KiB block is flushed at once, so the block that no longer fits is the one that
        // ends the loop. Nothing but a failed write ends it, so the disk must be mounted, which
        // whyNot tells.
        std::ofstream filler(file("filler").toStdString(), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    // The filler's stream was closed when fill returned, so removing the file gives its space back
    // at once.
    void makeRoom() { QFile::remove(file("filler")); }

private:
    QTemporaryDir dir_;
    std::string why_;
};

// On PostgreSQL the plant's tables go to a tablespace on the small disk; the
// cluster's own files stay where they are. Dropped with the object.
class TablespacePlant {
public:
    explicit TablespacePlant(const QString& folder) : folder_(QDir(folder).filePath("pg")) {}
    ~TablespacePlant() {
        // The name is set only by make, so in the SQLite pass there is nothing to drop. The
        // database goes before the tablespace, which can be dropped only when it is empty.
        if (name_.isEmpty()) return;
        admin([&](QSqlQuery& query) {
            query.exec("DROP DATABASE IF EXISTS " + name_);
            query.exec("DROP TABLESPACE IF EXISTS " + name_);
        });
    }

    server::DatabaseConfig make(const QString& connectionName, QSqlDatabase* db) {
        QString why;
        cluster_ = PostgresServer::shared(&why);
        if (!cluster_) throw std::runtime_error("no PostgreSQL cluster: " + why.toStdString());
        static std::atomic<int> made{0};
        // The process id keeps test processes apart, the counter the plants within one. Letters,
        // digits and underscores alone let the name stand unquoted in the SQL.
        name_ = QStringLiteral("full_disk_%1_%2").arg(::getpid()).arg(made++);
        // PostgreSQL does not create a tablespace's folder itself; it must be there before the
        // statement below.
        QDir().mkpath(folder_);
        // The cluster's account must own the tablespace's folder.
        for (const char* account : {"postgres", "nobody"})
            if (const passwd* owner = ::getpwnam(account); owner && ::geteuid() == 0) {
                // Stops at the first account that exists and can be given the folder: "postgres"
                // if there is one, else "nobody".
                if (::chown(QFile::encodeName(folder_).constData(), owner->pw_uid, owner->pw_gid) == 0) break;
            }
        // Each statement is sent by itself, since neither may run inside a transaction block. The
        // tablespace becomes the new database's default, so the tables that ensureSchema makes
        // land on the small disk.
        admin([&](QSqlQuery& query) {
            for (const QString& statement : {"CREATE TABLESPACE " + name_ + " LOCATION '" + folder_ + "'",
                                             "CREATE DATABASE " + name_ + " TABLESPACE " + name_})
                if (!query.exec(statement))
                    throw std::runtime_error("postgres: " + query.lastError().text().toStdString());
        });
        *db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        cluster_->configure(*db, name_);
        QString error;
        if (!db->open() || !ensureSchema(*db, &error))
            throw std::runtime_error("postgres: " + db->lastError().text().toStdString() + error.toStdString());
        return {kDatabase, QStringLiteral("QPSQL"), cluster_->location(name_)};
    }

private:
    void admin(const std::function<void(QSqlQuery&)>& work) {
        const QString connection = "admin-" + name_;
        {
            // Connects to the database "postgres", because a session cannot drop the database it
            // is connected to. The inner block ends the query and the handle before removeDatabase
            // needs the connection unused.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            cluster_->configure(db, QStringLiteral("postgres"));
            if (!db.open()) throw std::runtime_error("postgres: " + db.lastError().text().toStdString());
            QSqlQuery query(db);
            work(query);
        }
        QSqlDatabase::removeDatabase(connection);
    }

    const QString folder_;
    // Null until make has run; shared with other tests and not deleted here.
    PostgresServer* cluster_ = nullptr;
    QString name_;
};

// Compared whole, so the status and the wording shown to the user are both fixed. 507 is HTTP's
// Insufficient Storage.
const std::string kDiskFull =
    "status 507: The server's disk is full, so nothing was stored. Tell the site's administrator.";

TEST(Durability, AFullDiskRefusesTheWritesAloneAndWritesResumeWithRoom) {
    SmallDisk disk;
    if (!disk.whyNot().empty()) GTEST_SKIP() << disk.whyNot();
    // Teardown runs in the reverse order of these declarations: the served plant lets go of its
    // server and connection, then the database and tablespace are dropped, and the disk is
    // unmounted last.
    TablespacePlant tablespace(disk.folder());
    ServedPlant served(
        onPostgres() ? PlantMaker([&](const QString& name, QSqlDatabase* db) { return tablespace.make(name, db); })
                     : plantIn(disk.folder()));
    // A session's last use is written back after two seconds.
    served.start({{"session_idle_minutes", 1}});
    const auto tablet = served.tablet();
    Writes writes;
    tablet->logAccess(217, "full before");
    writes.acknowledged.push_back("full before");

    disk.fill();
    std::string refusal;
    // A full disk need not stop the very first write, as the database can still have room in space
    // it already holds. The 200 dashes use that up sooner, and the loop ends at the first refusal
    // or after 5000 calls.
    for (int call = 0; call < 5000 && refusal.empty(); ++call) {
        const std::string action = "full during c" + std::to_string(call);
        try {
            tablet->logAccess(217, action + std::string(200, '-'));
            // Listed with its dashes, exactly as it was sent, so that the count finds it.
            writes.acknowledged.push_back(action + std::string(200, '-'));
        } catch (const load::CallFailed& failed) {
            refusal = failed.what();
            writes.unanswered.push_back(action + std::string(200, '-'));
        }
    }
    EXPECT_EQ(refusal, kDiskFull);
    EXPECT_NO_THROW(tablet->readMenu());
    // Past the two seconds, so the read that follows is one whose last use is due to be written
    // back.
    std::this_thread::sleep_for(2100ms);
    EXPECT_NO_THROW(tablet->readMenu()) << "its last-use write fails quietly";

    // A session made from nothing on the full disk: the transport account opens it, then the basic
    // credentials are cleared and the token from the answer takes their place for the login and
    // the menu.
    WireClient newcomer(served.server().port());
    newcomer.http().set_basic_auth(served.server().transportUser(), served.server().transportPassword());
    const auto opened = newcomer.http().Post("/datasnap/session");
    ASSERT_TRUE(opened && opened->status == 200);
    newcomer.http().set_basic_auth("", "");
    newcomer.setToken(wire::decodeSession(opened->body));
    EXPECT_EQ(newcomer.authenticate(kDatabase, "super", kPassword), "Passed.") << "a login needs no room";
    EXPECT_EQ(newcomer.provider("DSP_0003_GetMenu", "open", {{"USERNAME", wire::Value::string("SUPER")}}).status, 200);

    disk.makeRoom();
    // The same tablet and session as before, with no restart and no new login.
    EXPECT_NO_THROW(tablet->logAccess(217, "full after"));
    writes.acknowledged.push_back("full after");
    // Stopped first, so that nothing writes during the checks. The process object remains, and
    // count can still ask it for the database.
    served.server().stop(SIGTERM);
    const load::WriteCount count = served.count("full", writes);
    EXPECT_EQ(count.missing, 0);
    EXPECT_EQ(count.doubled, 0);
    // A refusal is a definite answer, unlike one that was lost, so here the unanswered action must
    // not be in the database.
    EXPECT_EQ(count.unansweredStored, 0) << "the refused write was stored";
    if (!onPostgres()) {
        EXPECT_EQ(served.integrity(), "ok");
    }
}

}  // namespace
}  // namespace server_test
