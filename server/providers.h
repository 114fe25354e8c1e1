// Named data providers: each a parameterised statement with its declared
// parameters and, for row providers, its declared columns. Later modules add
// their providers as entries of a registry.
#pragma once

#include "wire/json.h"
#include "wire/value.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

// Bad input from the client: a 4xx answer with this message.
class RequestError : public std::runtime_error {
public:
    RequestError(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

struct ProviderParam {
    QString name;           // upper case, the statement's placeholder without ':'
    wire::Type type;        // string and widestring are interchangeable
    int maxLength = 0;      // characters; 0 for no limit
    bool upperCase = false; // text compared with upper-case keys
};

struct Provider {
    enum class Kind { Open, Execute };
    Kind kind = Kind::Open;
    QString sql;
    std::vector<ProviderParam> params;
    std::vector<wire::Column> columns;  // Open: the answer's columns, in select order
    QStringList serverNow;              // placeholders bound to the server's current time
};

using ProviderRegistry = std::map<std::string, Provider>;

// Checks the request's named parameters against the provider's: every one
// present once, of its type and size, no others. Throws RequestError (400).
std::vector<wire::Value> matchParams(const Provider& provider, std::vector<wire::Param> given);

// Runs an Open provider and writes its answer; throws std::runtime_error with
// the driver's message when the statement fails.
std::string openProvider(QSqlDatabase& db, const Provider& provider,
                         const std::vector<wire::Value>& values);
// Runs an Execute provider; returns the rows affected.
int executeProvider(QSqlDatabase& db, const Provider& provider,
                    const std::vector<wire::Value>& values);

}  // namespace server
