/*
 * Lends out prepared statements by their SQL text: the kept one with its busy flag or, while that
 * is lent, a separate one that dies with its lease.
 */
#include "db/statement.h"

namespace server::db {

StatementLease::StatementLease(Statement* kept, bool* busy) : statement_(kept), busy_(busy) { *busy_ = true; }

StatementLease::StatementLease(std::unique_ptr<Statement> own) : statement_(own.get()), own_(std::move(own)) {}

StatementLease::StatementLease(StatementLease&& other) noexcept
    : statement_(other.statement_), busy_(other.busy_), own_(std::move(other.own_)) {
    // A lease without a statement does nothing at its end, so only the new one resets and returns
    // it.
    other.statement_ = nullptr;
    other.busy_ = nullptr;
}

StatementLease::~StatementLease() {
    if (!statement_) return;
    statement_->reset();
    if (busy_) *busy_ = false;
}

StatementLease Connection::statement(const std::string& sql) {
    // References into an unordered_map survive later insertions, so a lease can hold the address
    // of this busy flag.
    Kept& kept = kept_[sql];
    if (!kept.statement) kept.statement = prepare(sql);
    if (kept.busy) return StatementLease(prepare(sql));
    return StatementLease(kept.statement.get(), &kept.busy);
}

}  // namespace server::db
