#include "offline/offline_queue.h"

#include "offline/queue_file.h"

#include <QStandardPaths>

#include <sqlite3.h>

namespace offline {
namespace {

// The order writes were made in is the order they were pressed, and within
// one press the order its steps ran.
constexpr const char* kOrder = " ORDER BY id";
constexpr const char* kWithBody =
    "SELECT id, path, write_key, database_code, username, pressed_ms, what, not_sent, reason, body FROM kept_write ";
constexpr const char* kWithoutBody =
    "SELECT id, path, write_key, database_code, username, pressed_ms, what, not_sent, reason FROM kept_write ";

}  // namespace

QString Queue::defaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/offline-queue.db");
}

Queue::Queue(const QString& file)
    : file_(std::make_unique<QueueFile>(
          file, "CREATE TABLE IF NOT EXISTS kept_write ("
                " id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL, body BLOB NOT NULL,"
                " write_key TEXT NOT NULL UNIQUE, database_code TEXT NOT NULL, username TEXT NOT NULL,"
                " pressed_ms INTEGER NOT NULL, what TEXT NOT NULL, not_sent INTEGER NOT NULL DEFAULT 0,"
                " reason TEXT NOT NULL DEFAULT '')")) {}

Queue::~Queue() = default;

std::int64_t Queue::keep(const KeptWrite& write) {
    std::lock_guard lock(mutex_);
    Statement insert(*file_,
                     "INSERT INTO kept_write (path, body, write_key, database_code, username, pressed_ms, what) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (write_key) DO NOTHING");
    insert.bind(1, QString::fromStdString(write.path));
    insert.bind(2, write.body);
    insert.bind(3, QString::fromStdString(write.key));
    insert.bind(4, write.database);
    insert.bind(5, write.username);
    insert.bind(6, std::int64_t(write.pressed.toMSecsSinceEpoch()));
    insert.bind(7, write.what);
    insert.step();
    if (sqlite3_changes(file_->db()) == 1) return sqlite3_last_insert_rowid(file_->db());
    Statement found(*file_, "SELECT id FROM kept_write WHERE write_key = ?");
    found.bind(1, QString::fromStdString(write.key));
    return found.step() ? found.integer(0) : 0;
}

std::vector<KeptWrite> Queue::select(bool withBody, const char* where, const std::vector<QString>& values) const {
    std::lock_guard lock(mutex_);
    const std::string sql = std::string(withBody ? kWithBody : kWithoutBody) + where + kOrder;
    Statement query(*file_, sql.c_str());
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
        if (withBody) write.body = query.bytes(9);
        found.push_back(std::move(write));
    }
    return found;
}

std::optional<KeptWrite> Queue::firstWaiting(const QString& database, const QString& username) const {
    std::vector<KeptWrite> first =
        select(true, "WHERE id = (SELECT MIN(id) FROM kept_write WHERE not_sent = 0 AND database_code = ? "
                          "AND username = ?)",
               {database, username});
    if (first.empty()) return std::nullopt;
    return std::move(first.front());
}

bool Queue::hasWaiting(const QString& database, const QString& username) const {
    std::lock_guard lock(mutex_);
    Statement found(*file_,
                    "SELECT 1 FROM kept_write WHERE not_sent = 0 AND database_code = ? AND username = ? LIMIT 1");
    found.bind(1, database);
    found.bind(2, username);
    return found.step();
}

std::vector<KeptWrite> Queue::entries() const { return select(false, "", {}); }

int Queue::waitingCount() const {
    std::lock_guard lock(mutex_);
    Statement count(*file_, "SELECT COUNT(*) FROM kept_write WHERE not_sent = 0");
    return count.step() ? int(count.integer(0)) : 0;
}

void Queue::run(const char* sql, std::int64_t id, const QString* text) {
    std::lock_guard lock(mutex_);
    Statement statement(*file_, sql);
    int index = 1;
    if (text) statement.bind(index++, *text);
    statement.bind(index, id);
    statement.step();
}

void Queue::sent(std::int64_t id) { run("DELETE FROM kept_write WHERE id = ?", id); }

void Queue::refused(std::int64_t id, const QString& reason) {
    run("UPDATE kept_write SET not_sent = 1, reason = ? WHERE id = ?", id, &reason);
}

void Queue::retry(std::int64_t id) { run("UPDATE kept_write SET not_sent = 0, reason = '' WHERE id = ?", id); }

void Queue::discard(std::int64_t id) { run("DELETE FROM kept_write WHERE id = ?", id); }

}  // namespace offline
