/*
 * Refuses a request whose parameter values go beyond what the session's user may name.
 * enforceBinds() first tests access to the provider's module, then holds each parameter to the
 * rule in its binds field, asking the database for the user's employee number or for the teams he
 * sees. A broken rule throws RequestError 403, and a normal return means that the rules held. The
 * values must be in the order of provider.params and no fewer, as both are read by the same index.
 */
#include "binding.h"

#include "ascii_case.h"

#include <QDate>

#include <optional>

namespace server {
namespace {

// True when the statement, run with `values`, gives a row; its first cell
// goes to `first`.
bool firstRow(db::Connection& db, const char* sql, std::vector<wire::Value> values, db::Cell* first = nullptr) {
    db::StatementLease query = db.statement(sql);
    query->run(std::move(values));
    if (!query->next()) return false;
    // Rows after the first are ignored, and without a row first is left as it was.
    if (first) *first = query->cell(0);
    return true;
}

// The name is compared as given with an upper-cased column, so it has to arrive in upper case. A
// user without an employee row, or with a number that is not an integer cell, gives nothing.
std::optional<long long> employeeOf(db::Connection& db, const QString& username) {
    db::Cell employee;
    if (!firstRow(db, "SELECT employee FROM employee WHERE UPPER(login_account) = :USERNAME",
                  {wire::Value::string(username.toStdString())}, &employee) ||
        employee.kind != db::Cell::Kind::Integer)
        return std::nullopt;
    return employee.integer;
}

// A worker number as a parameter carries it: an integer, or text that is one.
std::optional<long long> workerNumber(const wire::Value& value) {
    if (value.isNull()) return std::nullopt;
    if (value.type() == wire::Type::Integer) return value.integer();
    // Blanks around the number are allowed; empty text, trailing letters or a number too large for
    // the type give nothing.
    const QString text = QString::fromStdString(value.text()).trimmed();
    bool ok = false;
    const long long number = text.toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// The day a worker is asked about: that of the parameter `onDate` names, today without one.
std::string dayOf(const Provider& provider, const std::vector<wire::Value>& values, const ProviderParam& param) {
    // With onDate empty the loop does not start. A null date falls through to today as well, by
    // the server's local calendar. Ten characters are the length of an ISO date, so a time behind
    // the day is cut off.
    for (std::size_t i = 0; !param.onDate.isEmpty() && i < provider.params.size(); ++i)
        if (sameName(provider.params[i].name, param.onDate) && !values[i].isNull())
            return values[i].text().substr(0, 10);
    return QDate::currentDate().toString(Qt::ISODate).toStdString();
}

// Never returns, so code after a call can count on the rule having held.
[[noreturn]] void refuse(const ProviderParam& param, const char* rule) {
    throw RequestError(403, "The parameter " + param.name.toStdString() + " must " + rule + ".");
}

}  // namespace

// The worker's team on a day is that of his latest assignment starting on or before it: moved from
// team 3 to team 4 on the 10th, he is in team 3 on the 9th and in team 4 from the 10th on. The
// user sees him when he has an access row under module -5 with that team as submodule. With no
// assignment by that day the inner query yields NULL, which matches nothing, and the answer is
// false.
bool workerVisibleOn(db::Connection& db, const QString& username, long long worker, const std::string& day) {
    return firstRow(db,
                    "SELECT 1 FROM team_assignment t "
                    "JOIN module_access a ON a.module = -5 AND a.submodule = t.team AND a.username = :USERNAME "
                    "WHERE t.employee = :WORKER AND t.start_date = (SELECT MAX(c.start_date) "
                    "FROM team_assignment c WHERE c.employee = :WORKER AND c.start_date <= :DAY)",
                    {wire::Value::string(username.toStdString()), wire::Value::integer(worker), wire::Value::date(day)});
}

void requireVisibleWorker(db::Connection& db, const QString& username, long long worker, const std::string& day) {
    if (!workerVisibleOn(db, username, worker, day))
        throw RequestError(403, "Worker " + std::to_string(worker) + " is not in a team of the user of this session on " +
                                    day + ".");
}

// Employee 12 has 1200000 to 1299999, both ends included; 13 goes on at 1300000, so ranges do not
// overlap.
NumberRange numberRangeOf(long long employee) { return {employee * 100000, employee * 100000 + 99999}; }

void enforceBinds(db::Connection& db, const Provider& provider, const std::vector<wire::Value>& values,
                  const SessionLogin& login) {
    // Module 0 needs no access. Otherwise one row is enough, for the number itself or for a module
    // that carries it as client_module.
    if (provider.module != 0 &&
        // A site numbers its menu modules itself; the screen's number is the module's client_module.
        !firstRow(db,
                  "SELECT 1 FROM module_access a WHERE a.username = :USERNAME AND (a.module = :MODULE OR a.module IN "
                  "(SELECT m.module FROM module m WHERE m.client_module = :MODULE))",
                  {wire::Value::string(asciiUpper(login.username).toStdString()),
                   wire::Value::integer(provider.module)}))
        throw RequestError(403, "The user of this session may not use module " + std::to_string(provider.module) + ".");
    // The outer optional tells whether the lookup was made, the inner one whether it found an
    // employee, so a user without one is not looked up again for each parameter.
    std::optional<std::optional<long long>> employee;  // looked up once, when needed
    for (std::size_t i = 0; i < provider.params.size(); ++i) {
        const ProviderParam& param = provider.params[i];
        const wire::Value& value = values[i];
        // Except under Nothing, a null value is refused: a bound parameter cannot be left out to
        // escape its rule.
        switch (param.binds) {
        case Binds::Nothing: break;
        case Binds::ActingUser:
            // Authors are stored blank-padded, and sent back as stored.
            if (value.isNull() || !sameName(QString::fromStdString(value.text()).trimmed(), login.username))
                refuse(param, "name the user of this session");
            break;
        case Binds::OwnNumberRange: {
            if (!employee) employee = employeeOf(db, login.username);
            const auto own = *employee ? std::optional(numberRangeOf(**employee)) : std::nullopt;
            // The order matters: the value must not be null and the range must be known before the
            // bounds are read.
            if (value.isNull() || !own || value.integer() < own->first || value.integer() > own->last)
                refuse(param, "lie in the number range of the user of this session");
            break;
        }
        case Binds::OwnEmployee: {
            if (!employee) employee = employeeOf(db, login.username);
            if (value.isNull() || !*employee || value.integer() != **employee)
                refuse(param, "be the employee number of the user of this session");
            break;
        }
        case Binds::VisibleWorker: {
            // Text that is no number is refused just like a worker outside the user's teams,
            // without asking the database.
            const std::optional<long long> worker = workerNumber(value);
            if (!worker || !workerVisibleOn(db, login.username, *worker, dayOf(provider, values, param)))
                refuse(param, "be a worker of a team the user of this session sees on the day asked");
            break;
        }
        }
    }
}

}  // namespace server
