// Statements prepared once per connection and run again and again, on the
// engines' own C libraries.
#pragma once

#include "wire/value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace server::db {

// The engine could not write for want of disk space; the statement wrote
// nothing.
class DiskFull : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One result cell as the engine hands it over; text and blob bytes stay
// valid until the next call of next() or reset().
struct Cell {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view bytes;  // Text (UTF-8) or Blob
};

class Statement {
public:
    virtual ~Statement() = default;

    // The distinct ":NAME" placeholders of the statement, in order of first
    // appearance; run() takes one value per name, in this order.
    const std::vector<std::string>& names() const { return names_; }

    // Runs the statement with new values, which it keeps until the next run
    // or reset(); rows then come from next(). Failures throw
    // std::runtime_error with the engine's message.
    virtual void run(std::vector<wire::Value> values) = 0;
    virtual bool next() = 0;
    virtual int columnCount() const = 0;
    virtual Cell cell(int column) = 0;
    virtual long long affected() const = 0;
    // Ends the current run and lets go of what it holds.
    virtual void reset() = 0;

protected:
    explicit Statement(std::vector<std::string> names) : names_(std::move(names)) {}

private:
    std::vector<std::string> names_;
};

// A statement lent by its connection; returned, reset, when the lease ends.
class StatementLease {
public:
    // `busy` is the kept statement's flag, cleared when the lease ends.
    StatementLease(Statement* kept, bool* busy);
    explicit StatementLease(std::unique_ptr<Statement> own);
    StatementLease(StatementLease&& other) noexcept;
    StatementLease& operator=(StatementLease&&) = delete;
    ~StatementLease();

    Statement* operator->() const { return statement_; }
    Statement& operator*() const { return *statement_; }

private:
    Statement* statement_;
    bool* busy_ = nullptr;
    std::unique_ptr<Statement> own_;  // set when the kept one was busy
};

// One connection of one worker thread to one database.
class Connection {
public:
    virtual ~Connection() = default;

    // The statement for `sql`, prepared on its first use and kept for the
    // next; while the kept one is still running, a separate one.
    StatementLease statement(const std::string& sql);
    // False once the engine has lost the connection; a new one is needed.
    virtual bool healthy() const = 0;

    // A transaction that takes the database's write lock at once, so that
    // what it reads first is still true when it writes. Throws
    // std::runtime_error with the engine's message. Used through Transaction.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    virtual bool inTransaction() const = 0;

    // While on, a write outside a transaction returns before it is on the
    // disk: the next synced commit makes it durable, and a power cut before
    // that loses it but leaves the database whole. For what is cheap to
    // lose, never for a client's data. Used through LightCommits.
    virtual void lightCommits(bool /*on*/) {}

protected:
    virtual std::unique_ptr<Statement> prepare(const std::string& sql) = 0;
    // For the engine's destructor: the statements go before the connection.
    void dropStatements() { kept_.clear(); }

private:
    struct Kept {
        std::unique_ptr<Statement> statement;
        bool busy = false;
    };
    std::unordered_map<std::string, Kept> kept_;
};

class LightCommits {
public:
    explicit LightCommits(Connection& connection) : connection_(connection) { connection_.lightCommits(true); }
    LightCommits(const LightCommits&) = delete;
    LightCommits& operator=(const LightCommits&) = delete;
    ~LightCommits() { connection_.lightCommits(false); }

private:
    Connection& connection_;
};

// One transaction on a connection: rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection) : connection_(connection) { connection_.begin(); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() {
        if (open_) connection_.rollback();
    }
    void commit() {
        open_ = false;
        connection_.commit();
    }

private:
    Connection& connection_;
    bool open_ = true;
};

// Writes that stand or fall together: inside the caller's transaction when
// one is open (a write key's, which then commits them with its kept answer),
// else in one of their own.
class AllOrNothing {
public:
    explicit AllOrNothing(Connection& connection) {
        if (!connection.inTransaction()) own_.emplace(connection);
    }
    void commit() {
        if (own_) own_->commit();
    }

private:
    std::optional<Transaction> own_;
};

}  // namespace server::db
