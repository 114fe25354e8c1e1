/*
 * Turns a provider's declaration and a caller's parameters into rows in wire form or a count of
 * changed rows. matchParams() comes first: it checks the parameters and puts them in declared
 * order, and the other functions find a value by that position. ProviderRows then produces the
 * rows piece by piece, with fill() and take() in turn until fill() returns true; openProvider()
 * does the same in one go. executeProvider() is the path for statements that return no rows.
 * RequestError marks a caller's mistake, logic_error a mistake in a provider's declaration.
 */
#include "providers.h"

#include "ascii_case.h"
#include "sql_values.h"

#include <QDateTime>

#include <cstdint>

namespace server {
namespace {

// Counts the bytes that do not continue a character (10xxxxxx), so "é", two bytes in UTF-8, counts
// as one.
std::size_t characterCount(const std::string& utf8) {
    std::size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The two text types stand for each other; any other type must match exactly, so an integer is not
// accepted for a float.
bool sameKind(wire::Type declared, wire::Type given) {
    const auto text = [](wire::Type t) { return t == wire::Type::String || t == wire::Type::WideString; };
    return declared == given || (text(declared) && text(given));
}

// The type is checked for a null too; length and upper case are skipped for it. An upper-cased
// text keeps the type it was sent with, which may be the other text type.
wire::Value checked(const ProviderParam& param, wire::Value value) {
    const std::string name = param.name.toStdString();
    if (!sameKind(param.type, value.type()))
        throw RequestError(400, "The parameter " + name + " must be of type " +
                                    std::string(wire::typeName(param.type)) + ", not " +
                                    std::string(wire::typeName(value.type())) + ".");
    if (param.maxLength > 0 && !value.isNull() && characterCount(value.text()) > std::size_t(param.maxLength))
        throw RequestError(
            400, "The parameter " + name + " is longer than " + std::to_string(param.maxLength) + " characters.");
    if (param.upperCase && !value.isNull())
        value = wire::Value::string(asciiUpper(QString::fromStdString(value.text())).toStdString(), value.type());
    return value;
}

// A value the server worked out, in the wire type it has.
wire::Value wireValue(const QVariant& value) {
    // Tested before the type, so a null of any type becomes the empty wire value.
    if (value.isNull()) return wire::Value();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return wire::Value::date(value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    case QMetaType::QDateTime:
        return wire::Value::dateTime(
            value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString());
    case QMetaType::QTime: return wire::Value::time(value.toTime().toString(QStringLiteral("HH:mm:ss")).toStdString());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool: return wire::Value::integer(value.toLongLong());
    case QMetaType::Double: return wire::Value::real(value.toDouble());
    case QMetaType::QByteArray: return wire::Value::blob(value.toByteArray().toStdString());
    default: return wire::Value::string(value.toString().toStdString());
    }
}

// Null when the provider declares no such value; placeholderValues() then reports the placeholder.
const Provider::ServerValue* serverValue(const Provider& provider, const QString& name) {
    for (const Provider::ServerValue& value : provider.serverValues)
        if (value.name.compare(name, Qt::CaseInsensitive) == 0) return &value;
    return nullptr;
}

// The value of each of the statement's placeholders: a parameter's, the
// server's current time, or another value the server works out.
std::vector<wire::Value> placeholderValues(const db::Statement& statement, const Provider& provider,
                                           const std::vector<wire::Value>& values, const QDateTime& now) {
    std::vector<wire::Value> ordered;
    ordered.reserve(statement.names().size());
    for (const std::string& name : statement.names()) {
        const QString wanted = QString::fromStdString(name);
        // Ends at params.size() when no parameter has the name. `values` has one entry per
        // parameter, so the test below then fails and the server's own values are tried. A
        // parameter thus wins over a server value of the same name.
        std::size_t i = 0;
        while (i < provider.params.size() && provider.params[i].name.compare(wanted, Qt::CaseInsensitive) != 0) ++i;
        if (i < values.size()) {
            ordered.push_back(values[i]);
        } else if (provider.serverNow.contains(wanted, Qt::CaseInsensitive)) {
            // An invalid `now` stands for the current time; a caller passes a valid one to fix the
            // moment.
            ordered.push_back(wireValue(now.isValid() ? now : QDateTime::currentDateTime()));
        } else if (const Provider::ServerValue* server = serverValue(provider, wanted)) {
            ordered.push_back(wireValue(server->value()));
        } else {
            throw std::logic_error("a provider's statement has the undeclared placeholder :" + name);
        }
    }
    return ordered;
}

// Binds and runs the statement and returns it still leased, so the caller can read its rows or its
// count of affected ones.
db::StatementLease prepared(db::Connection& db, const Provider& provider, const std::vector<wire::Value>& values,
                            const QDateTime& now) {
    db::StatementLease query = db.statement(provider.sql.toStdString());
    query->run(placeholderValues(*query, provider, values, now));
    return query;
}

}  // namespace

// `onDate` is the name of another parameter of the same provider, as STARTDATE1 in workerInfo(),
// not a date itself.
ProviderParam visibleWorker(const QString& name, const QString& onDate) {
    return {name, wire::Type::Integer, 0, false, Binds::VisibleWorker, onDate};
}

// The caller may send parameters in any order. An unknown name, a repeated one or a missing one
// that is not optional is refused; an optional one left out keeps the empty value. The result has
// one entry per declared parameter.
std::vector<wire::Value> matchParams(const Provider& provider, std::vector<wire::Param> given) {
    std::vector<wire::Value> values(provider.params.size());
    std::vector<bool> seen(provider.params.size(), false);
    for (wire::Param& param : given) {
        const QString name = QString::fromStdString(param.name);
        std::size_t index = 0;
        while (index < provider.params.size() && !sameName(provider.params[index].name, name)) ++index;
        if (index == provider.params.size())
            throw RequestError(400, "The provider has no parameter \"" + param.name + "\".");
        if (seen[index]) throw RequestError(400, "The parameter " + param.name + " is given twice.");
        // Kept apart from the values, because a parameter given as null must still count as given.
        seen[index] = true;
        values[index] = checked(provider.params[index], std::move(param.value));
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (!seen[i] && !provider.params[i].optional)
            throw RequestError(400, "The parameter " + provider.params[i].name.toStdString() + " is missing.");
    return values;
}

ProviderRows::ProviderRows(db::Connection& db, const Provider& provider, const std::vector<wire::Value>& values,
                           const QDateTime& now, const Caller& caller)
    : provider_(provider) {
    // A provider with its own row function writes everything here, so the result is complete at
    // once and fill() has nothing left to do. No query exists in this case.
    if (provider.rows) {
        writer_.columns(provider.columns);
        provider.rows({db, values, caller, now.isValid() ? now : QDateTime::currentDateTime()}, writer_);
        writer_.finish();
        complete_ = true;
        return;
    }
    query_.emplace(prepared(db, provider, values, now));
    // Cells are paired with declared columns by position alone, so a different count would give
    // values the wrong names and types. Checked before the column header is written.
    if ((*query_)->columnCount() != int(provider.columns.size()))
        throw std::logic_error("a provider's statement selects " + std::to_string((*query_)->columnCount()) +
                               " columns for " + std::to_string(provider.columns.size()) + " declared");
    writer_.columns(provider.columns);
}

// Returns true once the last row is written; what is pending must still be taken then. `bytes` is
// a mark, not a limit: it is tested between rows, so a piece may exceed it by most of a row.
// Without a take() in between, a second call adds nothing while the mark is already reached.
bool ProviderRows::fill(std::size_t bytes) {
    const int width = int(provider_.columns.size());
    while (!complete_ && pending_.size() < bytes) {
        if (!(*query_)->next()) {
            writer_.finish();
            complete_ = true;
            break;
        }
        writer_.beginRow();
        for (int c = 0; c < width; ++c) writeCell(writer_, provider_.columns[std::size_t(c)].type, (*query_)->cell(c));
        writer_.endRow();
    }
    return complete_;
}

void ProviderRows::take(std::string& piece) {
    // The text changes hands without a copy, and whatever `piece` held before is dropped.
    piece.swap(pending_);
    pending_.clear();
}

std::string openProvider(db::Connection& db, const Provider& provider, const std::vector<wire::Value>& values,
                         const QDateTime& now, const Caller& caller) {
    ProviderRows rows(db, provider, values, now, caller);
    // A mark that is never reached, so one call reads to the last row and the whole result is held
    // in memory.
    rows.fill(SIZE_MAX);
    std::string whole;
    rows.take(whole);
    return whole;
}

int executeProvider(db::Connection& db, const Provider& provider, const std::vector<wire::Value>& values,
                    const QDateTime& now, const Caller& caller) {
    // A provider with its own function returns that function's number; otherwise the result is the
    // number of rows the statement changed.
    if (provider.run) return provider.run({db, values, caller, now.isValid() ? now : QDateTime::currentDateTime()});
    return int(prepared(db, provider, values, now)->affected());
}

}  // namespace server
