// Two ulmira-server processes on one database, as behind a load balancer: a
// session either one opened is honoured by the other, with the user it was
// authenticated for, and refused by both once it is gone.
#include "running_server.h"
#include "wire_client.h"

#include "password.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace server_test {
namespace {

// One ulmira-server process on `config`, its log in a file beside it.
class ServerProcess {
public:
    ServerProcess(const QString& config, const QString& log) {
        process_.setStandardErrorFile(log);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start(QStringLiteral(ULMIRA_SERVER_PROGRAM), {QStringLiteral("--config"), config});
        const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (port_ == 0 && process_.state() != QProcess::NotRunning && std::chrono::steady_clock::now() < deadline) {
            QFile file(log);
            if (file.open(QIODevice::ReadOnly))
                if (const auto match = listening.match(QString::fromUtf8(file.readAll())); match.hasMatch())
                    port_ = match.captured(1).toInt();
            if (port_ == 0) process_.waitForFinished(50);
        }
    }
    ~ServerProcess() {
        process_.terminate();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished(5000);
    }
    int port() const { return port_; }

private:
    QProcess process_;
    int port_ = 0;
};

Answer menuOf(WireClient& client, const char* user) {
    return client.provider("DSP_0003_GetMenu", "open", {{"USERNAME", wire::Value::string(user)}});
}

class Instances : public testing::Test {
protected:
    void SetUp() override {
        const server::DatabaseConfig served = createPlantDatabase(dir.path(), "instances", &db);
        addUser(db, "super", "super-pass");
        addUser(db, "scout", "scout-pass");
        const QString hash =
            QString::fromStdString(server::hashPassword(kTransportPassword, server::HashCost::Minimal));
        const QJsonObject config{
            {"address", "127.0.0.1"},
            {"port", 0},
            {"transport", QJsonObject{{"user", kTransportUser}, {"password_hash", hash}}},
            {"databases",
             QJsonObject{{served.code, QJsonObject{{"driver", served.driver}, {"location", served.location}}}}},
            {"workers", 2},
        };
        const QString file = dir.filePath("server.json");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(config).toJson());
        out.close();
        for (const char* name : {"one", "two"}) {
            servers.push_back(std::make_unique<ServerProcess>(file, dir.filePath(name) + ".log"));
            ASSERT_NE(servers.back()->port(), 0) << "instance " << name << " did not start";
        }
        one = std::make_unique<WireClient>(servers[0]->port());
        two = std::make_unique<WireClient>(servers[1]->port());
    }
    void TearDown() override {
        servers.clear();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("instances");
    }

    QTemporaryDir dir;
    QSqlDatabase db;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::unique_ptr<WireClient> one, two;
};

TEST_F(Instances, ASessionOpenedOnOneIsHonouredByTheOtherForItsOwnUserOnly) {
    one->openSession();
    two->setToken(one->token());
    EXPECT_EQ(menuOf(*two, "SCOUT").status, 403) << "not authenticated yet";
    ASSERT_EQ(two->authenticate(kDatabase, "scout", "scout-pass"), "Passed.");
    for (WireClient* client : {one.get(), two.get()}) {
        EXPECT_EQ(menuOf(*client, "SCOUT").status, 200);
        const Answer other = menuOf(*client, "SUPER");
        EXPECT_EQ(other.status, 403);
        EXPECT_EQ(other.error(), "The parameter USERNAME must name the user of this session.");
    }
    ASSERT_EQ(one->authenticate(kDatabase, "super", "super-pass"), "Passed.");
    EXPECT_EQ(menuOf(*two, "SUPER").status, 200);
    EXPECT_EQ(menuOf(*two, "SCOUT").status, 403);
}

TEST_F(Instances, AnUnknownOrExpiredSessionIsRefusedByBoth) {
    for (WireClient* client : {one.get(), two.get()}) {
        client->setToken(std::string(64, 'b'));
        EXPECT_EQ(menuOf(*client, "SUPER").status, 401);
    }
    two->openSession();
    ASSERT_EQ(two->authenticate(kDatabase, "super", "super-pass"), "Passed.");
    one->setToken(two->token());
    ASSERT_EQ(menuOf(*one, "SUPER").status, 200);
    // As if the tablet had been idle for an hour.
    exec(db, "UPDATE app_session SET last_used = last_used - 3600000");
    const Answer expired = menuOf(*one, "SUPER");
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.error(), "The session has expired; open a new session.");
    EXPECT_EQ(menuOf(*two, "SUPER").status, 401);
    EXPECT_EQ(two->method("ULMIRA_AuthenticationTest", strings({kDatabase, "super", "super-pass", ""})).status, 401);
}

TEST_F(Instances, AWriteKeyAnsweredByOneIsAnsweredAlikeByTheOther) {
    const auto logOpen = [](WireClient& client) {
        return client.method("ULMIRA_LogAccess", {{"", wire::Value::string("SUPER")},
                                                  {"", wire::Value::integer(2190)},
                                                  {"", wire::Value::string("Open by key")},
                                                  {"", wire::Value::string("UT/1.0")},
                                                  {"", wire::Value::integer(1)}});
    };
    for (WireClient* client : {one.get(), two.get()}) {
        client->openSession();
        ASSERT_EQ(client->authenticate(kDatabase, "super", "super-pass"), "Passed.");
        client->setWriteKey("5f1d3c0a9b8e7d6c5b4a39281706f5e4");
    }
    const Answer first = logOpen(*one);
    ASSERT_EQ(first.status, 200) << first.error();
    const Answer repeat = logOpen(*two);
    EXPECT_EQ(repeat.status, 200);
    EXPECT_TRUE(repeat.replayed);
    EXPECT_EQ(repeat.body, first.body);
    QSqlQuery rows(db);
    ASSERT_TRUE(rows.exec("SELECT COUNT(*) FROM module_log WHERE action = 'Open by key'") && rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 1);
}

}  // namespace
}  // namespace server_test
