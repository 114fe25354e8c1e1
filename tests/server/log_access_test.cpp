/*
 * Checks the call that records a module's use as one row in module_log. Each test sends it through
 * the session's client and then reads the table directly over the server's own database
 * connection, so the answer and the stored row are verified separately. The session starts as
 * SUPER; a test that logs under another name has to sign in as that user first. Rows may already
 * exist, which is why the tests compare counts before and after or read the newest row.
 */
#include "authenticated.h"

#include <QDateTime>
#include <QSqlQuery>

namespace server_test {
namespace {

class LogAccess : public Authenticated {
protected:
    // The parameters carry no names and are taken by position: user, module, action, version,
    // processing time. Reordering them would store values in the wrong columns.
    Answer log(const std::string& user, const std::string& action, const std::string& version) {
        return client.method("ULMIRA_LogAccess", {{"", wire::Value::string(user)},
                                                  {"", wire::Value::integer(2190)},
                                                  {"", wire::Value::string(action)},
                                                  {"", wire::Value::string(version)},
                                                  {"", wire::Value::integer(1234)}});
    }
    // A session logs in its own name only.
    void loginAs(const std::string& user) {
        running->addUser(QString::fromStdString(user), "log-pass");
        client.openSession();
        ASSERT_EQ(client.authenticate(kDatabase, user, "log-pass"), "Passed.");
    }
    int rows() {
        QSqlQuery query("SELECT COUNT(*) FROM module_log", running->db());
        query.next();
        return query.value(0).toInt();
    }
};

TEST_F(LogAccess, AppendsOneRowStampedWithTheServersTime) {
    const int before = rows();
    // One millisecond of slack on each side keeps a stamp rounded when it is stored from falling
    // just outside the window.
    const QDateTime from = QDateTime::currentDateTime().addMSecs(-1);
    const Answer answer = log("SUPER", "Open", "UT/1.1.3.20");
    const QDateTime to = QDateTime::currentDateTime().addMSecs(1);
    ASSERT_EQ(answer.status, 200) << answer.error();
    EXPECT_EQ(wire::decodeResult(answer.body), "Logged.");
    ASSERT_EQ(rows(), before + 1);

    // The highest id is the row just written, whatever the table held before.
    QSqlQuery query(
        "SELECT username, stamp, module, action, version, processtime "
        "FROM module_log ORDER BY id DESC LIMIT 1",
        running->db());
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), "SUPER");
    const QDateTime stamp = query.value(1).toDateTime();
    EXPECT_TRUE(stamp >= from && stamp <= to) << stamp.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(query.value(2).toInt(), 2190);
    EXPECT_EQ(query.value(3).toString(), "Open");
    EXPECT_EQ(query.value(4).toString(), "UT/1.1.3.20");
    EXPECT_EQ(query.value(5).toInt(), 1234);
}

struct Sizes {
    const char* name;
    std::string user, action, version;
    bool fits;
};

// Combines the signed-in session of LogAccess with one set of value lengths per run.
class LogSizes : public LogAccess, public testing::WithParamInterface<Sizes> {};

TEST_P(LogSizes, OverlongValuesAreRefusedAndNothingIsWritten) {
    const Sizes& c = GetParam();
    // The cases that fit must belong to the session's user to be accepted. The others stay with
    // SUPER: the 33-character user is not the session's either, yet the answer is 400, so its
    // length is judged before its owner.
    if (c.fits) loginAs(c.user);
    const int before = rows();
    const Answer answer = log(c.user, c.action, c.version);
    EXPECT_EQ(answer.status, c.fits ? 200 : 400) << answer.error();
    EXPECT_EQ(rows(), before + (c.fits ? 1 : 0));
}

// The fill constructor of std::string repeats a single char, which cannot hold a letter of two
// UTF-8 bytes.
std::string repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// Limits are 32, 250 and 16 characters; each failing case exceeds just one of them by one. The
// accented case takes 64, 500 and 32 bytes in UTF-8 and must still fit, so a limit counted in
// bytes would fail it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogSizes,
    testing::Values(Sizes{"atTheLimits", std::string(32, 'U'), std::string(250, 'a'), std::string(16, 'v'), true},
                    Sizes{"charactersNotBytes", repeat("É", 32), repeat("ä", 250), repeat("ü", 16), true},
                    Sizes{"userTooLong", std::string(33, 'U'), "Open", "UT/1", false},
                    Sizes{"actionTooLong", "SUPER", std::string(251, 'a'), "UT/1", false},
                    Sizes{"versionTooLong", "SUPER", "Open", std::string(17, 'v'), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogAccess, TheMessageNamesTheOverlongParameter) {
    EXPECT_EQ(log("SUPER", "Open", std::string(17, 'v')).error(),
              "The parameter VERSION is longer than 16 characters.");
}

TEST_F(LogAccess, SqlInAValueIsStoredAsText) {
    // The apostrophe in the user name tests a second column, and the session has to carry that
    // name for the call to be accepted.
    loginAs("O'HARA");
    const std::string action = "x'); DELETE FROM module_log; --";
    ASSERT_EQ(log("O'HARA", action, "UT/1").status, 200);
    QSqlQuery query("SELECT username, action FROM module_log ORDER BY id DESC LIMIT 1", running->db());
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), "O'HARA");
    EXPECT_EQ(query.value(1).toString().toStdString(), action);
    // A count of at least 1 shows that the DELETE inside the action was stored and not run.
    EXPECT_GE(rows(), 1);
}

}  // namespace
}  // namespace server_test
