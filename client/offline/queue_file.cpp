/*
 * Wraps SQLite so that a failed open, prepare, step or commit becomes a std::runtime_error naming
 * the file. A QueueFile owns the connection; Statement and Transaction hold a reference to it and
 * must end before it does. A caller prepares a statement, binds from index 1, steps, and reads
 * columns from index 0 while `step` returns true. Changes that belong together go between a
 * Transaction and its `commit`.
 */
#include "offline/queue_file.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <stdexcept>

namespace offline {
namespace {

// How long a call keeps trying while another connection to the file holds the lock, before it
// fails as busy.
constexpr int kBusyWaitMs = 5000;

}  // namespace

QueueFile::QueueFile(const QString& file, const char* setup) : file_(file) {
    // SQLite creates a missing file but not its folder.
    QDir().mkpath(QFileInfo(file).path());
    if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open still hands back a handle, which holds the message and must be closed; it
        // is null only when there was no memory for it.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("The offline queue " + file.toStdString() + " cannot be opened: " + message);
    }
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    // What a screen reports as kept is on disk before it says so. A sent
    // photo's pages are left to be reused, not zeroed: zeroing them writes
    // the whole photo once more, twice with the checkpoint. No commit
    // copies the log into the file (a photo's keep would wait for that
    // too): the courier's thread does, see Queue::checkpoint.
    const std::string all = std::string("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; "
                                        "PRAGMA secure_delete = FAST; PRAGMA wal_autocheckpoint = 0;") +
                            setup;
    if (sqlite3_exec(db_, all.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        throw std::runtime_error("The offline queue " + file.toStdString() + " cannot be opened: " + message);
    }
}

QueueFile::~QueueFile() { sqlite3_close(db_); }

// Reads the connection's latest error, so call it before anything else uses the connection.
void QueueFile::fail(const char* what) const {
    throw std::runtime_error("The offline queue " + file_.toStdString() + " cannot be " + what + ": " +
                             sqlite3_errmsg(db_));
}

Statement::Statement(const QueueFile& file, const char* sql) : file_(file) {
    if (sqlite3_prepare_v2(file.db(), sql, -1, &statement_, nullptr) != SQLITE_OK) file_.fail("read");
}

Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::bind(int index, const std::string& bytes) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go before `step`.
    sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

void Statement::bind(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text64(statement_, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Statement::bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }

bool Statement::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) file_.fail("written");
    return false;
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Statement::bytes(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    // SQLite gives a null pointer for NULL and for an empty blob; both come back as an empty
    // string.
    return data ? std::string(data, std::size_t(sqlite3_column_bytes(statement_, column))) : std::string();
}

QString Statement::text(int column) const {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)),
                             sqlite3_column_bytes(statement_, column));
}

Transaction::Transaction(const QueueFile& file) : file_(file) {
    // Takes the write lock at the start, so what is read inside cannot be changed by another
    // connection before the commit.
    if (sqlite3_exec(file.db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) file_.fail("written");
}

Transaction::~Transaction() {
    if (open_) sqlite3_exec(file_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    if (sqlite3_exec(file_.db(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) file_.fail("written");
    // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
    open_ = false;
}

}  // namespace offline
