// ulmira-server --config FILE [--backup FILE [--database CODE]] | --init-demo FILE [--seed N] [--scale site]
//               | --hash-password
#include "ascii_case.h"
#include "config.h"
#include "db/sqlite_backup.h"
#include "demo/demo_data.h"
#include "http_server.h"
#include "password.h"
#include "service/journal.h"
#include "service/readiness.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Stopping the front takes locks, which a signal handler must not: SIGINT and
// SIGTERM are blocked in every thread and taken by one that waits for them.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

class StopOnSignal {
public:
    explicit StopOnSignal(server::Server& server)
        : waiter_([&server] {
              const sigset_t stopSet = stopSignals();
              int signal = 0;
              sigwait(&stopSet, &signal);
              server::service::notifyStopping();
              server.stop();
          }) {}
    ~StopOnSignal() {
        pthread_kill(waiter_.native_handle(), SIGTERM);
        waiter_.join();
    }

private:
    std::thread waiter_;
};

int usage() {
    std::fprintf(stderr,
                 "usage: ulmira-server --config FILE\n"
                 "       ulmira-server --config FILE --backup FILE [--database CODE]\n"
                 "       ulmira-server --init-demo FILE [--seed N] [--scale demo|site]\n"
                 "       ulmira-server --hash-password   (reads the password from stdin)\n");
    return 2;
}

int serve(const QString& configFile) {
    using server::service::Priority;
    server::Config config;
    try {
        config = server::loadConfig(configFile);
    } catch (const std::exception& error) {
        server::service::log(Priority::Error, std::string("ulmira-server: ") + error.what(),
                             {{"config", configFile.toStdString()}});
        return 1;
    }
    try {
        const sigset_t stopSet = stopSignals();
        pthread_sigmask(SIG_BLOCK, &stopSet, nullptr);  // before the server makes its threads
        server::Server server(std::move(config));
        const StopOnSignal stopper(server);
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
    std::vector<const server::DatabaseConfig*> candidates;
    for (const server::DatabaseConfig& database : config.databases)
        if (database.driver == QLatin1String("QSQLITE") &&
            (code.isEmpty() || server::sameName(database.code, code)))
            candidates.push_back(&database);
    if (candidates.size() == 1) return *candidates.front();
    if (candidates.empty())
        throw std::runtime_error(code.isEmpty() ? "the configuration names no SQLite database"
                                                : "the configuration names no SQLite database " + code.toStdString());
    throw std::runtime_error("the configuration names several SQLite databases; choose one with --database CODE");
}

int backup(const QString& configFile, const QString& destination, const QString& code) {
    try {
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
    if (!createDemoDatabase(file, seed, QDate::currentDate(), site ? DemoScale::site() : DemoScale::demo(), out,
                            &error)) {
        std::fprintf(stderr, "ulmira-server: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

int hashFromStdin() {
    std::string password;
    std::getline(std::cin, password);
    if (password.empty()) {
        std::fprintf(stderr, "ulmira-server: the password is empty\n");
        return 1;
    }
    std::printf("%s\n", server::hashPassword(password).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--config")) return serve(args[1]);
    if ((args.size() == 4 || args.size() == 6) && args[0] == QLatin1String("--config") &&
        args[2] == QLatin1String("--backup")) {
        if (args.size() == 6 && args[4] != QLatin1String("--database")) return usage();
        return backup(args[1], args[3], args.size() == 6 ? args[5] : QString());
    }
    if (args.size() == 1 && args[0] == QLatin1String("--hash-password")) return hashFromStdin();
    if (args.size() >= 2 && args.size() % 2 == 0 && args[0] == QLatin1String("--init-demo")) {
        unsigned seed = 1;
        bool site = false;
        for (qsizetype i = 2; i < args.size(); i += 2) {
            bool ok = true;
            if (args[i] == QLatin1String("--seed"))
                seed = args[i + 1].toUInt(&ok);
            else if (args[i] == QLatin1String("--scale"))
                ok = args[i + 1] == QLatin1String("demo") || (site = args[i + 1] == QLatin1String("site"));
            else
                ok = false;
            if (!ok) return usage();
        }
        return initDemo(args[1], seed, site);
    }
    return usage();
}
