#include "offline/offline_queue.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <stdexcept>

namespace offline {
namespace {

constexpr int kBusyWaitMs = 5000;

[[noreturn]] void fail(sqlite3* db, const QString& file, const char* what) {
    throw std::runtime_error("The offline queue " + file.toStdString() + " cannot be " + what + ": " +
                             (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Statements of one call; finalized however the call ends.
class Statement {
public:
    Statement(sqlite3* db, const char* sql, const QString& file) : db_(db), file_(file) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) fail(db_, file_, "read");
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const std::string& bytes) {
        sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }
    void bind(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text64(statement_, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    bool step() {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail(db_, file_, "written");
        return false;
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string bytes(int column) const {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        return data ? std::string(data, std::size_t(sqlite3_column_bytes(statement_, column))) : std::string();
    }
    QString text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)),
                                 sqlite3_column_bytes(statement_, column));
    }

private:
    sqlite3* db_;
    const QString& file_;
    sqlite3_stmt* statement_ = nullptr;
};

constexpr const char* kColumns =
    "SELECT id, path, body, write_key, database_code, username, pressed_ms, what, not_sent, reason "
    "FROM kept_write ";

}  // namespace

QString Queue::defaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/offline-queue.db");
}

Queue::Queue(const QString& file) : file_(file) {
    QDir().mkpath(QFileInfo(file).path());
    if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("The offline queue " + file.toStdString() + " cannot be opened: " + message);
    }
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    // Each kept write is on disk before the screen says so.
    const char* setup =
        "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
        "CREATE TABLE IF NOT EXISTS kept_write ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL, body BLOB NOT NULL,"
        " write_key TEXT NOT NULL UNIQUE, database_code TEXT NOT NULL, username TEXT NOT NULL,"
        " pressed_ms INTEGER NOT NULL, what TEXT NOT NULL, not_sent INTEGER NOT NULL DEFAULT 0,"
        " reason TEXT NOT NULL DEFAULT '')";
    if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        throw std::runtime_error("The offline queue " + file.toStdString() + " cannot be opened: " + message);
    }
}

Queue::~Queue() { sqlite3_close(db_); }

std::int64_t Queue::keep(const KeptWrite& write) {
    std::lock_guard lock(mutex_);
    Statement insert(db_,
                     "INSERT INTO kept_write (path, body, write_key, database_code, username, pressed_ms, what) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (write_key) DO NOTHING",
                     file_);
    insert.bind(1, QString::fromStdString(write.path));
    insert.bind(2, write.body);
    insert.bind(3, QString::fromStdString(write.key));
    insert.bind(4, write.database);
    insert.bind(5, write.username);
    insert.bind(6, std::int64_t(write.pressed.toMSecsSinceEpoch()));
    insert.bind(7, write.what);
    insert.step();
    if (sqlite3_changes(db_) == 1) return sqlite3_last_insert_rowid(db_);
    Statement found(db_, "SELECT id FROM kept_write WHERE write_key = ?", file_);
    found.bind(1, QString::fromStdString(write.key));
    return found.step() ? found.integer(0) : 0;
}

std::vector<KeptWrite> Queue::select(const char* where, const std::vector<QString>& values) const {
    std::lock_guard lock(mutex_);
    const std::string sql = std::string(kColumns) + where + " ORDER BY pressed_ms, id";
    Statement query(db_, sql.c_str(), file_);
    for (std::size_t i = 0; i < values.size(); ++i) query.bind(int(i) + 1, values[i]);
    std::vector<KeptWrite> found;
    while (query.step()) {
        KeptWrite write;
        write.id = query.integer(0);
        write.path = query.text(1).toStdString();
        write.body = query.bytes(2);
        write.key = query.text(3).toStdString();
        write.database = query.text(4);
        write.username = query.text(5);
        write.pressed = QDateTime::fromMSecsSinceEpoch(query.integer(6));
        write.what = query.text(7);
        write.state = query.integer(8) ? KeptWrite::State::NotSent : KeptWrite::State::Waiting;
        write.reason = query.text(9);
        found.push_back(std::move(write));
    }
    return found;
}

std::vector<KeptWrite> Queue::waiting(const QString& database, const QString& username) const {
    return select("WHERE not_sent = 0 AND database_code = ? AND username = ?", {database, username});
}

std::vector<KeptWrite> Queue::all() const { return select("", {}); }

int Queue::waitingCount() const {
    std::lock_guard lock(mutex_);
    Statement count(db_, "SELECT COUNT(*) FROM kept_write WHERE not_sent = 0", file_);
    return count.step() ? int(count.integer(0)) : 0;
}

void Queue::run(const char* sql, std::int64_t id, const QString* text) {
    std::lock_guard lock(mutex_);
    Statement statement(db_, sql, file_);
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
