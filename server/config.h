// The server's configuration file (docs/server.md, "Configuration").
#pragma once

#include <QString>

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

struct DatabaseConfig {
    QString code;      // as the client names it; matched without regard to case
    QString driver;    // QSQLITE or QPSQL
    QString location;  // SQLite file path, or "key=value ..." for PostgreSQL
};

// The HTTP front's limits; they hold before any authentication.
struct FrontLimits {
    std::size_t maxHeadBytes = 16 * 1024;
    // What a request may carry before its session is authenticated.
    std::size_t unauthenticatedBodyBytes = 16 * 1024;
    // Bodies held by all connections together; past it a request gets 503.
    std::size_t bodyBudgetBytes = 128u << 20;
    // A connection owing its head for longer gives up its place to a new
    // one when a connection limit is reached.
    std::chrono::seconds slowHead{5};
    std::chrono::seconds requestTime{30};    // from a request's first byte to its last
    std::chrono::seconds idleKeepAlive{60};  // an idle kept-alive connection is closed after
    std::chrono::seconds writeTime{30};      // for each piece of an answer
    int maxConnections = 2048;
    int maxConnectionsPerAddress = 512;
    // Threads that each read, answer and write their share of the
    // connections, with their own database connections; 0: one per core, 2 to 16.
    int workers = 0;
    int networkThreads = 2;  // that accept connections
};

// Failed authentications, per client address and per user name, as token
// buckets: `burst` failures at once, then one per `refill`.
struct AttemptLimits {
    int burst = 5;
    std::chrono::seconds refill{30};
};

// Sessions opened but not yet authenticated live in memory only, for a
// while and a few per client address.
struct PendingSessions {
    std::chrono::seconds lifetime{60};
    int perAddress = 32;
};

// When a worker's day shows among the labour exceptions; minutes throughout.
struct ExceptionRules {
    int lateGrace = 5;         // a first punch after the shift's start plus this is late
    int earlyGrace = 5;        // a last punch before the shift's finish less this is early
    int missedAfter = 120;     // still punched in this long after the shift's finish: a missed punch
    int shortestDay = 4 * 60;  // worked time of a finished day below this is short
    int longestDay = 12 * 60;  // and above this long
};

struct Config {
    QString address = QStringLiteral("127.0.0.1");
    int port = 56565;  // 0: any free port
    QString transportUser;
    QString transportPasswordHash;  // argon2id; or
    QString transportPassword;      // plain, for a test rig
    QString tlsCertificate;         // both empty: plain HTTP
    QString tlsKey;
    // Plain HTTP on an address other than loopback only when this says so.
    bool plainHttpFromNetwork = false;
    std::vector<DatabaseConfig> databases;
    // The code of the database whose table holds the sessions; every
    // instance serving one site names the same one. Empty: the first.
    QString sessionStore;
    std::chrono::seconds sessionIdle{30 * 60};
    // How long the answer to a write is kept for a repeat with its key.
    std::chrono::hours writeKeyKeep{24};
    PendingSessions pendingSessions;
    std::size_t maxBodyBytes = 8u * 1024u * 1024u;
    FrontLimits front;
    int passwordChecks = 2;  // argon2id checks at once
    AttemptLimits attemptLimits;
    // Client addresses besides loopback that may read /healthz and /metrics.
    std::vector<std::string> watchAddresses;
    ExceptionRules exceptionRules;
};

// What is wrong with a configuration, every problem found, each naming its
// key (an unknown key with the nearest known one).
class ConfigError : public std::runtime_error {
public:
    explicit ConfigError(std::vector<std::string> problems);
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::vector<std::string> problems_;
};

// Reads a JSON configuration; relative paths are taken from the file's
// folder. Throws ConfigError.
Config loadConfig(const QString& file);
// The same, naming every problem in `problems` instead, with what could be read.
Config loadConfig(const QString& file, std::vector<std::string>* problems);
// The database the sessions live in; throws ConfigError when the
// configuration names none that is configured.
const DatabaseConfig& sessionStoreOf(const Config& config);
Config parseConfig(const QByteArray& json, const QString& baseFolder);
Config parseConfig(const QByteArray& json, const QString& baseFolder, std::vector<std::string>* problems);

// The argon2id checks run at once unless configured: one per core the server
// may run on, within 1 GiB of check memory (64 MiB each at the interactive cost).
int defaultPasswordChecks();

}  // namespace server
