// Writes kept on the tablet: on disk in the order pressed, moved to "Not
// sent" when the server refuses them, and sent once each when it can be
// reached again, whatever answers were lost on the way.
#include "offline/courier.h"
#include "offline/offline_queue.h"
#include "offline/offline_sender.h"

#include "remote/providers.h"
#include "remote/remote_error.h"

#include "support/proxied_server.h"

#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace {

using offline::KeptWrite;
using offline::Queue;

KeptWrite logWrite(const QString& action, const QDateTime& pressed) {
    KeptWrite write;
    write.path = "/datasnap/provider/DSP_0002_Log/execute";
    write.body = R"({"params":[{"name":"USERNAME","type":"string","value":"SUPER"},)"
                 R"({"name":"MODULE","type":"integer","value":2217},)"
                 R"({"name":"ACTION","type":"string","value":")" +
                 action.toStdString() +
                 R"("},{"name":"VERSION","type":"string","value":"UT/1"},)"
                 R"({"name":"PROCESSTIME","type":"integer","value":1}]})";
    write.key = remote::WriteKey::make().text();
    write.database = "DEMO";
    write.username = "SUPER";
    write.pressed = pressed;
    write.what = action;
    return write;
}

TEST(OfflineQueue, KeepsWritesOnDiskInTheOrderPressedAndMovesRefusedOnesAside) {
    QTemporaryDir folder;
    const QString file = folder.filePath("data/offline-queue.db");
    const QDateTime now = QDateTime::currentDateTime();
    {
        Queue queue(file);
        queue.keep(logWrite("second", now));
        queue.keep(logWrite("first", now.addSecs(-60)));
        KeptWrite other = logWrite("another user's", now.addSecs(-120));
        other.username = "SCOUT";
        queue.keep(other);
    }
    Queue queue(file);  // as after a restart
    EXPECT_EQ(queue.waitingCount(), 3);
    const std::vector<KeptWrite> mine = queue.waiting("DEMO", "SUPER");
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].what, "first");
    EXPECT_EQ(mine[1].what, "second");
    EXPECT_EQ(mine[1].pressed, now);
    EXPECT_EQ(mine[0].body, logWrite("first", now).body);

    queue.refused(mine[0].id, "too long");
    EXPECT_EQ(queue.waitingCount(), 2);
    EXPECT_EQ(queue.waiting("DEMO", "SUPER").size(), 1u);
    const std::vector<KeptWrite> all = queue.all();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].state, KeptWrite::State::NotSent);
    EXPECT_EQ(all[1].reason, "too long");
    queue.retry(mine[0].id);
    EXPECT_EQ(queue.waiting("DEMO", "SUPER").front().what, "first");
    queue.discard(mine[0].id);
    queue.sent(mine[1].id);
    EXPECT_EQ(queue.waitingCount(), 1);
}

TEST(OfflineQueue, AFolderThatCannotHoldItIsAClearError) {
    QTemporaryDir folder;
    QFile blocker(folder.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        Queue queue(folder.filePath("not-a-folder/offline-queue.db"));
        FAIL() << "opened";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("offline queue"), std::string::npos) << error.what();
    }
}

class OfflineSending : public ProxiedServerTest {
protected:
    QTemporaryDir folder;
    Queue queue{folder.filePath("offline-queue.db")};
};

TEST_F(OfflineSending, AWriteThatCannotReachTheServerIsKeptAndSentOnceLater) {
    connection.setKeeper([this](const RemoteConnection::UnsentWrite& write) {
        KeptWrite kept;
        kept.path = std::string(write.path);
        kept.body = std::string(write.body);
        kept.key = write.key.text();
        kept.database = "DEMO";
        kept.username = "SUPER";
        kept.pressed = QDateTime::currentDateTime();
        kept.what = "access log";
        queue.keep(kept);
        return true;
    });
    RowSet rows(connection);
    const auto write = [&](const QString& action) {
        ExecuteProvider(rows, "DSP_0002_Log",
                        {ProviderParam::String("USERNAME", "SUPER"), ProviderParam::Integer("MODULE", 2217),
                         ProviderParam::String("ACTION", action), ProviderParam::String("VERSION", "UT/1"),
                         ProviderParam::Integer("PROCESSTIME", 1)},
                        remote::WriteKey::make());
    };
    proxy.setRefusing(true);
    for (const char* action : {"offline one", "offline two"}) {
        try {
            write(action);
            FAIL() << "written while the server was away";
        } catch (const RemoteError& error) {
            EXPECT_EQ(error.kind(), RemoteError::Kind::Kept) << error.what();
        }
    }
    // Stored by the server, its answer lost: kept all the same, and not stored twice.
    proxy.setRefusing(false);
    proxy.failNext(FaultProxy::Fault::Stall, "DSP_0002_Log");
    EXPECT_THROW(write("answer lost"), RemoteError);
    EXPECT_EQ(queue.waitingCount(), 3);
    // A press again with the key of the pending one keeps it once.
    KeptWrite again = queue.all().back();
    queue.keep(again);
    EXPECT_EQ(queue.waitingCount(), 3);

    const offline::Sending sending = offline::sendWaiting(queue, connection, "DEMO", "SUPER");
    EXPECT_EQ(sending.sent, 3);
    EXPECT_TRUE(sending.reachable);
    EXPECT_EQ(queue.waitingCount(), 0);
    for (const char* action : {"offline one", "offline two", "answer lost"}) EXPECT_EQ(logRows(action), 1) << action;
}

TEST_F(OfflineSending, ARefusedWriteGoesToNotSentWithTheReasonAndTheRestGoOn) {
    queue.keep(logWrite(QString(300, 'x'), QDateTime::currentDateTime().addSecs(-2)));
    queue.keep(logWrite("after the refused one", QDateTime::currentDateTime().addSecs(-1)));
    proxy.setRefusing(true);
    EXPECT_FALSE(offline::sendWaiting(queue, connection, "DEMO", "SUPER").reachable);
    EXPECT_EQ(queue.waitingCount(), 2);
    proxy.setRefusing(false);

    const offline::Sending sending = offline::sendWaiting(queue, connection, "DEMO", "SUPER");
    EXPECT_EQ(sending.refused, 1);
    EXPECT_EQ(sending.sent, 1);
    const std::vector<KeptWrite> left = queue.all();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].state, KeptWrite::State::NotSent);
    EXPECT_FALSE(left[0].reason.isEmpty());
    EXPECT_EQ(logRows("after the refused one"), 1);
}

TEST_F(OfflineSending, TheCourierSendsTheWritesOfTheUserLoggedInOnly) {
    queue.keep(logWrite("by courier", QDateTime::currentDateTime()));
    KeptWrite scouts = logWrite("by courier for the scout", QDateTime::currentDateTime());
    scouts.username = "SCOUT";
    queue.keep(scouts);
    offline::Courier courier(queue, std::chrono::milliseconds(50));
    courier.wake();  // nobody logged in: nothing goes
    offline::Courier::Login login;
    login.connectionParams = connection.params();
    login.database = "DEMO";
    login.username = "SUPER";
    login.password = "super-pass";
    login.address = "127.0.0.1";
    courier.setLogin(login);
    for (int i = 0; i < 200 && queue.waitingCount() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(queue.waitingCount(), 1);
    EXPECT_EQ(queue.all().front().username, "SCOUT");
    EXPECT_EQ(logRows("by courier"), 1);
}

}  // namespace
