// A real ulmira-server process under writes when it is killed, and when its
// disk fills up: every acknowledged write is there afterwards, none twice,
// the database is intact, and the server goes on.
#include "running_server.h"
#include "server_process.h"
#include "tablet.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

namespace server_test {
namespace {

using namespace std::chrono_literals;

const std::string kPassword = "super-pass";

struct Writes {
    std::mutex mutex;
    std::vector<std::string> acknowledged, unanswered;
    std::atomic<int> count{0};
};

// A plant with the user SUPER and a server process on it.
class ServedPlant {
public:
    explicit ServedPlant(const QString& plantFolder) {
        static std::atomic<int> count{0};
        connectionName_ = QStringLiteral("served-plant-%1").arg(count++);
        served_ = createPlantDatabase(plantFolder, connectionName_, &db_);
        addUser(db_, "super", kPassword);
    }
    ~ServedPlant() {
        server_.reset();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }

    void start(std::map<std::string, int> settings = {}) {
        const server::DatabaseConfig& served = served_;
        server_.reset();
        server_ = std::make_unique<load::ServerProcess>(
            load::ServerSetup{ULMIRA_SERVER_BINARY,
                              folder_.path().toStdString(),
                              {served.driver.toStdString(), served.location.toStdString()},
                              std::move(settings),
                              {}});
    }
    load::ServerProcess& server() { return *server_; }

    std::unique_ptr<load::Tablet> tablet() {
        auto tablet = std::make_unique<load::Tablet>(
            "127.0.0.1", server_->port(),
            load::Credentials{server_->transportUser(), server_->transportPassword(), kDatabase, "SUPER", kPassword});
        tablet->login();
        return tablet;
    }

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
    QTemporaryDir folder_;
    QString connectionName_;
    QSqlDatabase db_;
    server::DatabaseConfig served_;
    std::unique_ptr<load::ServerProcess> server_;
};

// Writes access-log entries until the server stops answering.
void writeUntilGone(load::Tablet& tablet, const std::string& marker, Writes& writes) {
    for (int call = 0;; ++call) {
        const std::string action = marker + " c" + std::to_string(call);
        try {
            tablet.logAccess(217, action);
        } catch (const std::exception&) {
            std::lock_guard lock(writes.mutex);
            writes.unanswered.push_back(action);
            return;
        }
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
    std::vector<std::unique_ptr<load::Tablet>> tablets;
    std::vector<std::jthread> writers;
    for (int i = 0; i < 8; ++i) {
        tablets.push_back(served.tablet());
        writers.emplace_back(writeUntilGone, std::ref(*tablets.back()), marker + " t" + std::to_string(i),
                             std::ref(writes));
    }
    for (int i = 0; i < 3000 && writes.count < 400; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_GE(writes.count, 400) << "the writes did not get going";
    served.server().stop(SIGKILL);
    writers.clear();

    const load::WriteCount count = served.count(marker, writes);
    EXPECT_GE(count.acknowledged, 400);
    EXPECT_EQ(count.missing, 0);
    EXPECT_EQ(count.doubled, 0);
    if (!onPostgres()) {
        EXPECT_EQ(served.integrity(), "ok");
    }

    served.start();
    const auto again = served.tablet();
    EXPECT_NO_THROW(again->logAccess(217, "after the kill"));
}

TEST(Durability, SigtermUnderLoadStopsTheServer) {
    QTemporaryDir dir;
    ServedPlant served(dir.path());
    // The stop once hung when a signal arrived while a network thread waited.
    for (int round = 0; round < 5; ++round) {
        served.start({{"network_threads", 8}});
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

// A small filesystem of its own for the database, made for the test and
// removed after it; needs root.
class SmallDisk {
public:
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
        if (why_.empty()) umount2(dir_.path().toUtf8().constData(), MNT_DETACH);
    }
    const std::string& whyNot() const { return why_; }
    QString folder() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    // Fills what is left with one file.
    void fill() {
        std::ofstream filler(file("filler").toStdString(), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    void makeRoom() { QFile::remove(file("filler")); }

private:
    QTemporaryDir dir_;
    std::string why_;
};

TEST(Durability, AFullDiskFailsTheWriteCleanlyReadsGoOnAndWritesResumeWithRoom) {
    if (onPostgres()) GTEST_SKIP() << "the full disk is a SQLite file's; PostgreSQL's disk is the cluster's";
    SmallDisk disk;
    if (!disk.whyNot().empty()) GTEST_SKIP() << disk.whyNot();
    ServedPlant served(disk.folder());
    served.start();
    const auto tablet = served.tablet();
    Writes writes;
    tablet->logAccess(217, "full before");
    writes.acknowledged.push_back("full before");

    disk.fill();
    std::string refusal;
    for (int call = 0; call < 2000 && refusal.empty(); ++call) {
        const std::string action = "full during c" + std::to_string(call);
        try {
            tablet->logAccess(217, action + std::string(200, '-'));
            writes.acknowledged.push_back(action + std::string(200, '-'));
        } catch (const load::CallFailed& failed) {
            refusal = failed.what();
            writes.unanswered.push_back(action + std::string(200, '-'));
        }
    }
    EXPECT_EQ(refusal, "status 500: database or disk is full");
    EXPECT_NO_THROW(tablet->readMenu());

    disk.makeRoom();
    EXPECT_NO_THROW(tablet->logAccess(217, "full after"));
    writes.acknowledged.push_back("full after");
    served.server().stop(SIGTERM);
    const load::WriteCount count = served.count("full", writes);
    EXPECT_EQ(count.missing, 0);
    EXPECT_EQ(count.doubled, 0);
    EXPECT_EQ(count.unansweredStored, 0) << "the refused write was stored";
    EXPECT_EQ(served.integrity(), "ok");
}

}  // namespace
}  // namespace server_test
