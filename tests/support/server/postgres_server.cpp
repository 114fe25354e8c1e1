/*
 * Drives PostgreSQL's own command-line programs to build and run a cluster in the object's
 * temporary folder. start() and startStandbyOf() share one path: prepare() finds the programs, a
 * port and the account, then initdb or pg_basebackup fills the data folder, and launch() starts
 * the server on it. Each step needs the one before, and the first failure ends the path with its
 * text in `error`. Commands go through run(), which changes the user when the process is root. The
 * running flag decides whether kill() has a server to stop.
 */
#include "postgres_server.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <atomic>
#include <memory>
#include <stdexcept>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

int freeLoopbackPort() {
    const int socketId = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socketId < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // The address still has port zero, so the kernel chooses; if either call fails, port stays 0.
    if (::bind(socketId, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socketId, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socketId);
    return port;
}

namespace {

// Root may not run the server: hand the folder to an unprivileged account.
QString unprivilegedOwner(const QString& folder) {
    // Empty here means that no change of user is needed. Under root it means that no account could
    // take the folder, and prepare() tells the two apart.
    if (::geteuid() != 0) return {};
    for (const char* name : {"postgres", "nobody"}) {
        if (const passwd* account = ::getpwnam(name)) {
            // Handing over the folder alone is enough, as it is still empty and the account
            // creates what goes in it.
            if (::chown(QFile::encodeName(folder).constData(), account->pw_uid, account->pw_gid) == 0)
                return QString::fromLatin1(name);
        }
    }
    return {};
}

}  // namespace

QString PostgresServer::programFolder() {
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    // Numeric comparison puts 16 ahead of 9, where plain text would put 9 first; the newest
    // version is tried first.
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(),
              [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
    for (const QString& version : versions) {
        const QString folder = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        // A version folder may hold client programs alone, so one without initdb is passed over.
        if (QFile::exists(folder + QStringLiteral("/initdb"))) return folder;
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    return onPath.isEmpty() ? QString() : QFileInfo(onPath).absolutePath();
}

PostgresServer::~PostgresServer() { kill(); }

void PostgresServer::kill() {
    // The destructor calls this before the temporary folder is removed, and -w waits for the
    // server to end, so its files are not deleted under it. A cluster that this object did not
    // start has the flag unset and is left running.
    if (running_)
        run(programs_ + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), folder_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
            nullptr);
    running_ = false;
}

bool PostgresServer::run(const QString& program, const QStringList& arguments, QString* error) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The unprivileged account may have no right to enter the caller's current folder, but it owns
    // this one.
    process.setWorkingDirectory(folder_.path());
    if (runAs_.isEmpty()) {
        process.start(program, arguments);
    } else {
        // runuser often sits in an sbin folder that is not on PATH, so the places are named.
        const QString runuser =
            QStandardPaths::findExecutable(QStringLiteral("runuser"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
        process.start(runuser, QStringList{QStringLiteral("-u"), runAs_, QStringLiteral("--"), program} + arguments);
    }
    const bool finished = process.waitForFinished(60000);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return true;
    if (!finished) process.kill();
    if (error)
        *error = QStringLiteral("%1 failed: %2")
                     .arg(QFileInfo(program).fileName(), QString::fromLocal8Bit(process.readAll()));
    return false;
}

bool PostgresServer::prepare(QString* error) {
    programs_ = programFolder();
    port_ = freeLoopbackPort();
    if (programs_.isEmpty() || port_ == 0 || !folder_.isValid()) {
        *error = QStringLiteral("no PostgreSQL programs, free port or temporary folder");
        return false;
    }
    runAs_ = unprivilegedOwner(folder_.path());
    if (::geteuid() == 0 && runAs_.isEmpty()) {
        *error = QStringLiteral("running as root without an unprivileged account for the server");
        return false;
    }
    return true;
}

bool PostgresServer::launch(const QStringList& settings, QString* error) {
    // The socket goes into the cluster's folder because the default one may not be writable for
    // this account. Without fsync a crash of the machine can lose data, which a throw-away cluster
    // can afford.
    QString options =
        QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(port_).arg(folder_.path());
    // Of two values for one setting the server takes the later, so a caller can override the
    // defaults above. The options travel as one string, so a value with a space needs quoting.
    for (const QString& setting : settings) options += QStringLiteral(" -c ") + setting;
    // The server outlives pg_ctl, so its messages go to a log file and not to the pipe that run()
    // reads.
    running_ = run(programs_ + QStringLiteral("/pg_ctl"),
                   {QStringLiteral("-D"), folder_.filePath(QStringLiteral("data")), QStringLiteral("-l"),
                    folder_.filePath(QStringLiteral("server.log")), QStringLiteral("-o"), options, QStringLiteral("-w"),
                    QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                   error);
    return running_;
}

bool PostgresServer::start(QString* error, const QStringList& settings) {
    if (!prepare(error)) return false;
    if (!run(programs_ + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), folder_.filePath(QStringLiteral("data")), QStringLiteral("-U"),
              QStringLiteral("postgres"), QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--no-sync")},
             error))
        return false;
    return launch(settings, error);
}

// The primary must be running, since the backup is taken over its port. The standby gets a port
// and folder of its own, and -X stream brings along the log written during the copy. The fast
// checkpoint saves waiting for a spread-out one.
bool PostgresServer::startStandbyOf(const PostgresServer& primary, QString* error, const QStringList& settings) {
    if (!prepare(error)) return false;
    // -R leaves the standby's signal file and its connection to the primary.
    if (!run(programs_ + QStringLiteral("/pg_basebackup"),
             {QStringLiteral("-D"), folder_.filePath(QStringLiteral("data")), QStringLiteral("-h"),
              QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(primary.port()), QStringLiteral("-U"),
              QStringLiteral("postgres"), QStringLiteral("-R"), QStringLiteral("-X"), QStringLiteral("stream"),
              QStringLiteral("--checkpoint=fast"),
              QStringLiteral("--no-sync")},
             error))
        return false;
    return launch(settings, error);
}

bool PostgresServer::promote(QString* error) {
    return run(programs_ + QStringLiteral("/pg_ctl"),
               {QStringLiteral("-D"), folder_.filePath(QStringLiteral("data")), QStringLiteral("-w"),
                QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("promote")},
               error);
}

PostgresServer* PostgresServer::shared(QString* error) {
    static std::unique_ptr<PostgresServer> cluster;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failed start is not repeated: later calls return nullptr
        // with the same text.
        tried = true;
        auto made = std::make_unique<PostgresServer>();
        const int given = qEnvironmentVariableIntValue("ULMIRA_TEST_POSTGRES_PORT");
        // Only the port is taken over. Without start() the running flag stays false, so the
        // destructor does not stop a cluster that belongs to someone else.
        if (given > 0) made->port_ = given;
        if (given > 0 || made->start(&failure)) cluster = std::move(made);
    }
    if (!cluster && error) *error = failure;
    return cluster.get();
}

QString PostgresServer::createDatabase(const QString& prefix) {
    static std::atomic<int> made{0};
    // The process id separates processes and the counter separates calls within one: prefix "sync"
    // in process 4321 gives sync_4321_0, then sync_4321_1. The name enters the SQL unquoted, so
    // the prefix must be a plain identifier, in lower case if it is to match on connecting.
    const QString name = QStringLiteral("%1_%2_%3").arg(prefix).arg(::getpid()).arg(made++);
    const QString admin = QStringLiteral("postgres-admin-") + name;
    {
        // The inner block ends the query and the handle before removeDatabase, which needs the
        // connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin);
        configure(db, QStringLiteral("postgres"));
        if (!db.open()) throw std::runtime_error("postgres: " + db.lastError().text().toStdString());
        QSqlQuery query(db);  // CREATE DATABASE is no statement PostgreSQL prepares
        if (!query.exec(QStringLiteral("CREATE DATABASE ") + name))
            throw std::runtime_error("postgres: " + query.lastError().text().toStdString());
    }
    QSqlDatabase::removeDatabase(admin);
    return name;
}

QString PostgresServer::location(const QString& database) const {
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=postgres").arg(port_).arg(database);
}

void PostgresServer::configure(QSqlDatabase& db, const QString& database) const {
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(port_);
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(database);
}
