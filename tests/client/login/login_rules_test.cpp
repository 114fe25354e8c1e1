/*
 * Checks the rules behind the login as plain functions on values, with no screen and no server.
 * Three of them form a chain: answerForLoginError turns an error message into a short answer,
 * classifyLoginAnswer turns the answer into an outcome, and noticeForOutcome turns the outcome
 * into the dialog's title and text. The other tests cover how a server address is split, how
 * coordinates are written and how the access record is put together. Coordinates follow the
 * default QLocale, which is shared by the whole process, so the tests that format them set it
 * first.
 */
#include "login/login_flow.h"
#include "remote/my_ip.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(ServerAddress, ParsedAsTheLoginConnectsToIt) {
    struct Case {
        const char* text;
        const char* host;
        const char* port;
    };
    // The first colon splits the text, so "a:b:c" gives host "a" and port "b:c". A colon with
    // nothing after it leaves the port empty; 56565 stands in only where there is no colon. Empty
    // or blank text gives the fallback host.
    const Case cases[] = {
        {"SERVER7:7001", "server7", "7001"},
        {"server7", "server7", "56565"},
        {"server7:123456", "server7", "12345"},  // at most five port characters
        {"SERVER7", "SERVER7", "56565"},         // no port: used unchanged
        {"  Server7 :7001", "server7", "7001"},
        {"", "fallback", "56565"},
        {"   ", "fallback", "56565"},
        {"host:", "host", ""},
        {"a:b:c", "a", "b:c"},
    };
    for (const Case& c : cases) {
        // The parentheses around ServerAddress keep the macro from taking the comma inside the
        // braces as the start of another argument.
        EXPECT_EQ(parseServerAddress(QLatin1String(c.text), QStringLiteral("fallback")),
                  (ServerAddress{QLatin1String(c.host), QLatin1String(c.port)}))
            << c.text;
    }
}

TEST(LoginAnswer, ClassifiedInOrderAndCaseSensitively) {
    struct Case {
        const char* answer;
        LoginOutcome outcome;
    };
    // The SQL codes are found inside longer text, as in "x SQL30082N y". Where two codes occur,
    // the credentials test comes first, so "SQL30082N and SQL30081N" counts as refused
    // credentials. "DB Failed." must not be caught by the rule for "Failed.".
    const Case cases[] = {
        {"Passed.", LoginOutcome::Success},
        {"passed.", LoginOutcome::Unexpected},
        {"Failed.", LoginOutcome::CredentialsRefused},
        {"Auth Failed.", LoginOutcome::CredentialsRefused},
        {"x SQL30082N y", LoginOutcome::CredentialsRefused},
        {"DB Failed.", LoginOutcome::DatabaseUndefined},
        {"SQL1013N", LoginOutcome::DatabaseUndefined},
        {"IP Failed.", LoginOutcome::NetworkFailure},
        {"SQL30081N", LoginOutcome::NetworkFailure},
        {"SQL30082N and SQL30081N", LoginOutcome::CredentialsRefused},
        {"", LoginOutcome::Unexpected},
    };
    for (const Case& c : cases) EXPECT_EQ(classifyLoginAnswer(QLatin1String(c.answer)), c.outcome) << c.answer;
}

TEST(LoginAnswer, ErrorMessagesStandForAnswersWithLaterTestsWinning) {
    struct Case {
        const char* message;
        const char* answer;
    };
    // A later match replaces an earlier one: "SQL30081N USERNAME AND/OR PASSWORD INVALID" first
    // looks like a network error and ends as "Auth Failed.". A message that matches nothing is
    // returned unchanged.
    const Case cases[] = {
        {"SQL1013N the database", "DB Failed."},
        {"database alias name or database name not found", "DB Failed."},
        {"SQL30081N comms", "IP Failed."},
        {"lost TCP/IP link", "IP Failed."},
        {"SQL30082N security", "Auth Failed."},
        {"SQL30081N USERNAME AND/OR PASSWORD INVALID", "Auth Failed."},
        {"Connection refused", "Connection refused"},
    };
    for (const Case& c : cases) EXPECT_EQ(answerForLoginError(QLatin1String(c.message)), QLatin1String(c.answer));
    EXPECT_EQ(classifyLoginAnswer(answerForLoginError(QStringLiteral("SQL30081N USERNAME AND/OR PASSWORD INVALID"))),
              LoginOutcome::CredentialsRefused);
}

TEST(LoginAnswer, EachRefusalHasItsNoticeAndSuccessNone) {
    struct Case {
        LoginOutcome outcome;
        const char* title;
        const char* text;
    };
    // A database code with a placeholder in it stays as typed.
    const QString database = QStringLiteral("GH%2");
    // The answer holds a placeholder too. With chained arg() calls, a %1 or %2 brought in by one
    // value would be filled by the next call, so both texts have to come out exactly as they went
    // in.
    const QString answer = QStringLiteral("ORA-1 %1 broke");
    const Case cases[] = {
        {LoginOutcome::CredentialsRefused, "GH%2 Login Unsuccessful",
         "Could not login to the GH%2 database using the username/password credentials provided.\n\nTry again?"},
        {LoginOutcome::DatabaseUndefined, "GH%2 Connection Unsuccessful",
         "Could not connect to the GH%2 database.  It appears that the GH%2 database connection has not been correctly "
         "defined.\n\nTry again?"},
        {LoginOutcome::NetworkFailure, "GH%2 Connection Unsuccessful",
         "Could not connect to the GH%2 database due to an unexpected network error.\n\nTry again?"},
        {LoginOutcome::Unexpected, "GH%2 Connection Error",
         "Unexpected error connecting to the GH%2 database:\n\nORA-1 %1 broke\n\nTry again?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(noticeForOutcome(c.outcome, database, answer),
                  (LoginNotice{QLatin1String(c.title), QLatin1String(c.text)}))
            << static_cast<int>(c.outcome);
    }
    EXPECT_EQ(noticeForOutcome(LoginOutcome::Success, database, answer), std::nullopt);
}

TEST(Coordinates, FiveSignificantDigitsShownWithThreeDecimals) {
    QLocale::setDefault(QLocale::c());
    struct Case {
        double value;
        const char* text;
    };
    // Rounding happens twice, first to five significant digits and then to three decimals. So
    // 12345.678 becomes 12346 and is shown as 12,346.000, and 1.234567 becomes 1.2346 and then
    // 1.235. A small negative value keeps its sign, as in -0.000.
    const Case cases[] = {
        {39.80167, "39.802"}, {-104.99025, "-104.990"}, {49.28, "49.280"},         {0, "0.000"},
        {1.234567, "1.235"},  {-0.000123456, "-0.000"}, {12345.678, "12,346.000"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatCoordinate(c.value), QLatin1String(c.text)) << c.value;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(formatCoordinate(39.80167), QStringLiteral("39,802"));  // the user's separators
    // Put back because the German default would otherwise carry over into tests that run later in
    // the same process.
    QLocale::setDefault(QLocale::c());
}

TEST(AccessRecord, HoldsUnknownAndNotAvailableWithoutALookup) {
    LoginIdentity identity;
    identity.computer = QStringLiteral("TABLET-07");
    EXPECT_EQ(identity.accessRecord(), QStringLiteral("Login;Unknown;TABLET-07;N/A;N/A;N/A;N/A;Lat:N/A;Lon:N/A;"));
    TIPInfo info;
    info.IPAddress = QStringLiteral("203.0.113.7");
    info.city = QStringLiteral("Springfield");
    info.country = QStringLiteral("United States");
    info.zip = QStringLiteral("62701");
    info.timezone = QStringLiteral("America/Chicago");
    info.lat = 39.80167;
    info.lon = -89.64371;
    QLocale::setDefault(QLocale::c());
    // Fills in the looked-up fields and leaves the computer name alone, so TABLET-07 is in both
    // records. The coordinates get the same rounding as above: -89.64371 is written as -89.644.
    identity.take(info);
    EXPECT_EQ(
        identity.accessRecord(),
        QStringLiteral(
            "Login;203.0.113.7;TABLET-07;Springfield;United States;62701;America/Chicago;Lat:39.802;Lon:-89.644;"));
}
