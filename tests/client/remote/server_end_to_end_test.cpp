// The client against the real server in-process on a free loopback port,
// with a fresh SQLite plant database.
#include "remote/connection.h"
#include "remote/providers.h"
#include "remote/remote_error.h"
#include "remote/server_methods.h"

#include "running_server.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <random>

namespace {

using server_test::RunningServer;

// Values are bound by position, in list order, to the question marks in the statement. A failure
// throws, so broken test data stops the setup instead of showing up later as a wrong result.
void exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
}

// Photo store and fetch on the schema's photo table, for the blob round trip.
server::ProviderRegistry photoProviders() {
    server::Provider add;
    add.kind = server::Provider::Kind::Execute;
    add.sql = "INSERT INTO ipm_photo (photo_id, photo, modified, modifier) VALUES (:PHOTOID, :PHOTO, :NOW, :MODIFIER)";
    add.params = {{"PHOTOID", wire::Type::Integer}, {"PHOTO", wire::Type::Blob}, {"MODIFIER", wire::Type::String, 32}};
    // NOW stands in the statement but not in params: the server supplies the time, and a client
    // does not send it.
    add.serverNow = {"NOW"};
    server::Provider get;
    get.sql = "SELECT photo_id, photo FROM ipm_photo WHERE photo_id = :PHOTOID";
    get.params = {{"PHOTOID", wire::Type::Integer}};
    get.columns = {{"PHOTOID", wire::Type::Integer}, {"PHOTO", wire::Type::Blob}};
    return {{"TEST_PhotoAdd", add}, {"TEST_Photo", get}};
}

// The rows are chosen to pin down the menu's order and content. Alpha and Production share sort
// 20, so Alpha comes first despite its higher group number. Labour belongs to both groups and must
// appear twice. Users has a group and access, yet is absent from the menu the test expects.
void fillMenu(QSqlDatabase& db) {
    exec(db,
         "INSERT INTO menu_group (mgroup, name, sort) VALUES (1, 'Production', 20), (2, 'System', 90), "
         "(3, 'Alpha', 20)");
    exec(db,
         "INSERT INTO module (module, name, client_module, sort) VALUES (190, 'Labour', 190, 10), "
         "(217, 'IPM', 217, 20), (999, 'Refresh Menu', 999, 10), (400, 'Users', 1003, 1)");
    exec(db, "INSERT INTO module_group (module, mgroup) VALUES (217, 1), (190, 1), (999, 2), (190, 3), (400, 2)");
    for (int module : {190, 217, 999, 400})
        exec(db, "INSERT INTO module_access (username, module) VALUES ('SUPER', ?)", {module});
    // The account is stored as 'super' while access is granted to 'SUPER'; the menu test expects
    // 7001 in its rows, so the two must match regardless of case.
    exec(db,
         "INSERT INTO employee (employee, first_name, last_name, login_account) VALUES (7001, 'Ruth', 'H', 'super')");
}

// One server and database serve the whole suite, so rows written by one test remain for the next.
// The connection, client and row set are new for each test, which therefore starts on a session
// without a login.
class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("ULMIRA_TRANSPORT_USER", server_test::kTransportUser, 1);
        ::setenv("ULMIRA_TRANSPORT_PASSWORD", server_test::kTransportPassword, 1);
        // The transport credentials are put in the environment before any connection opens, and
        // the photo providers must be handed over when the server is built.
        running = new RunningServer(photoProviders());
        running->addUser("super", "super-pass");
        fillMenu(running->db());
    }
    static void TearDownTestSuite() {
        delete running;
        running = nullptr;
    }

    void SetUp() override {
        aim(connection, running->port());
        connection.open();
    }

    // Sets the target without opening it. It takes the connection as an argument so that a test
    // can point a second one at its own server.
    static void aim(RemoteConnection& target, int port) {
        target.setParam(RemoteConnection::HostName, "127.0.0.1");
        target.setParam(RemoteConnection::Port, QString::number(port));
        target.setParam(RemoteConnection::ConnectTimeout, "2500");
        target.setParam(RemoteConnection::CommunicationTimeout, "2500");
    }

    // A failed ASSERT returns from this helper alone; the calling test carries on and fails at its
    // next provider call.
    void login() { ASSERT_EQ(client.ULMIRA_AuthenticationTest("DEMO", "super", "super-pass", "127.0.0.1"), "Passed."); }

    static inline RunningServer* running = nullptr;
    // The client and the row set are built on this connection, so it must be declared before them.
    RemoteConnection connection;
    TServerMethods1Client client{connection};
    RowSet rows{connection};
};

TEST_F(EndToEnd, EachAuthenticationOutcome) {
    struct Case {
        const char* database;
        const char* user;
        const char* password;
        const char* outcome;
    };
    // Database and user names match in any case, but the password does not: "Super-pass" fails. An
    // unknown database and an unreachable one give different outcomes, and an unknown user gets
    // the same answer as a wrong password.
    for (const Case& c :
         {Case{"DEMO", "super", "super-pass", "Passed."}, Case{"demo", "SUPER", "super-pass", "Passed."},
          Case{"DEMO", "super", "Super-pass", "Auth Failed."}, Case{"DEMO", "nobody", "super-pass", "Auth Failed."},
          Case{"NOSUCH", "super", "super-pass", "DB Failed."},
          Case{server_test::kUnreachableDatabase, "super", "super-pass", "IP Failed."}})
        EXPECT_EQ(client.ULMIRA_AuthenticationTest(c.database, c.user, c.password, "127.0.0.1"), c.outcome)
            << c.database << " " << c.user << " " << c.password;
    // Six calls, one prepared method: the client prepares it once and reuses it, whatever the
    // outcome.
    EXPECT_EQ(client.preparedCount(), 1);
}

TEST_F(EndToEnd, ProvidersAndMethodsNeedAPassedAuthenticationOnTheSession) {
    EXPECT_EQ(client.ULMIRA_AuthenticationTest("DEMO", "super", "wrong", "127.0.0.1"), "Auth Failed.");
    EXPECT_THROW(OpenProvider(rows, "DSP_0003_GetMenu", {ProviderParam::String("USERNAME", "SUPER")}), RemoteError);
    EXPECT_FALSE(rows.Active());
    // Caught by hand rather than with EXPECT_THROW, because the kind and the exact text matter:
    // the refusal must come from the server and tell the caller what to do first.
    try {
        client.ULMIRA_LogAccess("SUPER", 2001, "Login;", "UT/1.1.3.20", 1, remote::WriteKey::make());
        FAIL() << "logged without authentication";
    } catch (const RemoteError& error) {
        EXPECT_EQ(error.kind(), RemoteError::Kind::Server);
        EXPECT_STREQ(error.what(), "Call ULMIRA_AuthenticationTest on this session first.");
    }

    // A new session starts without a login, which is why the menu authenticates again.
    login();
    // Opening an already open connection starts another session, and the login made just before
    // does not carry over to it.
    connection.open();
    EXPECT_THROW(OpenProvider(rows, "DSP_0003_GetMenu", {ProviderParam::String("USERNAME", "SUPER")}), RemoteError);
    login();
    OpenProvider(rows, "DSP_0003_GetMenu", {ProviderParam::String("USERNAME", "SUPER")});
    EXPECT_TRUE(rows.Active());
}

TEST_F(EndToEnd, LogAccessWritesOneRowWithTheServersTime) {
    login();
    // A second of slack on either side allows for a stored time that is coarser than the clock
    // read here.
    const QDateTime from = QDateTime::currentDateTime().addSecs(-1);
    client.ULMIRA_LogAccess("SUPER", 2001, "Login;203.0.113.7 Vancouver, Canada", "UT/1.1.3.20", 842, remote::WriteKey::make());
    const QDateTime to = QDateTime::currentDateTime().addSecs(1);

    // The table is shared with the other tests, so the newest id picks out the row just written.
    // It is read straight from the database, not through the client.
    QSqlQuery query(
        "SELECT username, stamp, module, action, version, processtime FROM module_log "
        "ORDER BY id DESC LIMIT 1",
        running->db());
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), "SUPER");
    const QDateTime stamp = query.value(1).toDateTime();
    EXPECT_TRUE(stamp >= from && stamp <= to) << stamp.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(query.value(2).toInt(), 2001);
    EXPECT_EQ(query.value(3).toString(), "Login;203.0.113.7 Vancouver, Canada");
    EXPECT_EQ(query.value(4).toString(), "UT/1.1.3.20");
    EXPECT_EQ(query.value(5).toInt(), 842);
}

TEST_F(EndToEnd, MenuRowsInGroupThenModuleOrderReadByAnyCaseOfTheirNames) {
    login();
    OpenProvider(rows, "DSP_0003_GetMenu", {ProviderParam::String("USERNAME", "SUPER")});
    ASSERT_TRUE(rows.Active());
    QStringList seen;
    // Column names are asked for in mixed case on purpose, and the joined texts let one comparison
    // check both order and content.
    for (rows.First(); !rows.Eof(); rows.Next()) {
        seen << rows.AsString("mname") + "/" + rows.AsString("Name") + "/" +
                    QString::number(rows.AsInteger("ClientModule"));
        EXPECT_EQ(rows.AsInteger("employee"), 7001);
    }
    EXPECT_EQ(seen, QStringList({"Alpha/Labour/190", "Production/Labour/190", "Production/IPM/217",
                                 "System/Refresh Menu/999"}));
    EXPECT_EQ(rows.RecordCount(), 4);
}

TEST_F(EndToEnd, AnEmptyResultIsOpenAndAtItsEnd) {
    login();
    // No test stores a photo 404, since the others use 1 and 2, so the answer has columns but no
    // rows.
    OpenProvider(rows, "TEST_Photo", {ProviderParam::Integer("PHOTOID", 404)});
    EXPECT_TRUE(rows.Active());
    EXPECT_TRUE(rows.IsEmpty());
    EXPECT_TRUE(rows.Eof());
}

TEST_F(EndToEnd, AReusedRowSetSendsNoneOfTheEarlierParameters) {
    // The server refuses parameters a provider does not declare, so a left-over
    // PHOTOID or PHOTO would fail the later calls.
    login();
    ExecuteProvider(rows, "TEST_PhotoAdd",
                    {ProviderParam::Integer("PHOTOID", 1), ProviderParam::Blob("PHOTO", "x"),
                     ProviderParam::String("MODIFIER", "SUPER")});
    OpenProvider(rows, "TEST_Photo", {ProviderParam::Integer("PHOTOID", 1)});
    EXPECT_EQ(rows.RecordCount(), 1);
    OpenProvider(rows, "DSP_0003_GetMenu", {ProviderParam::String("USERNAME", "SUPER")});
    EXPECT_EQ(rows.RecordCount(), 4);
    // Refresh repeats the last open, so it must send USERNAME alone; a PHOTOID left from the
    // earlier calls would be refused.
    rows.Refresh();
    EXPECT_EQ(rows.RecordCount(), 4);
}

TEST_F(EndToEnd, ABlobRoundTripsByteForByte) {
    login();
    // The fixed seed gives the same bytes on every run. The first 256 bytes cover each byte value
    // once, zero included, and 300,000 random ones follow, making 300,256 in all.
    std::mt19937 random(7);
    QByteArray photo;
    for (int byte = 0; byte < 256; ++byte) photo.append(static_cast<char>(byte));
    for (int i = 0; i < 300'000; ++i) photo.append(static_cast<char>(random()));
    ExecuteProvider(rows, "TEST_PhotoAdd",
                    {ProviderParam::Integer("PHOTOID", 2), ProviderParam::Blob("PHOTO", photo),
                     ProviderParam::String("MODIFIER", "SUPER")});
    OpenProvider(rows, "TEST_Photo", {ProviderParam::Integer("PHOTOID", 2)});
    ASSERT_EQ(rows.RecordCount(), 1);
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    rows.SaveBlobTo("photo", device);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both large buffers.
    EXPECT_TRUE(device.data() == photo);
}

TEST_F(EndToEnd, ADroppedServerRaisesAndTheRowSetStaysClosed) {
    // A server of its own, because this test stops it midway and the shared one must go on serving
    // the suite. The pointer lets it be destroyed while the client objects live on.
    auto own = std::make_unique<RunningServer>();
    own->addUser("super", "super-pass");
    RemoteConnection dropped;
    aim(dropped, own->port());
    dropped.open();
    TServerMethods1Client droppedClient(dropped);
    ASSERT_EQ(droppedClient.ULMIRA_AuthenticationTest("DEMO", "super", "super-pass", ""), "Passed.");
    RowSet droppedRows(dropped);
    OpenProvider(droppedRows, "DSP_0003_GetMenu", {ProviderParam::String("USERNAME", "SUPER")});
    // From here the connection still believes in its session, but nothing listens on the port.
    own.reset();

    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(droppedClient.ULMIRA_AuthenticationTest("DEMO", "super", "super-pass", ""), RemoteError);
    EXPECT_THROW(OpenProvider(droppedRows, "DSP_0003_GetMenu", {ProviderParam::String("USERNAME", "SUPER")}),
                 RemoteError);
    // Both calls together must give up within ten seconds, so a lost server cannot hang the
    // client.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // The row set was open before the server went away; the failed open must not leave the old
    // menu readable.
    EXPECT_FALSE(droppedRows.Active());
    EXPECT_EQ(droppedClient.preparedCount(), 1);
}

}  // namespace
