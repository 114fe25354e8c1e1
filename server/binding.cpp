#include "binding.h"

#include "ascii_case.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace server {
namespace {

QSqlQuery run(QSqlDatabase& db, const char* sql,
              std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromLatin1(sql)))
        throw std::runtime_error(query.lastError().text().toStdString());
    for (const auto& [name, value] : values)
        query.bindValue(QString::fromLatin1(name), value);
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
    return query;
}

std::optional<long long> employeeOf(QSqlDatabase& db, const QString& username)
{
    QSqlQuery query = run(db, "SELECT employee FROM employee WHERE UPPER(login_account) = :USERNAME",
                          {{":USERNAME", username}});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

bool workerVisible(QSqlDatabase& db, const QString& username, long long worker)
{
    QSqlQuery query = run(db,
        "SELECT 1 FROM team_assignment t "
        "JOIN module_access a ON a.module = -5 AND a.submodule = t.team AND a.username = :USERNAME "
        "WHERE t.employee = :WORKER AND t.start_date = (SELECT MAX(c.start_date) "
        "FROM team_assignment c WHERE c.employee = :WORKER2 AND c.start_date <= :TODAY)",
        {{":USERNAME", username}, {":WORKER", worker}, {":WORKER2", worker},
         {":TODAY", QDate::currentDate()}});
    return query.next();
}

[[noreturn]] void refuse(const ProviderParam& param, const char* rule)
{
    throw RequestError(403, "The parameter " + param.name.toStdString() + " must " + rule + ".");
}

}  // namespace

NumberRange numberRangeOf(long long employee)
{
    return {employee * 100000, employee * 100000 + 99999};
}

void enforceBinds(QSqlDatabase& db, const Provider& provider,
                  const std::vector<wire::Value>& values, const SessionLogin& login)
{
    std::optional<std::optional<long long>> employee;  // looked up once, when needed
    for (std::size_t i = 0; i < provider.params.size(); ++i) {
        const ProviderParam& param = provider.params[i];
        const wire::Value& value = values[i];
        switch (param.binds) {
        case Binds::Nothing:
            break;
        case Binds::ActingUser:
            if (value.isNull() || !sameName(QString::fromStdString(value.text()), login.username))
                refuse(param, "name the user of this session");
            break;
        case Binds::OwnNumberRange: {
            if (!employee)
                employee = employeeOf(db, login.username);
            const auto own = *employee ? std::optional(numberRangeOf(**employee)) : std::nullopt;
            if (value.isNull() || !own || value.integer() < own->first || value.integer() > own->last)
                refuse(param, "lie in the number range of the user of this session");
            break;
        }
        case Binds::VisibleWorker:
            if (value.isNull() || !workerVisible(db, login.username, value.integer()))
                refuse(param, "be a worker of a team the user of this session sees");
            break;
        }
    }
}

}  // namespace server
