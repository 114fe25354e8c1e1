// What the tablet keeps on its own: writes on disk in the order made, moved
// to "Not sent" when refused; reserved numbers each drawn once, whatever
// happens to the program; the last answers of reads, bounded and aged.
#include "offline/last_answers.h"
#include "offline/number_blocks.h"
#include "offline/offline_queue.h"
#include "offline/queue_file.h"

#include "remote/write_key.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

using offline::KeptWrite;
using offline::Queue;

KeptWrite keptWrite(const QString& what, const QString& username = "SUPER") {
    KeptWrite write;
    write.path = "/datasnap/provider/DSP_0002_Log/execute";
    write.body = "{\"params\":[{\"name\":\"ACTION\",\"type\":\"string\",\"value\":\"" + what.toStdString() + "\"}]}";
    write.key = remote::WriteKey::make().text();
    write.database = "DEMO";
    write.username = username;
    write.pressed = QDateTime::currentDateTime();
    write.what = what;
    return write;
}

TEST(OfflineQueue, KeepsWritesOnDiskInTheOrderMadeAndMovesRefusedOnesAside) {
    QTemporaryDir folder;
    const QString file = folder.filePath("data/offline-queue.db");
    const KeptWrite first = keptWrite("first");
    {
        Queue queue(file);
        queue.keep(first);
        queue.keep(keptWrite("second"));
        queue.keep(keptWrite("the scout's", "SCOUT"));
        queue.keep(first);  // pressed again with the key of the pending one: kept once
    }
    Queue queue(file);  // as after a restart
    EXPECT_EQ(queue.waitingCount(), 3);
    EXPECT_TRUE(queue.hasWaiting("DEMO", "SCOUT"));
    EXPECT_FALSE(queue.hasWaiting("OTHER", "SUPER"));
    std::optional<KeptWrite> next = queue.firstWaiting("DEMO", "SUPER");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->what, "first");
    EXPECT_EQ(next->body, first.body);
    EXPECT_EQ(next->key, first.key);
    EXPECT_EQ(next->pressed, first.pressed);

    queue.refused(next->id, "too long");
    EXPECT_EQ(queue.firstWaiting("DEMO", "SUPER")->what, "second");
    const std::vector<KeptWrite> entries = queue.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].state, KeptWrite::State::NotSent);
    EXPECT_EQ(entries[0].reason, "too long");
    EXPECT_TRUE(entries[0].body.empty()) << "the list reads no bodies";
    queue.retry(next->id);
    EXPECT_EQ(queue.firstWaiting("DEMO", "SUPER")->what, "first");  // at its old place
    queue.sent(next->id);
    queue.discard(entries[1].id);
    EXPECT_FALSE(queue.hasWaiting("DEMO", "SUPER"));
    EXPECT_EQ(queue.waitingCount(), 1);
}

// The counts read a few tallies instead of every entry: alike entries add
// up, a refused one counts apart, users stay apart, in the order first kept.
TEST(OfflineQueue, TalliesAddUpAlikeEntriesInTheOrderFirstKept) {
    QTemporaryDir folder;
    Queue queue(folder.filePath("offline-queue.db"));
    KeptWrite photo = keptWrite("photo");
    photo.path = "/datasnap/provider/D0019_IPMAddPhoto/execute";
    queue.keep(keptWrite("a"));
    const std::int64_t refused = queue.keep(keptWrite("b"));
    queue.keep(keptWrite("the scout's", "SCOUT"));
    queue.keep(keptWrite("c"));
    queue.keep(photo);
    queue.refused(refused, "no");

    const std::string log = keptWrite("").path;
    const struct {
        std::string path;
        QString username;
        KeptWrite::State state;
        int count;
    } expected[] = {{log, "SUPER", KeptWrite::State::Waiting, 2},
                    {log, "SUPER", KeptWrite::State::NotSent, 1},
                    {log, "SCOUT", KeptWrite::State::Waiting, 1},
                    {photo.path, "SUPER", KeptWrite::State::Waiting, 1}};
    const std::vector<Queue::Tally> tallies = queue.tallies();
    ASSERT_EQ(tallies.size(), std::size(expected));
    for (std::size_t i = 0; i < tallies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tallies[i].path, expected[i].path);
        EXPECT_EQ(tallies[i].database, "DEMO");
        EXPECT_EQ(tallies[i].username, expected[i].username);
        EXPECT_EQ(tallies[i].state, expected[i].state);
        EXPECT_EQ(tallies[i].count, expected[i].count);
    }
}

// A photo's keep waits for its log on disk, not for the copy into the file:
// that is the courier's, and a write kept is whole either way.
TEST(OfflineQueue, KeepingLeavesTheLogsCopyToTheCheckpoint) {
    QTemporaryDir folder;
    const QString file = folder.filePath("offline-queue.db");
    KeptWrite photo = keptWrite("photo");
    photo.body.assign(6u << 20, 'p');
    Queue queue(file);
    queue.keep(photo);
    EXPECT_LT(QFileInfo(file).size(), 1 << 20);
    EXPECT_GT(QFileInfo(file + "-wal").size(), 6 << 20);
    queue.checkpoint();
    EXPECT_GT(QFileInfo(file).size(), 6 << 20);
    EXPECT_EQ(Queue(file).firstWaiting("DEMO", "SUPER")->body, photo.body);
}

// An earlier version held each body in its entry's row; such a tablet's
// waiting writes are still there, whole and in order, after the update.
TEST(OfflineQueue, AQueueOfTheEarlierLayoutKeepsItsWritesAndTheirOrder) {
    QTemporaryDir folder;
    const QString file = folder.filePath("offline-queue.db");
    {
        offline::QueueFile earlier(
            file,
            "CREATE TABLE kept_write (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL, body BLOB NOT NULL,"
            " write_key TEXT NOT NULL UNIQUE, database_code TEXT NOT NULL, username TEXT NOT NULL,"
            " pressed_ms INTEGER NOT NULL, what TEXT NOT NULL, not_sent INTEGER NOT NULL DEFAULT 0,"
            " reason TEXT NOT NULL DEFAULT '');"
            "INSERT INTO kept_write (id, path, body, write_key, database_code, username, pressed_ms, what, not_sent,"
            " reason) VALUES (7, '/p', 'refused body', 'k7', 'DEMO', 'SUPER', 1, 'refused', 1, 'too long'),"
            " (9, '/p', 'waiting body', 'k9', 'DEMO', 'SUPER', 2, 'waiting', 0, '');");
    }
    Queue queue(file);
    const std::int64_t later = queue.keep(keptWrite("later"));
    EXPECT_GT(later, 9);
    const std::vector<KeptWrite> entries = queue.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].reason, "too long");
    EXPECT_EQ(entries[1].what, "waiting");
    EXPECT_EQ(queue.firstWaiting("DEMO", "SUPER")->body, "waiting body");
    queue.retry(7);
    EXPECT_EQ(queue.firstWaiting("DEMO", "SUPER")->body, "refused body");
    queue.sent(7);
    queue.sent(9);
    EXPECT_EQ(queue.firstWaiting("DEMO", "SUPER")->id, later);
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

TEST(NumberBlocks, EachNumberIsDrawnOnceAcrossRestartsAndOnlyFromTheUsersRange) {
    QTemporaryDir folder;
    const QString file = folder.filePath("offline-queue.db");
    const offline::NumberBlocks::Owner scout{"DEMO", "SCOUT", "record"};
    std::set<int> drawn;
    {
        offline::NumberBlocks blocks(file);
        blocks.add(scout, 4200051, 4200053);
        blocks.add(scout, 4200008, 4200009);
        blocks.add({"DEMO", "SCOUT", "photo"}, 4200001, 4200050);
        blocks.add({"DEMO", "SUPER", "record"}, 4500001, 4500050);
        EXPECT_EQ(blocks.left(scout, 4200000, 4299999), 5);
        drawn.insert(*blocks.draw(scout, 4200000, 4299999));
        drawn.insert(*blocks.draw(scout, 4200000, 4299999));
    }
    offline::NumberBlocks blocks{file};  // as after a kill
    while (const std::optional<std::int32_t> number = blocks.draw(scout, 4200000, 4299999))
        EXPECT_TRUE(drawn.insert(*number).second) << *number << " drawn twice";
    EXPECT_EQ(drawn, (std::set<int>{4200008, 4200009, 4200051, 4200052, 4200053}));
    EXPECT_EQ(blocks.left(scout, 4200000, 4299999), 0);
    // Blocks of another range (the user's number changed) are never drawn from.
    EXPECT_EQ(blocks.draw({"DEMO", "SUPER", "record"}, 4200000, 4299999), std::nullopt);
    EXPECT_EQ(blocks.left({"DEMO", "SCOUT", "photo"}, 4200000, 4299999), 50);
}

TEST(LastAnswers, KeepsTheRecentAnswersOfEachUserWithinItsBudget) {
    const QDateTime now = QDateTime::currentDateTime();
    offline::LastAnswers answers(200, std::chrono::minutes(60));  // each entry: 16 bytes of key and its answer
    answers.keep("DEMO/SUPER", "/a", "{}", std::string(30, 'a'), now.addSecs(-10 * 60));
    answers.keep("DEMO/SUPER", "/b", "{}", std::string(30, 'b'), now.addSecs(-70 * 60));
    answers.keep("DEMO/SUPER", "/c", "{}", std::string(30, 'c'), now);
    EXPECT_EQ(answers.find("DEMO/SUPER", "/a", "{}", now)->body, std::string(30, 'a'));
    EXPECT_EQ(answers.find("DEMO/SUPER", "/a", "{}", now)->at, now.addSecs(-10 * 60));
    EXPECT_EQ(answers.find("DEMO/SUPER", "/b", "{}", now), std::nullopt) << "older than the age limit";
    EXPECT_EQ(answers.find("DEMO/SCOUT", "/a", "{}", now), std::nullopt) << "another user's";
    EXPECT_EQ(answers.find("DEMO/SUPER", "/a", "{\"x\":1}", now), std::nullopt) << "other parameters";
    // Over the budget the least recently used goes: /c, since /a was just read.
    answers.keep("DEMO/SUPER", "/d", "{}", std::string(120, 'd'), now);
    EXPECT_TRUE(answers.find("DEMO/SUPER", "/a", "{}", now));
    EXPECT_EQ(answers.find("DEMO/SUPER", "/c", "{}", now), std::nullopt);
    EXPECT_TRUE(answers.find("DEMO/SUPER", "/d", "{}", now));
    // One larger than the whole budget is not kept, and drops nothing.
    answers.keep("DEMO/SUPER", "/e", "{}", std::string(300, 'e'), now);
    EXPECT_EQ(answers.find("DEMO/SUPER", "/e", "{}", now), std::nullopt);
    EXPECT_TRUE(answers.find("DEMO/SUPER", "/d", "{}", now));
}

}  // namespace
