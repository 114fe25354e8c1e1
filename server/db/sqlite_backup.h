// A copy of a live SQLite database through SQLite's online backup: one read
// transaction over the whole copy, so it is the database as of one moment
// while servers go on writing (the write-ahead log keeps their writes apart).
#pragma once

#include <string>

namespace server::db {

struct BackupSummary {
    long long pages = 0;
    long long bytes = 0;
};

// Writes the copy to `destination`, a file that must not exist, through a
// temporary file beside it that is renamed once the copy is whole and checked.
// Throws std::runtime_error with the cause; nothing is left behind then.
BackupSummary backupSqlite(const std::string& source, const std::string& destination);

}  // namespace server::db
