#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away PostgreSQL cluster in a temporary folder, on a free loopback
// port, trusting local connections of the user "postgres". Run as root, the
// cluster belongs to the system's "postgres" (or "nobody") user, since the
// server refuses to run as root.
class PostgresServer {
public:
    PostgresServer() = default;
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // The folder of the server programs; empty when none are installed.
    static QString programFolder();

    bool start(QString* error);
    int port() const { return port_; }

private:
    bool run(const QString& program, const QStringList& arguments, QString* error);

    QTemporaryDir folder_;
    QString programs_;
    QString runAs_;
    int port_ = 0;
    bool running_ = false;
};
