/*
 * Keeps the users of one database in app_user, employee and module_access. Each change first
 * brings the name to its stored form, checks its input and hashes any password, then does its
 * database work in one transaction that an exception rolls back. Whether a user is disabled is not
 * a column of its own but a '!' in front of his password hash, which setPassword, setDisabled and
 * list all have to respect.
 */
#include "admin/user_admin.h"

#include "password.h"

#include <algorithm>
#include <functional>

namespace server::admin {
namespace {

using wire::Value;

// A menu module has submodule 0 instead. The SQL in list() spells this -5 out, so the two must
// change together.
constexpr int kTeamVisibility = -5;  // module_access rows of this module carry a team in submodule

Value text(const QString& value) { return Value::string(value.toStdString()); }

QString text(const db::Cell& cell) { return QString::fromUtf8(cell.bytes.data(), qsizetype(cell.bytes.size())); }

// Inside inTransaction this exception is also what undoes the rows written so far.
[[noreturn]] void refuse(const QString& message) { throw AdminError(message.toStdString()); }

// Fetches at most one row, since only its presence counts.
bool exists(db::Connection& db, const std::string& sql, std::vector<Value> values) {
    auto query = db.statement(sql);
    query->run(std::move(values));
    return query->next();
}

// The statement must take the user name as its only parameter and give the number in its first
// column; the order is that of the SQL.
std::vector<int> numbers(db::Connection& db, const std::string& sql, const QString& username) {
    auto query = db.statement(sql);
    query->run({text(username)});
    std::vector<int> found;
    while (query->next()) found.push_back(int(query->cell(0).integer));
    return found;
}

void checkPassword(std::string_view password) {
    if (password.empty()) refuse(QStringLiteral("The password is empty."));
}

}  // namespace

// Applying it to its own result changes nothing, which matters because runOperatorCommand passes
// on names that are already in stored form.
QString UserAdmin::storedName(const QString& typed) {
    const QString name = typed.trimmed().toUpper();
    // The length is measured after trimming and upper-casing, which can lengthen a name: "ß"
    // becomes "SS".
    if (name.isEmpty() || name.size() > 32)
        refuse(QStringLiteral("A user name has 1 to 32 characters: \"%1\".").arg(typed));
    // Trimming only took blanks from the ends, so "J DOE" is still refused here.
    for (const QChar c : name)
        if (c.isSpace() || !c.isPrint() || c == u'\'')
            refuse(QStringLiteral("The user name \"%1\" holds a blank, a quote or a control character.").arg(typed));
    return name;
}

// The work's exception is thrown on after the rollback, so the caller learns the reason. The work
// must not call inTransaction itself: SQLite refuses a BEGIN within a transaction.
void UserAdmin::inTransaction(const std::function<void()>& work) {
    db_.statement("BEGIN")->run({});
    try {
        work();
    } catch (...) {
        db_.statement("ROLLBACK")->run({});
        throw;
    }
    db_.statement("COMMIT")->run({});
}

// Without this check an UPDATE for an unknown user would match no row and pass for success. The
// name must be in stored form.
void UserAdmin::requireUser(const QString& username) {
    if (!exists(db_, "SELECT 1 FROM app_user WHERE username = :USERNAME", {text(username)}))
        refuse(QStringLiteral("There is no user %1.").arg(username));
}

void UserAdmin::add(const NewUser& user, std::string_view password) {
    const QString username = storedName(user.username);
    checkPassword(password);
    if (user.employee <= 0) refuse(QStringLiteral("The employee number must be a whole number above 0."));
    // Hashed before BEGIN, so the transaction spans nothing but database work.
    const std::string hash = hashPassword(password);
    inTransaction([&] {
        if (exists(db_, "SELECT 1 FROM app_user WHERE username = :USERNAME", {text(username)}))
            refuse(QStringLiteral("The user %1 exists already; set-password or enable-user change him.").arg(username));
        auto employee = db_.statement("SELECT login_account FROM employee WHERE employee = :EMPLOYEE");
        employee->run({Value::integer(user.employee)});
        if (employee->next()) {
            const db::Cell account = employee->cell(0);
            // An employee without a login, or with this same one in any case, is taken over:
            // "jdoe" passes for JDOE. A different login is refused rather than overwritten.
            if (account.kind != db::Cell::Kind::Null && text(account).toUpper() != username)
                refuse(QStringLiteral("Employee %1 is the login of %2 already.").arg(user.employee).arg(text(account)));
            employee->reset();
            // An employee already on file keeps his names; the first and last name given are used
            // only for a new row.
            db_.statement("UPDATE employee SET login_account = :USERNAME WHERE employee = :EMPLOYEE")
                ->run({text(username), Value::integer(user.employee)});
        } else {
            employee->reset();
            // The employee number is new, but the login may already stand with another number.
            // list() joins on the login and would then show the user twice.
            if (exists(db_, "SELECT 1 FROM employee WHERE UPPER(login_account) = :USERNAME", {text(username)}))
                refuse(QStringLiteral("Another employee has the login %1 already.").arg(username));
            db_.statement(
                   "INSERT INTO employee (employee, first_name, last_name, login_account) "
                   "VALUES (:EMPLOYEE, :FIRST, :LAST, :USERNAME)")
                ->run({Value::integer(user.employee), text(user.firstName), text(user.lastName), text(username)});
        }
        db_.statement("INSERT INTO app_user (username, password_hash) VALUES (:USERNAME, :HASH)")
            ->run({text(username), Value::string(hash)});
        // Team 4 becomes the row (user, -5, 4).
        for (const int team : user.teams)
            db_.statement(
                   "INSERT INTO module_access (username, module, submodule) VALUES (:USERNAME, :MODULE, :TEAM)")
                ->run({text(username), Value::integer(kTeamVisibility), Value::integer(team)});
        for (const int group : user.menuGroups) {
            // For an unknown group the INSERT below would select nothing and say nothing. Refusing
            // here also takes back the user, employee and team rows written above.
            if (!exists(db_, "SELECT 1 FROM menu_group WHERE mgroup = :MGROUP", {Value::integer(group)}))
                refuse(QStringLiteral("There is no menu group %1 (list-users shows the groups of each user; the "
                                      "table menu_group holds them all).")
                           .arg(group));
            // A module in two of his groups gets one row.
            db_.statement(
                   "INSERT INTO module_access (username, module, submodule) "
                   "SELECT :USERNAME, mg.module, 0 FROM module_group mg WHERE mg.mgroup = :MGROUP "
                   "AND NOT EXISTS (SELECT 1 FROM module_access a WHERE a.username = :USERNAME "
                   "AND a.module = mg.module AND a.submodule = 0)")
                ->run({text(username), Value::integer(group)});
        }
    });
}

void UserAdmin::setPassword(const QString& typed, std::string_view password) {
    const QString username = storedName(typed);
    checkPassword(password);
    const std::string hash = hashPassword(password);
    // The stored "!old" becomes "!new", and "old" becomes "new". Values are given in the order in
    // which the parameters first appear, so :HASH is passed once although the statement names it
    // twice.
    inTransaction([&] {
        requireUser(username);
        // A disabled user stays disabled with his new password.
        db_.statement(
               "UPDATE app_user SET password_hash = "
               "CASE WHEN password_hash LIKE '!%' THEN '!' || :HASH ELSE :HASH END WHERE username = :USERNAME")
            ->run({Value::string(hash), text(username)});
    });
}

bool UserAdmin::setDisabled(const QString& typed, bool disabled) {
    const QString username = storedName(typed);
    long long changed = 0;
    inTransaction([&] {
        requireUser(username);
        // The condition on '!' keeps the mark from being added twice, and keeps enabling from
        // cutting a character off an unmarked hash. "!abc" becomes "abc"; a user already in the
        // wanted state matches no row, which makes the result false.
        auto update = db_.statement(disabled ? "UPDATE app_user SET password_hash = '!' || password_hash "
                                               "WHERE username = :USERNAME AND password_hash NOT LIKE '!%'"
                                             : "UPDATE app_user SET password_hash = SUBSTR(password_hash, 2) "
                                               "WHERE username = :USERNAME AND password_hash LIKE '!%'");
        update->run({text(username)});
        changed = update->affected();
    });
    return changed > 0;
}

std::vector<UserRow> UserAdmin::list() {
    std::vector<UserRow> users;
    {
        // The block ends this query before the loop below runs further ones on the connection. The
        // LEFT JOIN keeps users without an employee row; their employee number stays unset.
        auto query = db_.statement(
            "SELECT u.username, e.employee, e.first_name, e.last_name, "
            "CASE WHEN u.password_hash LIKE '!%' THEN 1 ELSE 0 END "
            "FROM app_user u LEFT JOIN employee e ON UPPER(e.login_account) = u.username ORDER BY u.username");
        query->run({});
        while (query->next()) {
            UserRow row;
            row.username = text(query->cell(0));
            if (query->cell(1).kind != db::Cell::Kind::Null) row.employee = query->cell(1).integer;
            // Trimming removes the joining blank when either name is empty.
            row.name = (text(query->cell(2)) + u' ' + text(query->cell(3))).trimmed();
            row.disabled = query->cell(4).integer != 0;
            users.push_back(std::move(row));
        }
    }
    for (UserRow& row : users) {
        row.teams = numbers(db_,
                            "SELECT submodule FROM module_access WHERE username = :USERNAME AND module = -5 "
                            "ORDER BY submodule",
                            row.username);
        // Groups are not stored per user but worked back from his modules. A user given only group
        // 1 is also listed under group 2 if one of his modules belongs to both, and a group
        // without modules does not show up.
        row.menuGroups = numbers(db_,
                                 "SELECT DISTINCT mg.mgroup FROM module_access a JOIN module_group mg ON "
                                 "mg.module = a.module WHERE a.username = :USERNAME AND a.submodule = 0 "
                                 "ORDER BY mg.mgroup",
                                 row.username);
    }
    return users;
}

}  // namespace server::admin
