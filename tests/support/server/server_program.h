// The real ulmira-server program as a child process, for what only a process
// shows: its readiness, its log, its signals, its command-line modes.
#pragma once

#include "config.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace server_test {

// Writes a configuration serving `served` on a free loopback port with the
// test transport credentials; `extra` adds or replaces keys.
void writeServerConfig(const QString& file, const server::DatabaseConfig& served, const QJsonObject& extra = {});

class ServerProgram {
public:
    // Starts the program with `arguments`, its stderr into `logFile`. With
    // `--config` it waits (30 s at most) for the line that names the port.
    ServerProgram(const QStringList& arguments, const QString& logFile,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~ServerProgram();
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    int port() const { return port_; }
    QString log() const;
    // SIGTERM, then its exit code (-1 when it had to be killed).
    int stop();
    // The exit code of a process that ends by itself (-1 when it does not within 60 s).
    int waitForExit();

private:
    QProcess process_;
    QString logFile_;
    int port_ = 0;
};

}  // namespace server_test
