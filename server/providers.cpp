#include "providers.h"

#include "sql_values.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdint>

namespace server {
namespace {

std::size_t characterCount(const std::string& utf8)
{
    std::size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

bool sameKind(wire::Type declared, wire::Type given)
{
    const auto text = [](wire::Type t) {
        return t == wire::Type::String || t == wire::Type::WideString;
    };
    return declared == given || (text(declared) && text(given));
}

wire::Value checked(const ProviderParam& param, wire::Value value)
{
    const std::string name = param.name.toStdString();
    if (!sameKind(param.type, value.type()))
        throw RequestError(400, "The parameter " + name + " must be of type "
                                    + std::string(wire::typeName(param.type)) + ", not "
                                    + std::string(wire::typeName(value.type())) + ".");
    if (param.maxLength > 0 && !value.isNull()
        && characterCount(value.text()) > std::size_t(param.maxLength))
        throw RequestError(400, "The parameter " + name + " is longer than "
                                    + std::to_string(param.maxLength) + " characters.");
    if (param.upperCase && !value.isNull())
        value = wire::Value::string(QString::fromStdString(value.text()).toUpper().toStdString(),
                                    value.type());
    return value;
}

QSqlQuery prepared(QSqlDatabase& db, const Provider& provider,
                   const std::vector<wire::Value>& values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(provider.sql))
        throw std::runtime_error(query.lastError().text().toStdString());
    for (std::size_t i = 0; i < values.size(); ++i)
        query.bindValue(QLatin1Char(':') + provider.params[i].name, toSqlValue(values[i]));
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& name : provider.serverNow)
        query.bindValue(QLatin1Char(':') + name, now);
    for (const Provider::ServerValue& value : provider.serverValues)
        query.bindValue(QLatin1Char(':') + value.name, value.value());
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
    return query;
}

}  // namespace

std::vector<wire::Value> matchParams(const Provider& provider, std::vector<wire::Param> given)
{
    std::vector<wire::Value> values(provider.params.size());
    std::vector<bool> seen(provider.params.size(), false);
    for (wire::Param& param : given) {
        const QString name = QString::fromStdString(param.name);
        std::size_t index = 0;
        while (index < provider.params.size()
               && provider.params[index].name.compare(name, Qt::CaseInsensitive) != 0)
            ++index;
        if (index == provider.params.size())
            throw RequestError(400, "The provider has no parameter \"" + param.name + "\".");
        if (seen[index])
            throw RequestError(400, "The parameter " + param.name + " is given twice.");
        seen[index] = true;
        values[index] = checked(provider.params[index], std::move(param.value));
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (!seen[i])
            throw RequestError(400, "The parameter " + provider.params[i].name.toStdString()
                                        + " is missing.");
    return values;
}

ProviderRows::ProviderRows(QSqlDatabase& db, const Provider& provider,
                           const std::vector<wire::Value>& values)
    : provider_(provider), query_(prepared(db, provider, values))
{
    if (query_.record().count() != int(provider.columns.size()))
        throw std::logic_error("a provider's statement selects "
                               + std::to_string(query_.record().count()) + " columns for "
                               + std::to_string(provider.columns.size()) + " declared");
    writer_.columns(provider.columns);
}

bool ProviderRows::fill(std::size_t bytes)
{
    const int width = int(provider_.columns.size());
    while (!complete_ && pending_.size() < bytes) {
        if (!query_.next()) {
            if (query_.lastError().isValid())
                throw std::runtime_error(query_.lastError().text().toStdString());
            writer_.finish();
            complete_ = true;
            break;
        }
        writer_.beginRow();
        for (int c = 0; c < width; ++c)
            writeCell(writer_, provider_.columns[std::size_t(c)].type, query_.value(c));
        writer_.endRow();
    }
    return complete_;
}

std::string ProviderRows::take()
{
    std::string piece;
    piece.swap(pending_);
    return piece;
}

std::string openProvider(QSqlDatabase& db, const Provider& provider,
                         const std::vector<wire::Value>& values)
{
    ProviderRows rows(db, provider, values);
    rows.fill(SIZE_MAX);
    return rows.take();
}

int executeProvider(QSqlDatabase& db, const Provider& provider,
                    const std::vector<wire::Value>& values)
{
    return prepared(db, provider, values).numRowsAffected();
}

}  // namespace server
