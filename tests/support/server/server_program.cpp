/*
 * Writes a server configuration and runs the server program with it as a child process. Standard
 * error goes to a log file, and that file is how the constructor learns the port: it polls the log
 * for the listening line. A test then talks to port(), reads log(), and ends the process with
 * stop() or waits for it with waitForExit().
 */
#include "server_program.h"

#include "running_server.h"

#include "password.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <chrono>

namespace server_test {

void writeServerConfig(const QString& file, const server::DatabaseConfig& served, const QJsonObject& extra) {
    QJsonObject config{
        {"address", "127.0.0.1"},
        {"port", 0},
        {"transport",
         QJsonObject{{"user", kTransportUser},
                     {"password_hash",
                      QString::fromStdString(server::hashPassword(kTransportPassword, server::HashCost::Minimal))}}},
        {"databases", QJsonObject{{served.code, QJsonObject{{"driver", served.driver}, {"location", served.location}}}}},
        {"workers", 2},
    };
    // Replaces whole top-level values, without merging inside them: an extra "workers" of 4
    // replaces the 2, but an extra "transport" must bring both user and password_hash.
    for (auto it = extra.begin(); it != extra.end(); ++it) config.insert(it.key(), it.value());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(config).toJson()) < 0)
        throw std::runtime_error("cannot write " + file.toStdString());
}

ServerProgram::ServerProgram(const QStringList& arguments, const QString& logFile,
                             const QProcessEnvironment& environment)
    : logFile_(logFile) {
    process_.setProcessEnvironment(environment);
    process_.setStandardErrorFile(logFile);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(QStringLiteral(ULMIRA_SERVER_PROGRAM), arguments);
    // Without a configuration no port is awaited: port_ stays 0 and the caller goes on at once,
    // for instance to waitForExit().
    if (!arguments.contains(QStringLiteral("--config"))) return;
    const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Ends when the port is found, the process has ended or 30 s have passed. In the last two
    // cases port_ stays 0 and nothing is thrown, so the caller has to check port().
    while (port_ == 0 && process_.state() != QProcess::NotRunning && std::chrono::steady_clock::now() < deadline) {
        if (const auto match = listening.match(log()); match.hasMatch()) port_ = match.captured(1).toInt();
        // Serves as the pause between two looks at the log, and lets QProcess notice an exit,
        // which state() then shows.
        if (port_ == 0) process_.waitForFinished(50);
    }
}

ServerProgram::~ServerProgram() {
    if (process_.state() != QProcess::NotRunning) stop();
}

// Reads the file anew on each call, so it also works while the process runs. A file that cannot be
// opened gives an empty string.
QString ServerProgram::log() const {
    QFile file(logFile_);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Allows 10 s for an orderly end before killing. A crash gives -1 as well, since its exit code
// means nothing.
int ServerProgram::stop() {
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
        return -1;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

int ServerProgram::waitForExit() {
    // waitForFinished() returns false for a process that has already ended, so the state is
    // checked first; otherwise a quick exit would be reported as -1.
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(60000)) return -1;
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

}  // namespace server_test
