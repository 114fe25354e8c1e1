/*
 * Carries out statements and transactions over one libpq connection, with values and results as
 * text. A connection and its statements share one link, which counts its renewals; a statement
 * prepares itself on the server at its first run and again when that count has moved on. A run
 * fetches the whole result, which next() then walks row by row and cell() converts by column type.
 * The link is checked before a run or a BEGIN, and renewed only outside a transaction. The
 * connection must drop its statements while the link still lives.
 */
#include "db/postgres_connection.h"

#include "db/placeholders.h"

#include <libpq-fe.h>
#include <poll.h>

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace server::db {
namespace {

// Type numbers of the server's built-in types (pg_type.oid).
constexpr std::string_view kDiskFull = "53100";
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701;

std::string message(PGconn* connection) {
    std::string text = PQerrorMessage(connection);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Values travel as text; the server reads each in the type its place in the
// statement asks for, as a typed literal would be read.
std::string textOf(const wire::Value& value) {
    if (value.type() == wire::Type::Integer) return std::to_string(value.integer());
    if (value.type() == wire::Type::Float) {
        char buffer[32];
        // to_chars writes the shortest text that reads back as the same double, whatever the
        // locale; 32 characters hold the longest.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value.real()).ptr;
        return std::string(buffer, end);
    }
    if (value.type() == wire::Type::Blob) {
        static const char digits[] = "0123456789abcdef";
        std::string hex = "\\x";
        hex.reserve(2 + 2 * value.text().size());
        // Read as unsigned, so that the shift gives an index from 0 to 15: byte 0x4A becomes "4a".
        for (const unsigned char c : value.text()) {
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        return hex;
    }
    return value.text();
}

// Whether the server ended an idle link: a restart or a failover closes the
// old server's end, and an idle link is sent nothing unasked but a last word
// and that end. Nothing is sent on it, so nothing can have been done twice.
bool lostWhileIdle(PGconn* connection) {
    // A zero timeout makes poll look without waiting. Reading goes on while there is input, since
    // a last notice may come before the end of the stream; meeting that end makes libpq mark the
    // connection bad.
    pollfd socket{PQsocket(connection), POLLIN, 0};
    while (PQstatus(connection) == CONNECTION_OK && ::poll(&socket, 1, 0) > 0)
        if (!PQconsumeInput(connection)) break;
    return PQstatus(connection) != CONNECTION_OK;
}

// The server end of a connection, made again once when it is found lost
// between transactions; statements prepared on an earlier one are prepared
// again.
class Link {
public:
    explicit Link(const QString& conninfo) : connection_(PQconnectdb(conninfo.toUtf8().constData())) {
        if (PQstatus(connection_) != CONNECTION_OK) {
            // The message is copied first, as PQfinish frees it, and the connection is freed here
            // because a constructor that throws gets no destructor call.
            const std::string text = message(connection_);
            PQfinish(connection_);
            throw std::runtime_error(text);
        }
        PQsetClientEncoding(connection_, "UTF8");
    }
    ~Link() { PQfinish(connection_); }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    PGconn* get() const { return connection_; }
    long long generation() const { return generation_; }

    // Before a command: a connection lost while idle is made again, to any
    // of the hosts the connection text names (the promoted standby after a
    // failover).
    void revive() {
        // Within a transaction the link is left as it is: a new session would lack the
        // transaction's earlier work, and later commands would run outside it.
        if (PQstatus(connection_) != CONNECTION_OK || PQtransactionStatus(connection_) != PQTRANS_IDLE) return;
        if (!lostWhileIdle(connection_)) return;
        // PQreset reconnects within the same PGconn, so the pointers held by the statements and
        // the connection stay good. The new session knows none of the prepared statements, which
        // the raised generation tells them.
        PQreset(connection_);
        ++generation_;
        if (PQstatus(connection_) != CONNECTION_OK) throw std::runtime_error(message(connection_));
        PQsetClientEncoding(connection_, "UTF8");
    }

private:
    PGconn* connection_;
    long long generation_ = 0;
};

class PostgresStatement final : public Statement {
public:
    PostgresStatement(Link& link, std::string name, NumberedSql numbered)
        : Statement(std::move(numbered.names)),
          link_(link),
          connection_(link.get()),
          name_(std::move(name)),
          sql_(std::move(numbered.sql)) {}
    // A statement prepared in an earlier session is unknown to this one, so only one of the
    // present generation is deallocated.
    ~PostgresStatement() override {
        reset();
        if (prepared() && PQstatus(connection_) == CONNECTION_OK)
            PQclear(PQexec(connection_, ("DEALLOCATE " + name_).c_str()));
    }

    void run(std::vector<wire::Value> values) override {
        reset();
        // Revived before prepared() is asked, since a renewal changes the answer.
        link_.revive();
        if (!prepared()) prepare(values);
        // texts owns the strings and has its full size from the start, so the pointers into it
        // stay valid through the call. A null value keeps its null pointer, which libpq sends as
        // SQL NULL.
        std::vector<std::string> texts(values.size());
        std::vector<const char*> pointers(values.size(), nullptr);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i].isNull()) continue;
            texts[i] = textOf(values[i]);
            pointers[i] = texts[i].c_str();
        }
        // Null lengths and formats declare the parameters to be text; the last 0 asks for text
        // results, which cell() relies on.
        result_ = PQexecPrepared(connection_, name_.c_str(), int(values.size()), pointers.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result_);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            // The error fields lie in the result's memory, so they are used before reset() frees
            // it.
            const std::string text = PQresultErrorField(result_, PG_DIAG_MESSAGE_PRIMARY)
                                         ? PQresultErrorField(result_, PG_DIAG_MESSAGE_PRIMARY)
                                         : message(connection_);
            const char* state = PQresultErrorField(result_, PG_DIAG_SQLSTATE);
            const bool full = state && std::string_view(state) == kDiskFull;
            reset();
            if (full) throw DiskFull(text);
            throw std::runtime_error(text);
        }
        rows_ = PQntuples(result_);
        // A buffer for each column, so that two binary cells of one row don't overwrite each
        // other.
        blobs_.assign(std::size_t(PQnfields(result_)), std::string());
    }

    // row_ starts at -1, so with two rows the calls give true at 0, true at 1 and false at 2.
    bool next() override { return result_ && ++row_ < rows_; }

    int columnCount() const override { return result_ ? PQnfields(result_) : 0; }

    // Needs a row that next() has reached. Text cells point straight into the result, binary ones
    // into the column's decoded buffer; a type without a case of its own, such as numeric, comes
    // as text.
    Cell cell(int column) override {
        Cell cell;
        if (PQgetisnull(result_, row_, column)) return cell;
        const std::string_view text(PQgetvalue(result_, row_, column), std::size_t(PQgetlength(result_, row_, column)));
        switch (PQftype(result_, column)) {
        case kInt2:
        case kInt4:
        case kInt8:
            cell.kind = Cell::Kind::Integer;
            std::from_chars(text.data(), text.data() + text.size(), cell.integer);
            return cell;
        case kFloat4:
        case kFloat8:
            cell.kind = Cell::Kind::Real;
            std::from_chars(text.data(), text.data() + text.size(), cell.real);
            return cell;
        case kBool:
            cell.kind = Cell::Kind::Integer;
            cell.integer = text == "t";
            return cell;
        case kBytea:
            cell.kind = Cell::Kind::Blob;
            cell.bytes = unhex(column, text);
            return cell;
        default:
            cell.kind = Cell::Kind::Text;
            cell.bytes = text;
            return cell;
        }
    }

    long long affected() const override {
        const char* count = result_ ? PQcmdTuples(result_) : "";
        long long number = 0;
        std::from_chars(count, count + std::char_traits<char>::length(count), number);
        return number;
    }

    void reset() override {
        PQclear(result_);
        result_ = nullptr;
        rows_ = 0;
        row_ = -1;
    }

private:
    // On the first run, since the server infers each placeholder's type from
    // its place; only binary values need theirs said, as they travel as text.
    void prepare(const std::vector<wire::Value>& values) {
        std::vector<Oid> types(values.size(), 0);
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i].type() == wire::Type::Blob) types[i] = kBytea;
        PGresult* prepared = PQprepare(connection_, name_.c_str(), sql_.c_str(), int(types.size()), types.data());
        const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
        PQclear(prepared);
        if (!ok) throw std::runtime_error(message(connection_));
        // Noted only after success, so a failed prepare is tried again by the next run.
        preparedOn_ = link_.generation();
    }

    bool prepared() const { return preparedOn_ == link_.generation(); }

    // bytea arrives as "\x" and two hex digits a byte.
    std::string_view unhex(int column, std::string_view text) {
        std::string& bytes = blobs_[std::size_t(column)];
        bytes.clear();
        if (text.size() < 2 || text.substr(0, 2) != "\\x")
            throw std::runtime_error("the database returned a binary value in an unknown form");
        // For "\x4a6b" the loop starts past the prefix: 4 * 16 + 10 = 74, then 6 * 16 + 11 = 107.
        for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
            const int high = hexDigit(text[i]);
            const int low = hexDigit(text[i + 1]);
            if (high < 0 || low < 0) throw std::runtime_error("the database returned a malformed binary value");
            bytes += char(high * 16 + low);
        }
        return bytes;
    }

    Link& link_;
    PGconn* connection_;  // the same across the link's renewals
    std::string name_;
    std::string sql_;
    long long preparedOn_ = -1;  // the link's generation
    PGresult* result_ = nullptr;
    int rows_ = 0;
    int row_ = -1;
    std::vector<std::string> blobs_;
};

class PostgresConnection final : public Connection {
public:
    explicit PostgresConnection(const QString& conninfo) : link_(conninfo), connection_(link_.get()) {}
    // The statements refer to link_, which is destroyed before the base class that keeps them, so
    // they must go here.
    ~PostgresConnection() override { dropStatements(); }

    bool healthy() const override { return PQstatus(connection_) == CONNECTION_OK; }

    void begin() override {
        link_.revive();
        command("BEGIN");
    }
    // No revive() here: the transaction lives in its session, and a COMMIT sent on a new one would
    // commit nothing.
    void commit() override { command("COMMIT"); }
    void rollback() noexcept override { PQclear(PQexec(connection_, "ROLLBACK")); }
    bool inTransaction() const override { return PQtransactionStatus(connection_) != PQTRANS_IDLE; }

protected:
    // The running number gives each statement its own name in the session, even two for the same
    // SQL. Nothing is sent to the server before the first run.
    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        return std::make_unique<PostgresStatement>(link_, "ulmira_" + std::to_string(++count_),
                                                   numberPlaceholders(sql, '$'));
    }

private:
    void command(const char* sql) {
        PGresult* result = PQexec(connection_, sql);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        // state points into the result, so it is compared before PQclear; the connection keeps its
        // own copy of the message.
        const char* state = ok ? nullptr : PQresultErrorField(result, PG_DIAG_SQLSTATE);
        const bool full = state && std::string_view(state) == kDiskFull;
        PQclear(result);
        if (full) throw DiskFull(message(connection_));
        if (!ok) throw std::runtime_error(message(connection_));
    }

    Link link_;
    PGconn* connection_;
    long long count_ = 0;
};

}  // namespace

std::unique_ptr<Connection> openPostgres(const QString& conninfo) {
    return std::make_unique<PostgresConnection>(conninfo);
}

}  // namespace server::db
