#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// A throw-away PostgreSQL cluster in a temporary folder, on a free loopback
// port, trusting local connections of the user "postgres". Run as root, the
// cluster belongs to the system's "postgres" (or "nobody") user, since the
// server refuses to run as root.
//
// shared() is the one cluster of a test run: the one script/test started
// (its port in ULMIRA_TEST_POSTGRES_PORT), else one this process starts.
// A port nothing listens on at the moment of asking; 0 when none is found.
int freeLoopbackPort();

class PostgresServer {
public:
    PostgresServer() = default;
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // The folder of the server programs; empty when none are installed.
    static QString programFolder();

    // `settings` are further server settings ("name=value").
    bool start(QString* error, const QStringList& settings = {});
    // A streaming standby of `primary`, made from a base backup of it.
    bool startStandbyOf(const PostgresServer& primary, QString* error, const QStringList& settings = {});
    // Makes a standby the primary; waits until it accepts writes.
    bool promote(QString* error);
    // Ends every process of the cluster at once, as a machine that dies.
    void kill();
    int port() const { return port_; }

    // nullptr with `error` set when no cluster can be had.
    static PostgresServer* shared(QString* error);
    // A new empty database, its name unique across the processes of a run.
    QString createDatabase(const QString& prefix);
    // libpq's connection text for one of the cluster's databases.
    QString location(const QString& database) const;
    void configure(QSqlDatabase& db, const QString& database) const;

private:
    bool run(const QString& program, const QStringList& arguments, QString* error);
    bool prepare(QString* error);
    bool launch(const QStringList& settings, QString* error);

    QTemporaryDir folder_;
    QString programs_;
    QString runAs_;
    int port_ = 0;
    bool running_ = false;
};
