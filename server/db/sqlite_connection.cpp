#include "db/sqlite_connection.h"

#include "db/placeholders.h"

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

namespace server::db {
namespace {

constexpr int kBusyWaitMs = 10000;
constexpr int kWalSwitchWaitMs = 200;

// Memory statistics take a process-wide lock on every allocation; they must
// be off before the library's first use, so this runs at load time.
const bool memoryStatisticsOff = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
}();

// One lock per database file for the writes of this process. Writers that
// meet inside SQLite wait in its busy handler, which sleeps in growing steps
// and lets a late writer overtake: under many writers one of them would wait
// past the busy time and fail with "database is locked". Queued here they
// take their turns and SQLite's wait is left to other processes.
std::shared_ptr<std::mutex> writeLockOf(const std::string& file) {
    static std::mutex registryMutex;
    static std::map<std::string, std::weak_ptr<std::mutex>> registry;
    std::error_code error;
    std::string key = std::filesystem::weakly_canonical(file, error).string();
    if (error) key = file;
    std::lock_guard lock(registryMutex);
    std::shared_ptr<std::mutex> writeLock = registry[key].lock();
    if (!writeLock) {
        writeLock = std::make_shared<std::mutex>();
        registry[key] = writeLock;
    }
    return writeLock;
}

bool noRoom(sqlite3* db) {
    return (sqlite3_extended_errcode(db) & 0xff) == SQLITE_FULL || sqlite3_system_errno(db) == ENOSPC;
}

[[noreturn]] void fail(sqlite3* db) {
    if (noRoom(db)) throw DiskFull(sqlite3_errmsg(db));
    throw std::runtime_error(sqlite3_errmsg(db));
}

class SqliteStatement final : public Statement {
public:
    // `inTransaction` tells that the connection holds the write lock already.
    SqliteStatement(sqlite3* db, NumberedSql numbered, std::shared_ptr<std::mutex> writeLock,
                    const bool* inTransaction)
        : Statement(std::move(numbered.names)), db_(db), inTransaction_(inTransaction) {
        if (sqlite3_prepare_v3(db_, numbered.sql.c_str(), int(numbered.sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &statement_, nullptr) != SQLITE_OK)
            fail(db_);
        if (!sqlite3_stmt_readonly(statement_)) writeLock_ = std::move(writeLock);
    }
    ~SqliteStatement() override { sqlite3_finalize(statement_); }

    void run(std::vector<wire::Value> values) override {
        sqlite3_reset(statement_);
        done_ = false;
        bound_ = std::move(values);
        for (std::size_t i = 0; i < bound_.size(); ++i) bind(int(i) + 1, bound_[i]);
        std::unique_lock<std::mutex> writing;
        if (writeLock_ && !*inTransaction_) writing = std::unique_lock(*writeLock_);
        rowWaiting_ = step();
        affected_ = sqlite3_changes64(db_);
    }

    bool next() override {
        if (rowWaiting_) {
            rowWaiting_ = false;
            return true;
        }
        return !done_ && step();
    }

    int columnCount() const override { return sqlite3_column_count(statement_); }

    Cell cell(int column) override {
        Cell cell;
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER:
            cell.kind = Cell::Kind::Integer;
            cell.integer = sqlite3_column_int64(statement_, column);
            break;
        case SQLITE_FLOAT:
            cell.kind = Cell::Kind::Real;
            cell.real = sqlite3_column_double(statement_, column);
            break;
        case SQLITE_TEXT:
            cell.kind = Cell::Kind::Text;
            cell.bytes = {reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)),
                          std::size_t(sqlite3_column_bytes(statement_, column))};
            break;
        case SQLITE_BLOB:
            cell.kind = Cell::Kind::Blob;
            cell.bytes = {static_cast<const char*>(sqlite3_column_blob(statement_, column)),
                          std::size_t(sqlite3_column_bytes(statement_, column))};
            break;
        default: break;
        }
        return cell;
    }

    long long affected() const override { return affected_; }

    void reset() override {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        bound_.clear();
        rowWaiting_ = false;
        done_ = false;
    }

private:
    // Values are stored in the forms the plant database has always held:
    // dates, date-times and times as ISO text, times with milliseconds.
    void bind(int index, const wire::Value& value) {
        int rc = SQLITE_OK;
        if (value.isNull()) {
            rc = sqlite3_bind_null(statement_, index);
        } else if (value.type() == wire::Type::Integer) {
            rc = sqlite3_bind_int64(statement_, index, value.integer());
        } else if (value.type() == wire::Type::Float) {
            rc = sqlite3_bind_double(statement_, index, value.real());
        } else if (value.type() == wire::Type::Blob) {
            rc = sqlite3_bind_blob64(statement_, index, value.text().data(), value.text().size(), SQLITE_STATIC);
        } else if (value.type() == wire::Type::Time) {
            const std::string withMs = value.text() + ".000";
            rc = sqlite3_bind_text64(statement_, index, withMs.data(), withMs.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            rc = sqlite3_bind_text64(statement_, index, value.text().data(), value.text().size(), SQLITE_STATIC,
                                     SQLITE_UTF8);
        }
        if (rc != SQLITE_OK) fail(db_);
    }

    bool step() {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) return true;
        done_ = true;
        if (rc != SQLITE_DONE) fail(db_);
        return false;
    }

    sqlite3* db_;
    const bool* inTransaction_;
    sqlite3_stmt* statement_ = nullptr;
    std::shared_ptr<std::mutex> writeLock_;  // set for a statement that writes
    std::vector<wire::Value> bound_;         // bound without a copy
    bool rowWaiting_ = false;
    bool done_ = false;
    long long affected_ = 0;
};

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const QString& file) : writeLock_(writeLockOf(file.toStdString())) {
        const QByteArray path = file.toUtf8();
        const int rc = sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            throw std::runtime_error(message);
        }
        // Readers never block the writer and a writer never blocks readers.
        // The switch needs the file to itself; while another connection
        // reads, it is left to the next connection, so an open never hangs.
        sqlite3_busy_timeout(db_, kWalSwitchWaitMs);
        sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(db_, kBusyWaitMs);
        execute("PRAGMA foreign_keys = ON");
    }
    ~SqliteConnection() override {
        dropStatements();
        sqlite3_close_v2(db_);
    }

    bool healthy() const override { return true; }

    // The process's writers queue on the file's lock for the whole
    // transaction, not statement by statement (see writeLockOf).
    void begin() override {
        std::unique_lock lock(*writeLock_);
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_);
        transactionLock_ = std::move(lock);
        inTransaction_ = true;
    }
    void commit() override {
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // A transaction's pages often first meet the full disk here.
            const bool full = noRoom(db_);
            const std::string message = sqlite3_errmsg(db_);
            rollback();
            if (full) throw DiskFull(message);
            throw std::runtime_error(message);
        }
        release();
    }
    void rollback() noexcept override {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        release();
    }
    bool inTransaction() const override { return inTransaction_; }
    // In write-ahead mode NORMAL skips the sync at commit only; checkpoints
    // still sync, so the file never loses its consistency.
    void lightCommits(bool on) override {
        sqlite3_exec(db_, on ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    }

protected:
    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        return std::make_unique<SqliteStatement>(db_, numberPlaceholders(sql, '?'), writeLock_, &inTransaction_);
    }

private:
    void release() noexcept {
        inTransaction_ = false;
        if (transactionLock_.owns_lock()) transactionLock_.unlock();
    }

    void execute(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db_);
            sqlite3_close(db_);
            throw std::runtime_error(message);
        }
    }

    sqlite3* db_ = nullptr;
    std::shared_ptr<std::mutex> writeLock_;
    std::unique_lock<std::mutex> transactionLock_;
    bool inTransaction_ = false;
};

}  // namespace

std::unique_ptr<Connection> openSqlite(const QString& file) { return std::make_unique<SqliteConnection>(file); }

}  // namespace server::db
