/*
 * Stores writes in an SQLite file until they are sent or discarded, each as an entry and a body
 * under the same id. Three connections to the file have a mutex each: one makes the changes and
 * reads the next write to send, one serves lists and counts, one copies the log into the file. So
 * a list waits neither for a large body nor for a checkpoint. Each commit on the first connection
 * updates the log's page count, which checkpoint() reads to decide whether there is work.
 */
#include "offline/offline_queue.h"

#include "offline/queue_file.h"

#include <QStandardPaths>

#include <sqlite3.h>

namespace offline {
namespace {

// The order writes were made in is the order they were pressed, and within
// one press the order its steps ran.
constexpr const char* kOrder = " ORDER BY id";
// select() reads these columns by position, 0 to 8, so the order here and the indexes there must
// change together.
constexpr const char* kSelect =
    "SELECT id, path, write_key, database_code, username, pressed_ms, what, not_sent, reason FROM kept_write ";
// The bodies (photos of megabytes) live apart: counting or listing the
// entries never walks through them.
constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS kept_write ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL,"
    " write_key TEXT NOT NULL UNIQUE, database_code TEXT NOT NULL, username TEXT NOT NULL,"
    " pressed_ms INTEGER NOT NULL, what TEXT NOT NULL, not_sent INTEGER NOT NULL DEFAULT 0,"
    " reason TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS kept_body (id INTEGER PRIMARY KEY, body BLOB NOT NULL);";

// A queue kept by an earlier version held each body in its entry's row.
void moveBodiesApart(const QueueFile& file) {
    // One transaction for the copy and the drop, so an interruption leaves the old table whole and
    // the next start moves the bodies again.
    Transaction transaction(file);
    // Without a body column the move was done before or was not needed, and nothing is changed.
    if (!Statement(file, "SELECT 1 FROM pragma_table_info('kept_write') WHERE name = 'body'").step()) return;
    // Keeps the ids, by which an entry finds its body.
    Statement(file, "INSERT INTO kept_body (id, body) SELECT id, body FROM kept_write").step();
    Statement(file, "ALTER TABLE kept_write DROP COLUMN body").step();
    transaction.commit();
}

}  // namespace

QString Queue::defaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/offline-queue.db");
}

Queue::Queue(const QString& file) : file_(std::make_unique<QueueFile>(file, kTables)) {
    // Done before the other two connections open, so they meet the tables in their final form.
    moveBodiesApart(*file_);
    lists_ = std::make_unique<QueueFile>(file, "");
    checkpoints_ = std::make_unique<QueueFile>(file, "");
    // Counts the log's pages for checkpoint(); this connection never copies them itself.
    sqlite3_wal_hook(
        file_->db(),
        [](void* pages, sqlite3*, const char*, int count) {
            *static_cast<std::atomic<int>*>(pages) = count;
            // Another value would make the statement that committed report an error, although its
            // commit stands.
            return SQLITE_OK;
        },
        &logPages_);
}

Queue::~Queue() = default;

// Keeping the same write twice is harmless: the write key is unique, so if a key was stored as id
// 7, a second call with it returns 7 and leaves the first entry and its body as they were.
std::int64_t Queue::keep(const KeptWrite& write) {
    std::lock_guard lock(mutex_);
    Transaction transaction(*file_);
    Statement insert(*file_,
                     "INSERT INTO kept_write (path, write_key, database_code, username, pressed_ms, what) "
                     "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (write_key) DO NOTHING");
    insert.bind(1, QString::fromStdString(write.path));
    insert.bind(2, QString::fromStdString(write.key));
    insert.bind(3, write.database);
    insert.bind(4, write.username);
    insert.bind(5, std::int64_t(write.pressed.toMSecsSinceEpoch()));
    insert.bind(6, write.what);
    insert.step();
    // One row changed means the entry is new; a conflict on the key changes none.
    if (sqlite3_changes(file_->db()) == 1) {
        const std::int64_t id = sqlite3_last_insert_rowid(file_->db());
        Statement body(*file_, "INSERT INTO kept_body (id, body) VALUES (?, ?)");
        body.bind(1, id);
        body.bind(2, write.body);
        body.step();
        // Entry and body are committed together, so no entry is left without its body after a
        // crash.
        transaction.commit();
        return id;
    }
    // Reached for a key that is already there; nothing was changed, so there is nothing to commit.
    Statement found(*file_, "SELECT id FROM kept_write WHERE write_key = ?");
    found.bind(1, QString::fromStdString(write.key));
    return found.step() ? found.integer(0) : 0;
}

// The caller must hold the mutex that belongs to the given connection. The condition becomes part
// of the SQL, so it has to be fixed text, with anything variable passed in values, which fill the
// question marks in order. The bodies are left empty; firstWaiting() adds the one it needs.
std::vector<KeptWrite> Queue::select(const QueueFile& file, const char* where, const std::vector<QString>& values) {
    const std::string sql = std::string(kSelect) + where + kOrder;
    Statement query(file, sql.c_str());
    for (std::size_t i = 0; i < values.size(); ++i) query.bind(int(i) + 1, values[i]);
    std::vector<KeptWrite> found;
    while (query.step()) {
        KeptWrite write;
        write.id = query.integer(0);
        write.path = query.text(1).toStdString();
        write.key = query.text(2).toStdString();
        write.database = query.text(3);
        write.username = query.text(4);
        write.pressed = QDateTime::fromMSecsSinceEpoch(query.integer(5));
        write.what = query.text(6);
        write.state = query.integer(7) ? KeptWrite::State::NotSent : KeptWrite::State::Waiting;
        write.reason = query.text(8);
        found.push_back(std::move(write));
    }
    return found;
}

// On the sender's connection: reading a body of megabytes keeps no list waiting.
std::optional<KeptWrite> Queue::firstWaiting(const QString& database, const QString& username) const {
    std::lock_guard lock(mutex_);
    // Ids rise with each insert, so the smallest one is the oldest write. Refused entries are
    // passed over, as are those of other users and databases.
    std::vector<KeptWrite> first =
        select(*file_, "WHERE id = (SELECT MIN(id) FROM kept_write WHERE not_sent = 0 AND database_code = ? "
                       "AND username = ?)",
               {database, username});
    if (first.empty()) return std::nullopt;
    Statement body(*file_, "SELECT body FROM kept_body WHERE id = ?");
    body.bind(1, first.front().id);
    if (body.step()) first.front().body = body.bytes(0);
    // Moves the write out of the vector; returning the element plainly would copy the whole body.
    return std::move(first.front());
}

bool Queue::hasWaiting(const QString& database, const QString& username) const {
    std::lock_guard lock(listsMutex_);
    // Stops at the first match, as the courier asks this at every period and needs no count.
    Statement found(*lists_,
                    "SELECT 1 FROM kept_write WHERE not_sent = 0 AND database_code = ? AND username = ? LIMIT 1");
    found.bind(1, database);
    found.bind(2, username);
    return found.step();
}

std::vector<KeptWrite> Queue::entries() const {
    std::lock_guard lock(listsMutex_);
    return select(*lists_, "", {});
}

std::vector<Queue::Tally> Queue::tallies() const {
    std::lock_guard lock(listsMutex_);
    // Three entries of one path and user, two waiting and one refused, give two tallies, of 2 and
    // 1. Groups come in the order of their oldest entry.
    Statement query(*lists_,
                    "SELECT path, database_code, username, not_sent, COUNT(*) FROM kept_write "
                    "GROUP BY path, database_code, username, not_sent ORDER BY MIN(id)");
    std::vector<Tally> found;
    while (query.step())
        found.push_back({query.text(0).toStdString(), query.text(1), query.text(2),
                         query.integer(3) ? KeptWrite::State::NotSent : KeptWrite::State::Waiting,
                         int(query.integer(4))});
    return found;
}

int Queue::waitingCount() const {
    std::lock_guard lock(listsMutex_);
    // Counts the waiting writes of all users and databases, unlike hasWaiting().
    Statement count(*lists_, "SELECT COUNT(*) FROM kept_write WHERE not_sent = 0");
    return count.step() ? int(count.integer(0)) : 0;
}

void Queue::run(const char* sql, std::int64_t id, const QString* text) {
    std::lock_guard lock(mutex_);
    Statement statement(*file_, sql);
    int index = 1;
    // The text, if there is one, takes place 1 and the id place 2; without it the id takes place
    // 1. The SQL passed in must have its question marks in that order.
    if (text) statement.bind(index++, *text);
    statement.bind(index, id);
    statement.step();
}

void Queue::remove(std::int64_t id) {
    std::lock_guard lock(mutex_);
    Transaction transaction(*file_);
    // Both deletes share a transaction, so no body stays behind without an entry to find it by.
    // AUTOINCREMENT does not give a deleted id to a later write, so a count still held by the
    // courier cannot fall on another one.
    for (const char* sql : {"DELETE FROM kept_write WHERE id = ?", "DELETE FROM kept_body WHERE id = ?"}) {
        Statement statement(*file_, sql);
        statement.bind(1, id);
        statement.step();
    }
    transaction.commit();
}

void Queue::sent(std::int64_t id) { remove(id); }

void Queue::refused(std::int64_t id, const QString& reason) {
    // The entry and its body stay for a later retry, but not_sent = 1 hides them from
    // firstWaiting() and hasWaiting(), so the next write can go.
    run("UPDATE kept_write SET not_sent = 1, reason = ? WHERE id = ?", id, &reason);
}

// The id does not change, so the write returns to its old place, ahead of writes made after it.
void Queue::retry(std::int64_t id) { run("UPDATE kept_write SET not_sent = 0, reason = '' WHERE id = ?", id); }

void Queue::discard(std::int64_t id) { remove(id); }

void Queue::checkpoint(int leastPages) {
    // Read without the lock, so a call with too short a log costs almost nothing.
    if (logPages_ < leastPages) return;
    std::lock_guard lock(checkpointsMutex_);
    int pages = 0, copied = 0;
    // A passive checkpoint copies what it can without waiting for readers or writers; pages still
    // in use stay in the log.
    if (sqlite3_wal_checkpoint_v2(checkpoints_->db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &pages, &copied) !=
        SQLITE_OK)
        checkpoints_->fail("written");
    // If 12 of 12 pages were copied and the count is still 12, it becomes 0. If a commit has
    // raised it to 15 meanwhile, the exchange fails and 15 stays, so the next call copies the
    // rest. With 8 of 12 copied the count is left alone for the same reason.
    if (copied == pages) logPages_.compare_exchange_strong(pages, 0);  // unless a commit came since
}

}  // namespace offline
