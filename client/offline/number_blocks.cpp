/*
 * Stores each reserved block as a row with its next and last number, both inclusive, and hands
 * numbers out by moving next_number up. Each call takes the mutex, since several threads share the
 * one connection. draw() and left() choose blocks by the same conditions, so a count above zero
 * means that a draw finds a number.
 */
#include "offline/number_blocks.h"

#include "offline/queue_file.h"

namespace offline {
namespace {

// Fills the first three places; each statement that uses it must name the owner's columns first
// and keep its own values for 4 and 5.
void bindOwner(Statement& statement, const NumberBlocks::Owner& owner) {
    statement.bind(1, owner.database);
    statement.bind(2, owner.username);
    statement.bind(3, owner.series);
}

}  // namespace

NumberBlocks::NumberBlocks(const QString& file)
    : file_(std::make_unique<QueueFile>(
          file, "CREATE TABLE IF NOT EXISTS number_block ("
                " id INTEGER PRIMARY KEY AUTOINCREMENT, database_code TEXT NOT NULL, username TEXT NOT NULL,"
                " series TEXT NOT NULL, next_number INTEGER NOT NULL, last_number INTEGER NOT NULL)")) {}

NumberBlocks::~NumberBlocks() = default;

void NumberBlocks::add(const Owner& owner, std::int32_t first, std::int32_t last) {
    std::lock_guard lock(mutex_);
    Statement insert(*file_,
                     "INSERT INTO number_block (database_code, username, series, next_number, last_number) "
                     "VALUES (?, ?, ?, ?, ?)");
    bindOwner(insert, owner);
    insert.bind(4, std::int64_t(first));
    insert.bind(5, std::int64_t(last));
    insert.step();
}

std::optional<std::int32_t> NumberBlocks::draw(const Owner& owner, std::int32_t first, std::int32_t last) {
    std::lock_guard lock(mutex_);
    Transaction transaction(*file_);
    std::int64_t block = 0;
    std::int32_t number = 0;
    {
        // A block counts only if its remaining numbers lie wholly inside the range. The braces end
        // this statement before the row is changed and the transaction committed.
        Statement lowest(*file_,
                         "SELECT id, next_number FROM number_block WHERE database_code = ? AND username = ? "
                         "AND series = ? AND next_number <= last_number AND next_number >= ? AND last_number <= ? "
                         "ORDER BY next_number LIMIT 1");
        bindOwner(lowest, owner);
        lowest.bind(4, std::int64_t(first));
        lowest.bind(5, std::int64_t(last));
        if (!lowest.step()) return std::nullopt;
        block = lowest.integer(0);
        number = std::int32_t(lowest.integer(1));
    }
    // For a row with 100 to 102, the first draw returns 100 and leaves 101 as next. After 102 is
    // drawn, next is 103, above the last, and the second statement deletes the row.
    for (const char* sql : {"UPDATE number_block SET next_number = next_number + 1 WHERE id = ?",
                            "DELETE FROM number_block WHERE id = ? AND next_number > last_number"}) {
        Statement change(*file_, sql);
        change.bind(1, block);
        change.step();
    }
    // Must come before the return: a number handed out before the commit could be drawn again
    // after a crash.
    transaction.commit();
    return number;
}

// A row with next 10 and last 14 adds 14 - 10 + 1 = 5. SUM over no rows is null, which COALESCE
// turns into 0.
std::int64_t NumberBlocks::left(const Owner& owner, std::int32_t first, std::int32_t last) const {
    std::lock_guard lock(mutex_);
    Statement count(*file_,
                    "SELECT COALESCE(SUM(last_number - next_number + 1), 0) FROM number_block "
                    "WHERE database_code = ? AND username = ? AND series = ? AND next_number <= last_number "
                    "AND next_number >= ? AND last_number <= ?");
    bindOwner(count, owner);
    count.bind(4, std::int64_t(first));
    count.bind(5, std::int64_t(last));
    return count.step() ? count.integer(0) : 0;
}

}  // namespace offline
