// ulmira-server: serves a site, and the operator's commands (--help).
#include "admin/operator_commands.h"
#include "ascii_case.h"
#include "config.h"
#include "console/hidden_input.h"
#include "db/sqlite_backup.h"
#include "demo/demo_data.h"
#include "http_server.h"
#include "password.h"
#include "service/journal.h"
#include "service/readiness.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <string>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Stopping the front takes locks, which a signal handler must not: SIGINT and
// SIGTERM are blocked in every thread and taken by one that waits for them.
sigset_t stopSignals() {
    // Used twice, and both uses need the same set: serve() blocks these signals and the waiting
    // thread takes them with sigwait(). A signal that is waited for but not blocked could still
    // end the process by its default action.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Holds one thread that sleeps until a stop signal comes and then stops the server. The signals
// must be blocked before an object is made, since the thread inherits the mask of its maker, and
// the server must outlive the object.
class StopOnSignal {
public:
    explicit StopOnSignal(server::Server& server)
        : waiter_([&server] {
              const sigset_t stopSet = stopSignals();
              int signal = 0;
              sigwait(&stopSet, &signal);
              // Stopping is announced before it begins, so that the time it takes already counts
              // as a shutdown.
              server::service::notifyStopping();
              server.stop();
          }) {}
    // When serving ends without a signal, for instance because bind() threw, the thread still sits
    // in sigwait() and join() would wait forever. The SIGTERM sent to that thread alone wakes it;
    // it then calls server.stop() as for a real signal, which is why the server must still exist
    // here.
    ~StopOnSignal() {
        pthread_kill(waiter_.native_handle(), SIGTERM);
        waiter_.join();
    }

private:
    std::thread waiter_;
};

// Printed as it stands by --help. The options in main() carry no descriptions of their own, so a
// new option or command has to be described here by hand.
const char* const kUsage = R"(Usage: ulmira-server --config FILE [--check-config]
       ulmira-server --config FILE --backup COPY [--database CODE]
       ulmira-server --config FILE COMMAND [--database CODE] ...
       ulmira-server --init-demo FILE [--seed N] [--scale demo|site]
       ulmira-server --hash-password | --version | --help

  --config FILE        serve as FILE configures (docs/server.md)
  --check-config       name every problem of FILE and try each TLS file and
                       database it names, then exit
  --backup COPY        copy a served SQLite database, consistent while it is
                       served, into the new file COPY
  --init-demo FILE     create a demo plant database in a new file; its users
                       have published passwords: never for a site
  --hash-password      read a password on standard input, print its argon2id hash

Commands, on the configured database (--database CODE when there are several):
  init-site            create what is missing: the SQLite file, the tables, the
                       menu groups of the client's modules (every database
                       without --database)
  add-user NAME --employee N [--first-name T] [--last-name T]
               [--team N]... [--menu-group N]...
                       add a user; his password is read as set-password reads it
  set-password NAME    read the new password at a prompt, or the first line of
                       standard input; never from the command line
  disable-user NAME    no password opens his account; ends his sessions
  enable-user NAME     his password opens it again
  list-users           users with employee number, state, teams and menu groups
)";

// One line, so that a script's log shows what went wrong where.
int usageError(const std::string& message) {
    // Status 2 marks a wrong command line; work that was started and failed ends with 1, as in
    // failure().
    std::fprintf(stderr, "ulmira-server: %s (see ulmira-server --help)\n", message.c_str());
    return 2;
}

// For a command that was understood but did not succeed, so the message does not point to --help.
int failure(const std::string& message) {
    std::fprintf(stderr, "ulmira-server: %s\n", message.c_str());
    return 1;
}

// At a terminal the password is asked twice, so that a typing error does not lock a user out.
std::string readPassword(const QString& username) {
    // Also handed to runOperatorCommand() as a callback, so a password is asked for only when a
    // command wants one. Every refusal is an exception, which the callers turn into a message and
    // an exit status.
    const console::HiddenInput input;
    // hashFromStdin() has no user and passes an empty name, which gives the plain prompt.
    const std::string prompt = username.isEmpty() ? "Password: " : "Password for " + username.toStdString() + ": ";
    std::optional<std::string> password = input.readLine(prompt.c_str());
    // No line at all and an empty line are different cases: the first is an ended input, the
    // second a password of no characters. Both are refused.
    if (!password) throw std::runtime_error("no password on standard input");
    if (password->empty()) throw std::runtime_error("the password is empty");
    // The second line is read only at a terminal, so a script pipes the password once. If the
    // input ends at "Again: ", the missing line also counts as different.
    if (input.atTerminal() && input.readLine("Again: ") != password) throw std::runtime_error("the passwords differ");
    return *password;
}

// Runs the server until it is stopped and returns the exit status: 0 after an orderly stop, 1 when
// the configuration cannot be loaded or serving throws. Messages go to the service log rather than
// straight to standard error as in the operator's commands.
int serve(const QString& configFile) {
    using server::service::Priority;
    server::Config config;
    try {
        config = server::loadConfig(configFile);
    } catch (const std::exception& error) {
        // Loading has its own try block so that this entry can carry the configuration file as a
        // field.
        server::service::log(Priority::Error, std::string("ulmira-server: ") + error.what(),
                             {{"config", configFile.toStdString()}});
        return 1;
    }
    try {
        // Threads inherit the mask of the thread that starts them. One started before this call
        // would leave the signals unblocked, and a SIGTERM delivered to it would end the process
        // without server.stop().
        const sigset_t stopSet = stopSignals();
        pthread_sigmask(SIG_BLOCK, &stopSet, nullptr);  // before the server makes its threads
        server::Server server(std::move(config));
        // Declared after the server and therefore destroyed before it, also when an exception
        // leaves the block: its thread is joined while the server it refers to still exists.
        const StopOnSignal stopper(server);
        // bind() returns the port, which is what gets logged. Readiness is reported only after it
        // succeeds, so a port that cannot be bound never shows as a ready service.
        const std::string port = std::to_string(server.bind());
        server::service::log(Priority::Notice, "ulmira-server listening on port " + port, {{"port", port}});
        server::service::notifyReady("listening on port " + port);
        server.run();
        server::service::log(Priority::Notice, "ulmira-server stopped");
        return 0;
    } catch (const std::exception& error) {
        server::service::log(Priority::Error, std::string("ulmira-server: ") + error.what());
        return 1;
    }
}

// The SQLite database the configuration names by `code`, or its only one.
const server::DatabaseConfig& sqliteToBackUp(const server::Config& config, const QString& code) {
    // Only SQLite databases are candidates. With one SQLite database and one of another driver, no
    // code is needed; with two SQLite databases and no code the choice is refused rather than
    // guessed. The returned reference points into `config`, which must stay alive while it is
    // used.
    std::vector<const server::DatabaseConfig*> candidates;
    for (const server::DatabaseConfig& database : config.databases)
        if (database.driver == QLatin1String("QSQLITE") &&
            (code.isEmpty() || server::sameName(database.code, code)))
            candidates.push_back(&database);
    if (candidates.size() == 1) return *candidates.front();
    // A code that exists but belongs to a database of another driver also ends here.
    if (candidates.empty())
        throw std::runtime_error(code.isEmpty() ? "the configuration names no SQLite database"
                                                : "the configuration names no SQLite database " + code.toStdString());
    throw std::runtime_error("the configuration names several SQLite databases; choose one with --database CODE");
}

int backup(const QString& configFile, const QString& destination, const QString& code) {
    try {
        // Kept in a local variable for the whole copy, because `database` refers into it.
        const server::Config config = server::loadConfig(configFile);
        const server::DatabaseConfig& database = sqliteToBackUp(config, code);
        const server::db::BackupSummary summary =
            server::db::backupSqlite(database.location.toStdString(), destination.toStdString());
        std::printf("ulmira-server: database %s backed up to %s (%lld pages, %lld bytes)\n",
                    qPrintable(database.code), qPrintable(destination), summary.pages, summary.bytes);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ulmira-server: backup failed: %s\n", error.what());
        return 1;
    }
}

int initDemo(const QString& file, unsigned seed, bool site) {
    QTextStream out(stdout);
    QString error;
    // createDemoDatabase() reports failure by returning false and filling `error`.
    if (!createDemoDatabase(file, seed, QDateTime::currentDateTime(), site ? DemoScale::site() : DemoScale::demo(), out,
                            &error)) {
        std::fprintf(stderr, "ulmira-server: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

int hashFromStdin() {
    try {
        // The empty name asks for a password without naming a user. A missing, empty or mistyped
        // password throws before anything is hashed.
        std::printf("%s\n", server::hashPassword(readPassword({})).c_str());
        return 0;
    } catch (const std::exception& error) {
        return failure(error.what());
    }
}

// An option may be repeated, hold a comma list, or both: --team 3,4 --team 7 gives 3, 4, 7. Empty
// parts are skipped, so "3,,4" gives 3 and 4, and an option that was not given yields an empty
// list. Duplicates are kept.
std::vector<int> numbersOf(const QStringList& values, const char* option) {
    std::vector<int> numbers;
    for (const QString& value : values)
        for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            // A part such as "3x" converts to 0 with ok false; the 0 is already in the list, but
            // the exception discards the whole list.
            numbers.push_back(part.trimmed().toInt(&ok));
            if (!ok) throw server::admin::UsageError(std::string("--") + option + " takes whole numbers: " +
                                                     part.toStdString());
        }
    return numbers;
}

// Expects at least one positional word, and a known command in it; main() checks both. The whole
// command line is checked before the configuration is loaded, so a typing error is reported even
// when the file is unreadable.
int operatorCommand(const QCommandLineParser& parser) {
    const QStringList words = parser.positionalArguments();
    server::admin::OperatorCommand command;
    command.name = words.first();
    // Words after the command itself are counted: "list-users ann" has one where none is allowed,
    // "set-password" alone has none where a name is needed.
    if (words.size() - 1 != server::admin::wordsAfter(command.name))
        return usageError(command.name.toStdString() + (server::admin::wordsAfter(command.name) ? " takes a user name"
                                                                                                : " takes no user name"));
    if (words.size() > 1) command.username = words[1];
    command.database = parser.value(QStringLiteral("database"));
    // The parser knows one set of options for all commands. Those of add-user are refused
    // elsewhere instead of being silently ignored; --database is not in the list because it goes
    // with every command.
    const bool adding = command.name == u"add-user";
    for (const char* option : {"employee", "first-name", "last-name", "team", "menu-group"})
        if (!adding && parser.isSet(QLatin1String(option)))
            return usageError(command.name.toStdString() + " has no option --" + option);
    try {
        if (adding) {
            bool ok = false;
            // An option that was not given reads as an empty text, which does not convert, so this
            // one check covers a missing, malformed, zero or negative number.
            command.employee = parser.value(QStringLiteral("employee")).toLongLong(&ok);
            if (!ok || command.employee <= 0) return usageError("add-user needs --employee N, a whole number above 0");
            command.firstName = parser.value(QStringLiteral("first-name"));
            command.lastName = parser.value(QStringLiteral("last-name"));
            command.teams = numbersOf(parser.values(QStringLiteral("team")), "team");
            command.menuGroups = numbersOf(parser.values(QStringLiteral("menu-group")), "menu-group");
        }
        const server::Config config = server::loadConfig(parser.value(QStringLiteral("config")));
        QTextStream out(stdout);
        server::admin::runOperatorCommand(config, command, &readPassword, out);
        return 0;
    } catch (const server::admin::UsageError& error) {
        // Covers the UsageError of numbersOf() as well, so a bad number exits with 2 like the
        // checks above, while other exceptions exit with 1.
        return usageError(error.what());
    } catch (const std::exception& error) {
        return failure(error.what());
    }
}

}  // namespace

// Picks one mode by testing the options in a fixed order, so the earlier test wins when several
// are given: --help before --version, --check-config before --backup. Modes that need no
// configuration come first; after them --config is required.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("config"), QString(), QStringLiteral("FILE")},
        {QStringLiteral("check-config"), QString()},
        {QStringLiteral("backup"), QString(), QStringLiteral("COPY")},
        {QStringLiteral("init-demo"), QString(), QStringLiteral("FILE")},
        {QStringLiteral("seed"), QString(), QStringLiteral("N")},
        {QStringLiteral("scale"), QString(), QStringLiteral("demo|site")},
        {QStringLiteral("hash-password"), QString()},
        {QStringLiteral("version"), QString()},
        {{QStringLiteral("h"), QStringLiteral("help")}, QString()},
        {QStringLiteral("database"), QString(), QStringLiteral("CODE")},
        {QStringLiteral("employee"), QString(), QStringLiteral("N")},
        {QStringLiteral("first-name"), QString(), QStringLiteral("TEXT")},
        {QStringLiteral("last-name"), QString(), QStringLiteral("TEXT")},
        {QStringLiteral("team"), QString(), QStringLiteral("N")},
        {QStringLiteral("menu-group"), QString(), QStringLiteral("N")},
    });
    // parse() only reports errors, where process() would print its own message and exit, so a
    // wrong option gets the same one line and status 2 as other usage errors.
    if (!parser.parse(app.arguments())) return usageError(parser.errorText().toStdString());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("ulmira-server %s\n", ULMIRA_VERSION);
        return 0;
    }
    const QStringList words = parser.positionalArguments();
    if (parser.isSet(QStringLiteral("hash-password")) && words.isEmpty()) return hashFromStdin();
    if (parser.isSet(QStringLiteral("init-demo")) && words.isEmpty() && !parser.isSet(QStringLiteral("config"))) {
        // Stays true when no seed is given and the default 1 is used; "abc" or "-1" turns it
        // false. Seed and scale are both checked before initDemo() is called.
        bool ok = true;
        const unsigned seed = parser.isSet(QStringLiteral("seed")) ? parser.value(QStringLiteral("seed")).toUInt(&ok) : 1;
        const QString scale = parser.isSet(QStringLiteral("scale")) ? parser.value(QStringLiteral("scale")) : "demo";
        if (!ok) return usageError("--seed takes a whole number");
        if (scale != u"demo" && scale != u"site") return usageError("--scale is demo or site");
        return initDemo(parser.value(QStringLiteral("init-demo")), seed, scale == u"site");
    }
    if (!parser.isSet(QStringLiteral("config"))) return usageError("name the configuration with --config FILE");
    if (parser.isSet(QStringLiteral("check-config")) && words.isEmpty()) {
        QTextStream out(stdout);
        return server::admin::checkConfiguration(parser.value(QStringLiteral("config")), out) ? 0 : 1;
    }
    if (parser.isSet(QStringLiteral("backup")) && words.isEmpty())
        return backup(parser.value(QStringLiteral("config")), parser.value(QStringLiteral("backup")),
                      parser.value(QStringLiteral("database")));
    // With no command word left, --config alone means to serve.
    if (words.isEmpty()) return serve(parser.value(QStringLiteral("config")));
    // operatorCommand() relies on a known name when it asks how many words may follow.
    if (!server::admin::isOperatorCommand(words.first()))
        return usageError("unknown command \"" + words.first().toStdString() + "\"");
    return operatorCommand(parser);
}
