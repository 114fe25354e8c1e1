// The SQLite file the queue and the reserved numbers live in: opened with
// every change on disk before a call returns, and statements that fail with
// a message naming the file.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace offline {

class QueueFile {
public:
    // Opens `file` (creating its folder) and runs `setup`; throws
    // std::runtime_error naming the file.
    QueueFile(const QString& file, const char* setup);
    ~QueueFile();
    QueueFile(const QueueFile&) = delete;
    QueueFile& operator=(const QueueFile&) = delete;

    sqlite3* db() const { return db_; }
    const QString& name() const { return file_; }
    [[noreturn]] void fail(const char* what) const;

private:
    sqlite3* db_ = nullptr;
    QString file_;
};

// One statement of one call; finalized however the call ends.
class Statement {
public:
    Statement(const QueueFile& file, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const std::string& bytes);
    void bind(int index, const QString& text);
    void bind(int index, std::int64_t value);
    // True while rows come; throws when the statement fails.
    bool step();
    std::int64_t integer(int column) const;
    std::string bytes(int column) const;
    QString text(int column) const;

private:
    const QueueFile& file_;
    sqlite3_stmt* statement_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back unless committed.
class Transaction {
public:
    explicit Transaction(const QueueFile& file);
    ~Transaction();
    void commit();

private:
    const QueueFile& file_;
    bool open_ = true;
};

}  // namespace offline
