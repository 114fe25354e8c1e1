// The operator's commands of ulmira-server, on the databases of the server's
// own configuration: users, the site database, the configuration check.
#pragma once

#include "config.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server::admin {

// The command line asked for something that does not exist; exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OperatorCommand {
    QString name;        // add-user, set-password, disable-user, enable-user, list-users, init-site
    QString username;    // the user the command is about, where it names one
    QString database;    // code; empty: the only one configured
    long long employee = 0;
    QString firstName;
    QString lastName;
    std::vector<int> teams;
    std::vector<int> menuGroups;
};

// The names of the commands, and how many words follow each (the user).
bool isOperatorCommand(const QString& name);
int wordsAfter(const QString& name);

// A password read from where it must come from, never the command line.
using PasswordSource = std::function<std::string(const QString& username)>;

// Runs the command; prints what it did to `out`. Throws UsageError, or
// std::runtime_error when it cannot be done.
void runOperatorCommand(const Config& config, const OperatorCommand& command, const PasswordSource& password,
                        QTextStream& out);

// Every problem of the configuration file, and whether each TLS file and
// database can be reached; prints one line each. True when all is well.
bool checkConfiguration(const QString& file, QTextStream& out);

}  // namespace server::admin
