/*
 * Copies a database into a partial file, checks the copy and renames it into place, so that an
 * unfinished copy never stands under the destination's name. Both databases are held by handles
 * that close themselves. A failed open, copy, check or rename throws, and the top function then
 * removes the partial file and passes the exception on.
 */
#include "db/sqlite_backup.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>

namespace server::db {
namespace {

class Handle {
public:
    Handle(const std::string& file, int flags) {
        // SQLite usually gives a handle even when the open fails; it holds the message and must
        // still be closed.
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            const std::string cause = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open " + file + ": " + cause);
        }
        sqlite3_busy_timeout(db_, 10000);
    }
    ~Handle() { sqlite3_close(db_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

bool exists(const std::string& file) {
    struct stat info {};
    return stat(file.c_str(), &info) == 0;
}

void copy(const Handle& from, const Handle& to, BackupSummary* summary) {
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup) throw std::runtime_error(sqlite3_errmsg(to.get()));
    // All pages in one step: the source stays one snapshot (a step-wise copy
    // would start again whenever another process writes).
    int rc = sqlite3_backup_step(backup, -1);
    // Up to 100 more tries, 100 ms apart, so about 10 seconds of sleep beside the handles' own
    // busy wait.
    for (int tries = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && tries < 100; ++tries) {
        sqlite3_sleep(100);
        rc = sqlite3_backup_step(backup, -1);
    }
    // Read before the finish, which frees the backup object.
    summary->pages = sqlite3_backup_pagecount(backup);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errstr(rc));
}

void check(const Handle& copy) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(copy.get(), "PRAGMA quick_check", -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(copy.get()));
    // A sound database gives one row, "ok"; otherwise the first row tells of a problem and goes
    // into the exception.
    const bool step = sqlite3_step(statement) == SQLITE_ROW;
    const std::string result = step ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) : "";
    sqlite3_finalize(statement);
    if (result != "ok") throw std::runtime_error("the copy does not check: " + result);
}

}  // namespace

BackupSummary backupSqlite(const std::string& source, const std::string& destination) {
    if (exists(destination)) throw std::runtime_error(destination + " exists already; name a new file");
    const std::string partial = destination + ".partial";
    BackupSummary summary;
    std::remove(partial.c_str());  // left by a backup that was killed
    try {
        const Handle from(source, SQLITE_OPEN_READONLY);
        {
            // In a scope of its own, so that the copy is closed before it is measured and renamed.
            const Handle to(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            copy(from, to, &summary);
            check(to);
        }
        struct stat info {};
        if (stat(partial.c_str(), &info) == 0) summary.bytes = info.st_size;
        // Both names lie in one directory, so the rename moves no data.
        if (std::rename(partial.c_str(), destination.c_str()) != 0)
            throw std::runtime_error("cannot rename " + partial + " to " + destination);
    } catch (...) {
        std::remove(partial.c_str());
        throw;
    }
    return summary;
}

}  // namespace server::db
