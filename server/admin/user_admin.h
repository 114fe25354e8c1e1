// The operator's work on the users of one plant database, on either engine:
// add a user with his employee number, teams and menu groups, set his
// password, disable and enable him, list them all.
#pragma once

#include "db/statement.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace server::admin {

// What the operator asked cannot be done; nothing was changed.
class AdminError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NewUser {
    QString username;
    long long employee = 0;
    QString firstName;
    QString lastName;
    std::vector<int> teams;       // whose workers he sees and writes for
    std::vector<int> menuGroups;  // every module of these groups is on his menu
};

struct UserRow {
    QString username;
    std::optional<long long> employee;
    QString name;
    bool disabled = false;
    std::vector<int> teams;
    std::vector<int> menuGroups;
};

class UserAdmin {
public:
    explicit UserAdmin(db::Connection& db) : db_(db) {}

    // User names are stored upper case, as the login compares them.
    void add(const NewUser& user, std::string_view password);
    void setPassword(const QString& username, std::string_view password);
    // A disabled user keeps his password hash, marked so that no password
    // matches it; enabling takes the mark away. False when nothing changed.
    bool setDisabled(const QString& username, bool disabled);
    std::vector<UserRow> list();

    static QString storedName(const QString& typed);

private:
    void requireUser(const QString& username);
    void inTransaction(const std::function<void()>& work);

    db::Connection& db_;
};

}  // namespace server::admin
