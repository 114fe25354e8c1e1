// The server as systemd runs it: readiness on a notify socket once it
// listens, "stopping" on SIGTERM, and its entries' journal fields and priorities.
#include "running_server.h"
#include "server_program.h"

#include "front/request_log.h"
#include "service/journal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace server_test {
namespace {

// A datagram socket where systemd would listen, as NOTIFY_SOCKET names it.
class FakeNotifySocket {
public:
    // The zeroed address and the copy of at most size - 1 characters keep the path NUL-terminated.
    // Binding happens in the constructor, so messages sent from then on wait in the socket until
    // next() fetches them.
    explicit FakeNotifySocket(const QString& path) : path_(path.toStdString()) {
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot bind " + path_);
    }
    ~FakeNotifySocket() { close(fd_); }
    std::string path() const { return path_; }
    // The next message, or "" when none comes within `milliseconds`.
    std::string next(int milliseconds = 30000) const {
        // poll gives 0 on a timeout and -1 on an error; both become "". Each recv takes one whole
        // datagram, so two messages never run together. With 0 milliseconds it only looks at what
        // has already arrived.
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, milliseconds) != 1) return {};
        char buffer[4096];
        const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
        return got > 0 ? std::string(buffer, size_t(got)) : std::string();
    }

private:
    std::string path_;
    int fd_ = -1;
};

// Tries a plain TCP connection to the loopback address and sends nothing, so true means that
// something listens on the port, not that it answers requests.
bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

class Service : public testing::Test {
protected:
    // The configuration is written from served, which createPlantDatabase has to fill first. A
    // test may write the file again before it starts the server.
    void SetUp() override {
        served = createPlantDatabase(dir.path(), "service", &db);
        writeServerConfig(config, served);
    }
    void TearDown() override {
        // The member is a handle to the connection "service"; it has to let go before the
        // connection may be removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("service");
    }
    // Starts from the environment of the test itself, so the server keeps the paths it needs, and
    // adds only the socket name.
    QProcessEnvironment notifying(const FakeNotifySocket& socket) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("NOTIFY_SOCKET", QString::fromStdString(socket.path()));
        return environment;
    }

    QTemporaryDir dir;
    QSqlDatabase db;
    server::DatabaseConfig served;
    // Uses dir in its initializer, so it must stay declared after it.
    QString config = dir.filePath("server.json");
};

TEST_F(Service, TellsSystemdItIsReadyOnceItListensAndStoppingOnSigterm) {
    const FakeNotifySocket socket(dir.filePath("notify"));
    ServerProgram server({"--config", config}, dir.filePath("server.log"), notifying(socket));
    // Readiness is awaited before the port is used, since connecting earlier could meet a server
    // that does not listen yet.
    const std::string ready = socket.next();
    ASSERT_NE(ready.find("READY=1"), std::string::npos) << ready;
    ASSERT_NE(server.port(), 0);
    EXPECT_NE(ready.find("STATUS=listening on port " + std::to_string(server.port())), std::string::npos) << ready;
    EXPECT_TRUE(accepts(server.port()));

    EXPECT_EQ(server.stop(), 0);
    // The server has already exited by now, but its last datagram is still queued in the socket.
    EXPECT_EQ(socket.next(), "STOPPING=1");
    EXPECT_TRUE(server.log().contains("ulmira-server stopped")) << server.log().toStdString();
}

TEST_F(Service, AConfigurationItRefusesEndsItWithTheCauseAndNoReadiness) {
    writeServerConfig(config, served, {{"port", "not a port"}});
    const FakeNotifySocket socket(dir.filePath("notify"));
    ServerProgram server({"--config", config}, dir.filePath("server.log"), notifying(socket));
    EXPECT_EQ(server.waitForExit(), 1);
    EXPECT_TRUE(server.log().startsWith("ulmira-server: ")) << server.log().toStdString();
    EXPECT_TRUE(server.log().contains("port")) << server.log().toStdString();
    // The process has ended, so any message it sent would be here already and no waiting is
    // needed.
    EXPECT_EQ(socket.next(0), "");
}

TEST_F(Service, ADatabaseNewerThanTheProgramStopsTheStartWithWhatToDo) {
    // Version 999 is written to the same database that the configuration names, before the server
    // starts and reads it.
    exec(db, "INSERT INTO schema_version (version, name, applied) VALUES (999, 'later', '2027-01-01 00:00:00')");
    ServerProgram server({"--config", config}, dir.filePath("server.log"));
    EXPECT_EQ(server.waitForExit(), 1);
    EXPECT_TRUE(server.log().contains("schema version 999, newer than this ulmira-server knows"))
        << server.log().toStdString();
    // The message must also name the database concerned by its code.
    EXPECT_TRUE(server.log().contains(served.code)) << server.log().toStdString();
}

TEST(JournalFields, MessagePriorityIdentifierAndEachFieldUnderOurPrefix) {
    using server::service::Priority;
    // The priorities are the syslog levels, 4 for a warning and 3 for an error. The journal allows
    // only capitals, digits and underscores in field names, so "session-user" becomes
    // ULMIRA_SESSION_USER.
    EXPECT_EQ(server::service::journalFields(Priority::Warning, "POST /x 401",
                                             {{"address", "127.0.0.1"}, {"user", "-"}, {"session-user", "SUPER"}}),
              (std::vector<std::string>{"MESSAGE=POST /x 401", "PRIORITY=4", "SYSLOG_IDENTIFIER=ulmira-server",
                                        "ULMIRA_ADDRESS=127.0.0.1", "ULMIRA_USER=-", "ULMIRA_SESSION_USER=SUPER"}));
    EXPECT_EQ(server::service::journalFields(Priority::Error, "gone", {})[1], "PRIORITY=3");
}

TEST(JournalFields, ARequestLineGoesWithAPriorityByItsStatusAndItsFieldsEscaped) {
    using server::service::Priority;
    // The values sit on both sides of each border: 399 is still Info, 400 to 499 are Notice, and
    // from 500 on it is Error.
    for (const auto& [status, priority] : std::vector<std::pair<int, Priority>>{
             {200, Priority::Info}, {204, Priority::Info}, {399, Priority::Info}, {400, Priority::Notice},
             {401, Priority::Notice}, {429, Priority::Notice}, {499, Priority::Notice}, {500, Priority::Error},
             {507, Priority::Error}})
        EXPECT_EQ(server::front::requestEntry({"10.0.0.1", "SUPER", "POST", "/x", status}).priority(), priority)
            << status;

    // The user name holds a quote, a line feed and text that looks like another field. Escaped as
    // \x22 and \x0a, it stays a single value on a single line.
    const auto entry = server::front::requestEntry({"10.0.0.1", "LF\"\n; user=SUPER", "POST", "/datasnap/provider/X/open",
                                                    500, 12, false, "e1f2", "NOT NULL constraint failed"});
    const std::vector<std::string> fields =
        server::service::journalFields(entry.priority(), entry.text(), entry.escapedFields());
    // Eleven are the three fixed fields, the time and the seven compared below. The time differs
    // from run to run, so only its name is checked.
    ASSERT_EQ(fields.size(), 11u);
    EXPECT_EQ(fields[0], "MESSAGE=" + entry.text());
    EXPECT_EQ(fields[1], "PRIORITY=3");
    EXPECT_EQ(std::vector<std::string>(fields.begin() + 4, fields.end()),
              (std::vector<std::string>{"ULMIRA_ADDRESS=10.0.0.1", "ULMIRA_USER=LF\\x22\\x0a; user=SUPER",
                                        "ULMIRA_CALL=POST /datasnap/provider/X/open", "ULMIRA_STATUS=500",
                                        "ULMIRA_MS=12", "ULMIRA_ERROR=e1f2",
                                        "ULMIRA_DETAIL=NOT NULL constraint failed"}));
    EXPECT_EQ(fields[3].rfind("ULMIRA_TIME=", 0), 0u) << fields[3];
}

TEST(JournalFields, StderrIsTheJournalOnlyWhenJournalStreamNamesIt) {
    struct stat info {};
    ASSERT_EQ(fstat(2, &info), 0);
    // systemd sets JOURNAL_STREAM to "device:inode" of the stream it connected. Built from the
    // test's own stderr, this is the one value that must match, whatever stderr is; "1:1" has the
    // right form but names another file.
    const std::string self = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    for (const auto& [value, journal] : std::vector<std::pair<const char*, bool>>{
             {nullptr, false}, {"", false}, {"garbage", false}, {"1:1", false}, {self.c_str(), true}}) {
        if (value)
            setenv("JOURNAL_STREAM", value, 1);
        else
            unsetenv("JOURNAL_STREAM");
        EXPECT_EQ(server::service::stderrIsJournal(), journal) << (value ? value : "(unset)");
    }
    // The variable belongs to the whole process, so it is cleared for the tests that follow.
    unsetenv("JOURNAL_STREAM");
}

}  // namespace
}  // namespace server_test
