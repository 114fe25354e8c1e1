// The offline queue on the menu connection, against the real server behind
// the fault proxy: a write that cannot reach the server is kept and the
// screen goes on; it reaches the server once, in the order pressed, stamped
// with the time it was pressed; a refused one waits in "Not sent" until it is
// sent again; reads show their last answer; the highest IPM numbers come from
// the tablet's reserved blocks, which never collide.
#include "offline/offline_service.h"

#include "remote/providers.h"
#include "remote/remote_error.h"

#include "support/proxied_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>

#include <set>

namespace {

using offline::KeptWrite;
using offline::Service;

constexpr int kSuperEmployee = 45;  // SUPER's number range: 4500000 to 4599999

// Runs the screens' events (the service's reports) until `done` or 10 s.
template <class Done>
bool eventually(Done done) {
    const QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class OfflineService : public ProxiedServerTest {
protected:
    void SetUp() override {
        ProxiedServerTest::SetUp();
        exec("DELETE FROM employee WHERE employee = ?", {kSuperEmployee});
        exec("INSERT INTO employee (employee, first_name, last_name, login_account) VALUES (?, 'Sue', 'Per', 'super')",
             {kSuperEmployee});
        exec("DELETE FROM ipm_number_block");  // each case's tablets reserve anew
        service = makeService(folder.filePath("tablet-one/offline-queue.db"));
        connection.setOfflineSide(service.get());
    }
    void TearDown() override { connection.setOfflineSide(nullptr); }

    std::unique_ptr<Service> makeService(const QString& file, const QString& tablet = "TABLET") {
        Service::Options options;
        options.period = std::chrono::milliseconds(100);
        auto made = std::make_unique<Service>(file, options);
        offline::Courier::Login login;
        login.connectionParams = connection.params();
        login.database = "DEMO";
        login.username = "SUPER";
        login.password = password;
        login.address = "127.0.0.1";
        login.userNumber = kSuperEmployee;
        login.tablet = tablet;
        made->loggedIn(login);
        return made;
    }

    static void exec(const QString& sql, const QVariantList& values = {}) { server_test::exec(running->db(), sql, values); }
    static QVariantList row(const QString& sql, const QVariantList& values = {}) {
        return server_test::firstRow(running->db(), sql, values);
    }

    void log(const QString& action, const remote::WriteKey& key = remote::WriteKey::make()) {
        RowSet rows(connection);
        ExecuteProvider(rows, "DSP_0002_Log",
                        {ProviderParam::String("USERNAME", "SUPER"), ProviderParam::Integer("MODULE", 2217),
                         ProviderParam::String("ACTION", action), ProviderParam::String("VERSION", "UT/1"),
                         ProviderParam::Integer("PROCESSTIME", 1)},
                        key);
    }
    void link(int photo, int record) {
        RowSet rows(connection);
        ExecuteProvider(rows, "D0020_IPMAddPhotoID",
                        {ProviderParam::Integer("PHOTO_ID", photo), ProviderParam::Integer("IPM_ID", record),
                         ProviderParam::String("MODIFIER", "SUPER")},
                        remote::WriteKey::make());
    }
    bool sentAll() { return eventually([&] { return service->queue().waitingCount() == 0; }); }

    QTemporaryDir folder;
    std::unique_ptr<Service> service;
};

TEST_F(OfflineService, AWriteKeptWhileAwayReachesTheServerOnceInOrderWithItsPressedTime) {
    proxy.setRefusing(true);
    const remote::WriteKey firstPress = remote::WriteKey::make();
    const QDateTime pressed = QDateTime::currentDateTime();
    QThread::msleep(1500);  // the press was a while before the call
    log("kept first", firstPress);  // returns as after a save
    log("kept second");
    EXPECT_EQ(service->queue().waitingCount(), 2);
    EXPECT_TRUE(service->keptSinceReached());
    const std::vector<KeptWrite> kept = service->queue().entries();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].what, "Access log: kept first");
    EXPECT_LE(std::abs(kept[0].pressed.msecsTo(pressed)), 50);

    // Back, but writes still wait: a new one goes behind them, and the first
    // one's answer is lost on its way back.
    proxy.setRefusing(false);
    proxy.failNext(FaultProxy::Fault::CutAnswer, "DSP_0002_Log");
    log("behind the kept ones");
    ASSERT_TRUE(sentAll());
    EXPECT_TRUE(eventually([&] { return !service->keptSinceReached(); }));
    for (const char* action : {"kept first", "kept second", "behind the kept ones"}) EXPECT_EQ(logRows(action), 1) << action;
    const QVariantList first = row("SELECT id, stamp FROM module_log WHERE action = 'kept first'");
    const QVariantList second = row("SELECT id FROM module_log WHERE action = 'kept second'");
    const QVariantList third = row("SELECT id FROM module_log WHERE action = 'behind the kept ones'");
    ASSERT_FALSE(first.isEmpty() || second.isEmpty() || third.isEmpty());
    EXPECT_LT(first[0].toLongLong(), second[0].toLongLong());
    EXPECT_LT(second[0].toLongLong(), third[0].toLongLong());
    EXPECT_LE(std::abs(first[1].toDateTime().msecsTo(pressed)), 1000) << first[1].toDateTime().toString(Qt::ISODateWithMs).toStdString();
}

TEST_F(OfflineService, ARefusedWriteWaitsInNotSentUntilItIsSentAgainAfterTheFix) {
    exec("DELETE FROM employee WHERE employee = ?", {kSuperEmployee});  // his number range is gone for now
    exec("DELETE FROM ipm_photo WHERE photo_id = 4500301");
    exec("INSERT INTO ipm_photo (photo_id, photo, modified, modifier) VALUES (4500301, 'x', '2026-01-01', 'SUPER')");
    proxy.setRefusing(true);
    link(4500301, 4500302);
    proxy.setRefusing(false);
    ASSERT_TRUE(eventually([&] { return service->counts().notSent == 1; }));
    const KeptWrite refused = service->entries().front();
    EXPECT_EQ(refused.state, KeptWrite::State::NotSent);
    EXPECT_TRUE(refused.reason.contains("number range")) << refused.reason.toStdString();

    exec("INSERT INTO employee (employee, first_name, last_name, login_account) VALUES (?, 'Sue', 'Per', 'super')",
         {kSuperEmployee});
    service->retry(refused.id);
    ASSERT_TRUE(sentAll());
    EXPECT_EQ(service->counts().notSent, 0);
    EXPECT_EQ(row("SELECT COUNT(*) FROM ipm_photo_link WHERE photo_id = 4500301")[0].toInt(), 1);
}

TEST_F(OfflineService, AReadShowsItsLastAnswerWhileAwayAndTheHighestNumberComesFromTheTabletsBlock) {
    RowSet menu(connection);
    const auto openMenu = [&](const QString& user) {
        OpenProvider(menu, "DSP_0003_GetMenu", {ProviderParam::String("USERNAME", user)});
        return menu.RecordCount();
    };
    RowSet highest(connection);
    const auto nextRecord = [&](int first, int last) {
        OpenProvider(highest, "D0016_NewIPMID",
                     {ProviderParam::Integer("USERID1", first), ProviderParam::Integer("USERID2", first),
                      ProviderParam::Integer("USERID3", last)});
        return highest.AsInteger("LASTID") + 1;
    };
    const auto inTabletsBlock = [&](int number) {
        return row("SELECT COUNT(*) FROM ipm_number_block WHERE series = 'record' AND tablet = 'TABLET' AND ? "
                   "BETWEEN first_number AND last_number",
                   {number})[0]
                   .toInt() == 1;
    };
    ASSERT_TRUE(eventually([&] { return row("SELECT COUNT(*) FROM ipm_number_block WHERE tablet = 'TABLET'")[0].toInt() == 2; }));
    const int rows = openMenu("SUPER");
    const int online = nextRecord(4500000, 4599999);
    EXPECT_TRUE(inTabletsBlock(online)) << online;

    proxy.setRefusing(true);
    EXPECT_EQ(openMenu("SUPER"), rows);
    ASSERT_TRUE(service->shownAsOf());
    EXPECT_LE(service->shownAsOf()->secsTo(QDateTime::currentDateTime()), 5);
    const int away = nextRecord(4500000, 4599999);
    EXPECT_EQ(away, online + 1);
    EXPECT_TRUE(inTabletsBlock(away)) << away;
    // A range the tablet holds no block of is the server's to answer, never an earlier answer's.
    try {
        nextRecord(4200000, 4299999);
        FAIL() << "a highest number was made up";
    } catch (const RemoteError& error) {
        EXPECT_EQ(error.kind(), RemoteError::Kind::Transport);
    }
    EXPECT_THROW(openMenu("super "), RemoteError) << "never asked before";
    proxy.setRefusing(false);
    openMenu("SUPER");
    EXPECT_FALSE(service->shownAsOf());
}

TEST_F(OfflineService, TwoTabletsOfOneUserAwayAtOnceDrawNumbersThatNeverCollide) {
    std::unique_ptr<Service> first = makeService(folder.filePath("tablet-a/offline-queue.db"), "TABLET-A");
    std::unique_ptr<Service> second = makeService(folder.filePath("tablet-b/offline-queue.db"), "TABLET-B");
    // Each tablet reserves a block of record and of photo numbers while it can.
    ASSERT_TRUE(eventually([&] {
        return row("SELECT COUNT(*) FROM ipm_number_block WHERE tablet IN ('TABLET-A', 'TABLET-B')")[0].toInt() == 4;
    }));
    proxy.setRefusing(true);
    std::set<int> drawn;
    for (int i = 0; i < 40; ++i) {
        for (Service* tablet : {first.get(), second.get()}) {
            std::optional<std::int32_t> number;
            ASSERT_TRUE(eventually([&] { return (number = tablet->reservedNumber("D0016_NewIPMID", 4500000, 4599999)); }))
                << "draw " << i;
            EXPECT_TRUE(drawn.insert(*number).second) << *number << " drawn by both tablets";
            EXPECT_GT(*number, 4500000);
            EXPECT_LE(*number, 4599999);
        }
    }
    // Another user's range gives nothing; the server's highest number lies above every block.
    EXPECT_FALSE(first->reservedNumber("D0016_NewIPMID", 4200000, 4299999));
    proxy.setRefusing(false);
    connection.setOfflineSide(nullptr);  // a tablet without blocks asks the server
    RowSet highest(connection);
    OpenProvider(highest, "D0016_NewIPMID",
                 {ProviderParam::Integer("USERID1", 4500000), ProviderParam::Integer("USERID2", 4500000),
                  ProviderParam::Integer("USERID3", 4599999)});
    EXPECT_GE(highest.AsInteger("LASTID"), *drawn.rbegin());
}

}  // namespace
