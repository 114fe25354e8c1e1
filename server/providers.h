// Named data providers: each a parameterised statement with its declared
// parameters and, for row providers, its declared columns. Later modules add
// their providers as entries of a registry.
#pragma once

#include "config.h"
#include "db/statement.h"

#include "wire/json.h"
#include "wire/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

// Bad input from the client: a 4xx answer with this message.
class RequestError : public std::runtime_error {
public:
    RequestError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// What a parameter says about who is acting, so that the server can hold it
// to the session's authenticated user.
enum class Binds {
    Nothing,
    ActingUser,      // names the acting user: must be the session's user
    OwnNumberRange,  // a bound of a record-number range: must lie in the user's own range
    OwnEmployee,     // the acting user's employee number: must be the session user's
    // A worker read or written for: must be in one of the user's visible
    // teams on the date of the parameter `onDate` names, or today.
    VisibleWorker,
};

struct ProviderParam {
    QString name;            // upper case, the statement's placeholder without ':'
    wire::Type type;         // string and widestring are interchangeable
    int maxLength = 0;       // characters; 0 for no limit
    bool upperCase = false;  // text compared with upper-case keys
    Binds binds = Binds::Nothing;
    // For VisibleWorker: the date or date-time parameter whose day the
    // worker's team is taken on; empty for today.
    QString onDate = {};
    bool optional = false;  // may be left out; the statement then sees null
};

// A worker read or written for on the day `date` names; today without one.
ProviderParam visibleWorker(const QString& name, const QString& onDate = {});

// Who runs a provider, for the providers that act as that user.
struct Caller {
    QString username;  // the session's user, upper case
    ExceptionRules exceptionRules;
};

// What a provider worked out in code is given: the parameters in declared
// order, who calls, and the time the server's own stamps take (a kept
// write's press, else the current time).
struct ProviderCall {
    db::Connection& db;
    const std::vector<wire::Value>& values;
    const Caller& caller;
    const QDateTime& now;
};

struct Provider {
    enum class Kind { Open, Execute };
    Kind kind = Kind::Open;
    QString sql;
    std::vector<ProviderParam> params;
    std::vector<wire::Column> columns;  // Open: the answer's columns, in select order
    QStringList serverNow;              // placeholders bound to the server's current time
    // Placeholders bound to values the server works out when the call runs
    // ("today" minus a span, the current year), so that the same statement
    // needs no engine's date functions.
    struct ServerValue {
        QString name;
        std::function<QVariant()> value;
    };
    std::vector<ServerValue> serverValues;
    // A provider the server works out in code rather than in one statement
    // (`sql` unused): an Open one writes its rows of `columns`, an Execute
    // one returns the rows it changed. Both may throw RequestError.
    std::function<void(const ProviderCall&, wire::RowsWriter&)> rows;
    std::function<int(const ProviderCall&)> run;
    // A menu module the session's user must have in module_access; 0 for none.
    int module = 0;
    // An Open provider whose statement writes too (INSERT ... RETURNING): it
    // runs once per write key, and a repeat gets the rows of the first run.
    bool writes = false;
};

using ProviderRegistry = std::map<std::string, Provider>;

// Checks the request's named parameters against the provider's: every one
// present once, of its type and size, no others. Throws RequestError (400).
std::vector<wire::Value> matchParams(const Provider& provider, std::vector<wire::Param> given);

// A running Open provider whose answer is written piece by piece, so that a
// large answer can go out while later rows are still being read. Failures
// throw std::runtime_error with the driver's message.
class ProviderRows {
public:
    // `now` is the time the server's own time stamps take; invalid: the
    // current time.
    ProviderRows(db::Connection& db, const Provider& provider, const std::vector<wire::Value>& values,
                 const QDateTime& now = {}, const Caller& caller = {});

    // Writes rows until at least `bytes` are waiting or the answer is complete;
    // true when it is complete.
    bool fill(std::size_t bytes);
    // Hands over the text written since the last take in `piece`, whose room
    // (a piece already sent) the rows after take.
    void take(std::string& piece);

private:
    const Provider& provider_;
    std::optional<db::StatementLease> query_;  // none for a provider worked out in code
    std::string pending_;
    wire::RowsWriter writer_{pending_};
    bool complete_ = false;
};

// The whole answer of an Open provider at once.
std::string openProvider(db::Connection& db, const Provider& provider, const std::vector<wire::Value>& values,
                         const QDateTime& now = {}, const Caller& caller = {});
// Runs an Execute provider; returns the rows affected.
int executeProvider(db::Connection& db, const Provider& provider, const std::vector<wire::Value>& values,
                    const QDateTime& now = {}, const Caller& caller = {});

}  // namespace server
