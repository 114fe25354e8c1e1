// The operator's commands on the plant database of a running server, on the
// engine under test: what they write is what the login and the menu then see.
#include "admin/operator_commands.h"

#include "running_server.h"
#include "wire_client.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace server_test {
namespace {

using server::admin::OperatorCommand;

// One server and its database serve the whole suite, so users added by one test are still there in
// the next. Each test therefore uses names and employee numbers of its own: ana 7001, ben 7002,
// cai 7003.
class OperatorCommands : public testing::Test {
protected:
    static void SetUpTestSuite() { running = new RunningServer; }
    static void TearDownTestSuite() {
        delete running;
        running = nullptr;
    }

    void SetUp() override {
        // The commands work on the database the server is serving, not through the server. A
        // change must therefore be seen by a process that is already running.
        config.databases = {running->served()};
        // Runs before each test, hence again on a database that is already set up; init-site must
        // accept that.
        run({.name = QStringLiteral("init-site")});
    }

    // The command with `password` where it asks for one; what it printed.
    QString run(const OperatorCommand& command, const std::string& password = "pass-word") {
        QString printed;
        QTextStream out(&printed);
        // The callback ignores the prompt text and hands over the given password, so a command
        // that asks for none never uses it. A refusal comes out of this call as an exception.
        server::admin::runOperatorCommand(config, command, [&](const QString&) { return password; }, out);
        // The stream may hold text back, so it is flushed before the string is returned.
        out.flush();
        return printed;
    }

    std::string login(WireClient& client, const char* user, const char* password) {
        // Each login begins with a new session on the same client, so an earlier refusal on that
        // client does not carry over.
        client.openSession();
        return client.authenticate(kDatabase, user, password);
    }

    server::Config config;
    static inline RunningServer* running = nullptr;
};

TEST_F(OperatorCommands, AnAddedUserLogsInAndGetsTheModulesOfHisMenuGroups) {
    run({.name = QStringLiteral("add-user"), .username = QStringLiteral("ana"), .employee = 7001,
         .firstName = QStringLiteral("Ana"), .lastName = QStringLiteral("Lind"), .teams = {3, 4}, .menuGroups = {1, 9}});
    WireClient client(running->port());
    // Added as ana, logs in as Ana, listed as ANA: the case of a user name does not matter.
    EXPECT_EQ(login(client, "Ana", "pass-word"), "Passed.");
    const Answer menu = client.provider("DSP_0003_GetMenu", "open", {{"USERNAME", wire::Value::string("ANA")}});
    ASSERT_EQ(menu.status, 200) << menu.body;
    EXPECT_NE(menu.body.find("\"Labour Manager\""), std::string::npos) << menu.body;
    EXPECT_NE(menu.body.find("\"Refresh Menu\""), std::string::npos);
    // The user got menu groups 1 and 9, so a module of group 2 must be missing from the menu.
    EXPECT_EQ(menu.body.find("\"IPM Records\""), std::string::npos) << "group 2 was not given";

    const QString listed = run({.name = QStringLiteral("list-users")});
    // The columns are name, employee, state, teams, menu groups and full name. Any number of
    // blanks may separate them, so a change of column width does not break the test.
    EXPECT_TRUE(listed.contains(QRegularExpression(QStringLiteral("\nANA +7001 +enabled +3,4 +1,9 +Ana Lind\n"))))
        << qPrintable(listed);
}

TEST_F(OperatorCommands, DisablingEndsHisSessionsAndRefusesEveryPasswordUntilEnabled) {
    run({.name = QStringLiteral("add-user"), .username = QStringLiteral("ben"), .employee = 7002});
    // Kept open across disable-user, to show that a login made earlier ends as well.
    WireClient before(running->port());
    ASSERT_EQ(login(before, "ben", "pass-word"), "Passed.");

    // The one session ended is that of the client above.
    EXPECT_EQ(run({.name = QStringLiteral("disable-user"), .username = QStringLiteral("ben")}),
              QStringLiteral("BEN is now disabled\nsessions ended: 1\n"));
    const Answer afterDisable =
        before.provider("DSP_0003_GetMenu", "open", {{"USERNAME", wire::Value::string("BEN")}});
    // The old session's next call is turned away, although it was authenticated before the user
    // was disabled.
    EXPECT_EQ(afterDisable.status, 401) << afterDisable.body;
    WireClient again(running->port());
    // The password is right, yet the answer is the one a wrong password gets; it does not tell
    // that the user is disabled.
    EXPECT_EQ(login(again, "ben", "pass-word"), "Auth Failed.");

    // A new password keeps him disabled; enabling lets the new one in.
    run({.name = QStringLiteral("set-password"), .username = QStringLiteral("BEN")}, "second-word");
    EXPECT_EQ(login(again, "ben", "second-word"), "Auth Failed.");
    // Disabling twice is no error; the text says "was" instead of "is now". The client's failed
    // logins left no session of his, so none is ended.
    EXPECT_EQ(run({.name = QStringLiteral("disable-user"), .username = QStringLiteral("ben")}),
              QStringLiteral("BEN was disabled\nsessions ended: 0\n"));
    run({.name = QStringLiteral("enable-user"), .username = QStringLiteral("ben")});
    EXPECT_EQ(login(again, "ben", "second-word"), "Passed.");
    // Enabling does not bring back the old password; the one set in the meantime has replaced it.
    EXPECT_EQ(login(again, "ben", "pass-word"), "Auth Failed.");
}

TEST_F(OperatorCommands, RefusalsChangeNothing) {
    // Gives the first two cases something to collide with: the name CAI and the employee number
    // 7003.
    run({.name = QStringLiteral("add-user"), .username = QStringLiteral("cai"), .employee = 7003});
    struct Case {
        const char* name;
        OperatorCommand command;
        std::string password;
        const char* message;
    };
    // Each command is refused for one reason, with the rest of its values acceptable. In the menu
    // group case, group 1 was usable in an earlier test and 77 does not exist, so a command that
    // wrote the user before checking all groups would leave a trace.
    const Case cases[] = {
        {"same user again", {.name = "add-user", .username = "CAI", .employee = 7009}, "x", "exists already"},
        {"employee of another login", {.name = "add-user", .username = "dan", .employee = 7003}, "x",
         "Employee 7003 is the login of CAI already."},
        {"no such menu group", {.name = "add-user", .username = "dan", .employee = 7004, .menuGroups = {1, 77}}, "x",
         "There is no menu group 77"},
        {"empty password", {.name = "add-user", .username = "dan", .employee = 7004}, "", "The password is empty."},
        {"blank in the name", {.name = "add-user", .username = "d an", .employee = 7004}, "x", "holds a blank"},
        {"unknown user", {.name = "set-password", .username = "nobody"}, "x", "There is no user NOBODY."},
        {"unknown database", {.name = "list-users", .database = "ELSEWHERE"}, "x", "no database ELSEWHERE"},
    };
    // The full listing is the measure: after the refusals it must be the same text, so neither a
    // new user nor a changed one slips through.
    const QString before = run({.name = QStringLiteral("list-users")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Getting past this call means the command was carried out, which the next line
            // reports as a failure.
            run(c.command, c.password);
            ADD_FAILURE() << "done";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(run({.name = QStringLiteral("list-users")}), before);
    WireClient client(running->port());
    EXPECT_EQ(login(client, "dan", "x"), "Auth Failed.");  // the refused adds left no half of a user
}

// The program as an operator runs it: each error one line, with its exit status.
TEST(OperatorCommandLine, RefusesWithOneLineAndItsStatus) {
    QTemporaryDir dir;
    QFile config(dir.filePath("server.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"transport": {"user": "u", "password": "p"},
                     "databases": {"SITE": {"driver": "QSQLITE", "location": "site.sqlite"}}})");
    // Closing writes the buffered text out, so the program started below finds the complete
    // configuration.
    config.close();
    struct Case {
        QStringList arguments;
        QByteArray input;
        int status;
        const char* message;
    };
    const QString file = config.fileName();
    // The cases run in this order on one database. init-site comes first because later commands
    // need its tables, and the refused add-user calls leave no ana, which is why disable-user
    // finds none. Status 2 means a wrong command line, 1 a command that was understood but could
    // not be done.
    const Case cases[] = {
        {{"--config", file, "init-site"}, {}, 0, ""},
        {{"--config", file, "frob"}, {}, 2, "unknown command \"frob\" (see ulmira-server --help)"},
        {{"--config", file, "set-password"}, {}, 2, "set-password takes a user name"},
        {{"--config", file, "add-user", "ana"}, {}, 2, "add-user needs --employee N"},
        {{"--config", file, "list-users", "--team", "1"}, {}, 2, "list-users has no option --team"},
        {{"--config", file, "add-user", "ana", "--employee", "7", "--team", "x"}, {}, 2, "--team takes whole numbers"},
        {{"--config", file, "add-user", "ana", "--employee", "7"}, {}, 1, "no password on standard input"},
        {{"--config", file, "add-user", "ana", "--employee", "7"}, "\n", 1, "the password is empty"},
        {{"--config", file, "disable-user", "ana"}, {}, 1, "There is no user ANA."},
        {{"list-users"}, {}, 2, "name the configuration with --config FILE"},
        {{"--config", file, "--nonsense"}, {}, 2, "Unknown option 'nonsense'."},
        {{"--version"}, {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess program;
        program.start(QStringLiteral(ULMIRA_SERVER_PROGRAM), c.arguments);
        program.write(c.input);
        // Ends the program's standard input. Without this, a command that reads a password would
        // wait for more; with empty input it reports no password, with a bare newline an empty
        // one.
        program.closeWriteChannel();
        ASSERT_TRUE(program.waitForFinished(30000));
        const QByteArray err = program.readAllStandardError();
        EXPECT_EQ(program.exitCode(), c.status) << err.toStdString();
        // A successful run is judged by its status alone.
        if (c.status == 0) continue;
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    }
}

TEST(OperatorCommandLine, CheckConfigNamesEveryProblemAndTriesWhatTheFileNames) {
    QTemporaryDir dir;
    // Writes the configuration, runs the program with --check-config and returns the exit status
    // with standard output, where the findings are printed. Truncate keeps the tail of a longer
    // earlier text out of a shorter one.
    const auto check = [&](const QByteArray& json) {
        QFile config(dir.filePath("server.json"));
        config.open(QIODevice::WriteOnly | QIODevice::Truncate);
        config.write(json);
        config.close();
        QProcess program;
        program.start(QStringLiteral(ULMIRA_SERVER_PROGRAM), {"--config", config.fileName(), "--check-config"});
        program.waitForFinished(30000);
        return std::make_pair(program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()));
    };
    // Several faults in one file: a misspelt key, two missing TLS files and a database file that
    // does not exist. One run must name them all instead of stopping at the first.
    const auto [badStatus, bad] = check(R"({"transport": {"user": "u", "password": "p"}, "workerz": 2,
        "tls": {"certificate": "missing.pem", "key": "missing.key"},
        "databases": {"SITE": {"driver": "QSQLITE", "location": "absent.sqlite"}}})");
    EXPECT_EQ(badStatus, 1);
    for (const char* line : {"problem: configuration: unknown key \"workerz\" (the nearest known key is \"workers\")\n",
                             "problem: TLS file ", "missing.pem cannot be read", "missing.key cannot be read",
                             "problem: database SITE (QSQLITE) cannot be reached"})
        EXPECT_TRUE(bad.contains(QLatin1String(line))) << line << "\n" << qPrintable(bad);

    // Creates an empty file, which SQLite accepts as an empty database. The same location was
    // reported as unreachable a moment ago, so the check must not have created it.
    QFile(dir.filePath("absent.sqlite")).open(QIODevice::WriteOnly);
    const auto [goodStatus, good] = check(R"({"transport": {"user": "u", "password": "p"},
        "databases": {"SITE": {"driver": "QSQLITE", "location": "absent.sqlite"}}})");
    EXPECT_EQ(goodStatus, 0) << qPrintable(good);
    EXPECT_TRUE(good.contains(QLatin1String("ok: database SITE (QSQLITE)\n"))) << qPrintable(good);
}

}  // namespace
}  // namespace server_test
