/*
 * Runs whole logins through the login screen, against servers on the loopback address, and checks
 * both what the user sees and what reaches the database. A test builds settings around a server's
 * port, fills the screen with startAndFill and triggers attemptLogin, then compares the recorded
 * dialogs, the session, the visible host and the rows in module_log. The start-up tests step the
 * splash sequence with runStepsTo instead, so that a stored login runs by itself. The TLS fixture
 * writes a transport section to the settings file in its constructor, before a test creates its
 * screens. Dialog answers, extra servers and environment variables have to be in place before the
 * login that meets them.
 */
#include "support/children.h"
#include "support/login_fixture.h"

#include "app/master.h"
#include "app/tag.h"
#include "login/login_screen.h"
#include "login/login_settings_screen.h"
#include "menu/main_menu.h"
#include "screens.h"

#include "local_http_server.h"
#include "test_pki.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

namespace {

// Picks the entry by its displayed description, not by its code. findText gives -1 for a
// description that is not in the list, and index -1 leaves the combo box with nothing selected, so
// a misspelt description here would test a different refusal.
void selectDatabase(TfrmLogin* login, const QString& description) {
    inScreen<QComboBox>(login, "ComboDatabase")
        ->setCurrentIndex(inScreen<QComboBox>(login, "ComboDatabase")->findText(description));
}

}  // namespace

TEST_F(LoginTest, SucceedsAndHandsOverToTheMenu) {
    startAndFill(settingsFor(server->port()), QStringLiteral("super"), QStringLiteral("green-thumb"));
    TfrmLogin* login = screens->frmLogin();
    EXPECT_EQ(inScreen<QPushButton>(login, "btnLogin")->text(), QStringLiteral("Login DEMO"));
    const bool loggedIn = attemptLogin();
    // Checked before the result so that a refused login fails with the title and text of its
    // dialog instead of a bare false. The streamed part is evaluated only when the assertion
    // fails, which is when front() has a dialog to return.
    ASSERT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.titles().join(", ")) << ": "
                                         << qPrintable(dialogs.shown().front().text);
    ASSERT_TRUE(loggedIn);
    // The session holds the name in upper case, and UsernameQ holds the same name in single
    // quotes, although it was typed in lower case.
    EXPECT_EQ(session->Username, QStringLiteral("SUPER"));
    EXPECT_EQ(session->UsernameQ, QStringLiteral("'SUPER'"));
    EXPECT_EQ(session->UserID, 0);  // no menu rows for this user
    EXPECT_EQ(master->windowTitle(), QStringLiteral("Ulmira   1.1.3.20   DEMO"));
    EXPECT_TRUE(master->menuHost()->isVisible());
    EXPECT_FALSE(master->loginHost()->isVisible());
    EXPECT_EQ(master->defaultButton(), nullptr);
    EXPECT_EQ(inScreen<QPushButton>(screens->frmMain(), "btnLogout")->text(), QStringLiteral("Logout DEMO"));
    EXPECT_EQ(inScreen<QPushButton>(screens->frmMain(), "btnSettings")->text(), QStringLiteral("SUPER\n Settings"));
    // The caption changes while a login runs; this second look shows that it is back to the text
    // it had before the attempt.
    EXPECT_EQ(inScreen<QPushButton>(login, "btnLogin")->text(), QStringLiteral("Login DEMO"));
    EXPECT_FALSE(loginCountdown()->isActive());  // the countdown stays stopped after a login
    EXPECT_EQ(inactivityCount()->interval(), 600000);

    // The row is read from the server's own database, so it shows that the record arrived and not
    // merely that the client sent something. The last next() has to fail, because one login leaves
    // exactly one row.
    QSqlQuery log(server->db());
    ASSERT_TRUE(log.exec(QStringLiteral("SELECT username, module, action, version, processtime FROM module_log")));
    ASSERT_TRUE(log.next());
    EXPECT_EQ(log.value(0).toString(), QStringLiteral("super"));  // as typed
    EXPECT_EQ(log.value(1).toInt(), 2001);
    // The computer name stands between these two parts and differs from machine to machine, so
    // only the start and the end of the record are compared.
    EXPECT_TRUE(log.value(2).toString().startsWith(QStringLiteral("Login;Unknown;")));
    EXPECT_TRUE(log.value(2).toString().endsWith(QStringLiteral(";N/A;N/A;N/A;N/A;Lat:N/A;Lon:N/A;")));
    EXPECT_EQ(log.value(3).toString(), QStringLiteral("UT/1.1.3.20"));
    EXPECT_GE(log.value(4).toInt(), 0);
    EXPECT_FALSE(log.next());
}

// The menu reads in the session the login authenticated; checking the
// password a second time for it would double the wait of every login.
TEST_F(LoginTest, ALoginChecksThePasswordOnceAndTheMenuReadsInItsSession) {
    startAndFill(settingsFor(server->port()), QStringLiteral("super"), QStringLiteral("green-thumb"));
    ASSERT_TRUE(attemptLogin());
    screens->frmMain()->btnLogoutClick();
    const long checks = server->passwordChecks();  // the transport's is behind, remembered
    ASSERT_TRUE(attemptLogin());
    // With n checks counted after the logout, the second login has to end at n + 1. A result of n
    // + 2 would mean that opening the menu had authenticated the user again.
    EXPECT_EQ(server->passwordChecks(), checks + 1);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(master->menuHost()->isVisible());
}

TEST_F(LoginTest, MissingInputIsExplainedBeforeAnyConnection) {
    struct Case {
        bool database;
        const char* user;
        const char* password;
        const char* title;
    };
    // Each row spoils one input and leaves the other two usable, so the title shows which check
    // stopped the attempt. A name or password made of blanks counts as missing.
    const Case cases[] = {
        {false, "super", "green-thumb", "No Database Selected"},
        {true, "   ", "green-thumb", "No Username Specified"},
        {true, "super", "  ", "No Passsword Specified"},
    };
    for (const Case& c : cases) {
        login_settings::SettingsValues values = settingsFor(server->port());
        // Just the default code is emptied; the list of databases stays, so the screen has entries
        // to offer but none chosen.
        if (!c.database) values.database.clear();
        startAndFill(values, QLatin1String(c.user), QLatin1String(c.password));
        // The dialogs of earlier turns may still be in the list, so the turn is measured by its
        // growth: exactly one dialog more, and that one is the last.
        const size_t before = dialogs.shown().size();
        EXPECT_FALSE(attemptLogin());
        ASSERT_EQ(dialogs.shown().size(), before + 1);
        EXPECT_EQ(dialogs.shown().back().title, QLatin1String(c.title));
        EXPECT_TRUE(dialogs.shown().back().text.endsWith(QStringLiteral("\n\nWould you like to try again?")));
        EXPECT_EQ(session->UserID, 9999);  // the master state of the attempt is set all the same
        // The name is trimmed before it is put in upper case, so the second case, three blanks,
        // expects an empty name.
        EXPECT_EQ(session->Username, QString::fromLatin1(c.user).trimmed().toUpper());
        // After missing input the countdown is running, whereas a refusal that comes from the
        // connection leaves it stopped, as the next test checks.
        EXPECT_TRUE(loginCountdown()->isActive());
        // Ends this turn's screens so that the next startAndFill begins with new ones. Pointers
        // taken from the old screens must not be used after this.
        screens.reset();
    }
    // No rows after three attempts: none of them got as far as the log on the server.
    QSqlQuery count(server->db());
    count.exec(QStringLiteral("SELECT COUNT(*) FROM module_log"));
    count.next();
    EXPECT_EQ(count.value(0).toInt(), 0);
}

TEST_F(LoginTest, EachRefusalHasItsDialog) {
    struct Case {
        const char* description;
        const char* password;
        const char* title;
        const char* textPart;
    };
    // The first row uses a working entry with a wrong password; the other two use the right
    // password on entries that cannot be reached. The titles carry the code and not the
    // description, so choosing "Unknown Site" has to give "NOSUCH Connection Unsuccessful".
    const Case cases[] = {
        {"Demo Greenhouses", "wrong", "DEMO Login Unsuccessful", "using the username/password credentials provided"},
        {"Unknown Site", "green-thumb", "NOSUCH Connection Unsuccessful", "has not been correctly defined"},
        {"Closed Site", "green-thumb", "GONE Connection Unsuccessful", "due to an unexpected network error"},
    };
    for (const Case& c : cases) {
        startAndFill(settingsFor(server->port()), QStringLiteral("super"), QLatin1String(c.password));
        // Has to follow startAndFill, since the combo box belongs to the screen that call brings
        // up, and has to come before the attempt, which reads the selection.
        selectDatabase(screens->frmLogin(), QLatin1String(c.description));
        EXPECT_FALSE(attemptLogin());
        ASSERT_FALSE(dialogs.shown().empty());
        EXPECT_EQ(dialogs.shown().back().title, QLatin1String(c.title));
        EXPECT_TRUE(dialogs.shown().back().text.contains(QLatin1String(c.textPart)));
        EXPECT_TRUE(dialogs.shown().back().text.endsWith(QStringLiteral("\n\nTry again?")));
        EXPECT_TRUE(master->loginHost()->isVisible());
        EXPECT_FALSE(loginCountdown()->isActive());  // stopped at the attempt, not restarted
        screens.reset();
    }
}

TEST_F(LoginTest, FallsBackToServerTwo) {
    login_settings::SettingsValues values = settingsFor(server->port());
    // Nothing answers on the closed port, so the first address fails at the connection and the
    // login moves on to the second.
    values.relvaneOne = QStringLiteral("127.0.0.1:%1").arg(closedPort());
    values.relvaneTwo = QStringLiteral("127.0.0.1:%1").arg(server->port());
    startAndFill(values, QStringLiteral("super"), QStringLiteral("green-thumb"));
    ASSERT_TRUE(attemptLogin());
    EXPECT_EQ(screens->frmLogin()->loginConnection().param(RemoteConnection::Port), QString::number(server->port()));
}

TEST_F(LoginTest, NeitherServerReachable) {
    login_settings::SettingsValues values = settingsFor(server->port());
    values.relvaneOne = QStringLiteral("127.0.0.1:%1").arg(closedPort());
    values.relvaneTwo = QStringLiteral("127.0.0.1:%1").arg(closedPort());
    startAndFill(values, QStringLiteral("super"), QStringLiteral("green-thumb"));
    // The answer is set before the attempt because the dialog opens, and is answered, inside
    // attemptLogin.
    dialogs.answer(ModalResult::Cancel);
    EXPECT_FALSE(attemptLogin());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("DEMO Connection Error"));
    // The notice names both addresses in the order they are tried. They are taken from the values
    // because the ports are known only at run time.
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Could not connect to either Relvane Server: \n\n    ") +
                                           values.relvaneOne + QStringLiteral("\n    ") + values.relvaneTwo +
                                           QStringLiteral("\n\nPlease check that at least one Relvane Server is "
                                                          "available and that you are connected to the same "
                                                          "network.\n\n Would you like to try again?"));
    EXPECT_EQ(terminations, 1);  // Cancel ends the program
}

TEST_F(LoginTest, ASecondTriggerDuringALoginIsIgnored) {
    startAndFill(settingsFor(server->port()), QStringLiteral("super"), QStringLiteral("green-thumb"));
    // Starts as true so that the check below fails if the queued trigger never ran; only a click
    // that ran and was turned away sets it to false.
    bool nested = true;
    // A zero timer fires when events are next processed, which here happens inside attemptLogin,
    // while the first login is still under way. The lambda holds references to locals, so it has
    // to run before the test returns.
    QTimer::singleShot(0, [&] { nested = screens->frmLogin()->btnLoginClick(); });
    ASSERT_TRUE(attemptLogin());  // its caption changes let the queued trigger run
    EXPECT_FALSE(nested);
    QSqlQuery count(server->db());
    count.exec(QStringLiteral("SELECT COUNT(*) FROM module_log"));
    count.next();
    EXPECT_EQ(count.value(0).toInt(), 1);
}

TEST_F(LoginTest, AutoLoginAtStartUp) {
    // The parameter is in mixed case here and in upper case in the next test; both spellings start
    // the login.
    createWithStoredLogin(QStringLiteral("AutoLogin"));
    // The start-up steps count down to 0. At step 21 the login button already carries its tag of 1
    // while the login itself is still to come; the remaining steps carry it out.
    runStepsTo(21);
    EXPECT_EQ(tagOf(inScreen<QPushButton>(screens->frmLogin(), "btnLogin")), 1);
    runStepsTo(0);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(master->menuHost()->isVisible());
    EXPECT_FALSE(master->loginHost()->isVisible());  // the login screen never showed
}

// A login that raises (here on a geolocation answer that is not JSON) has not
// logged in: the start-up shows the login screen, whose button offers the
// login again, and goes on with its steps.
TEST_F(LoginTest, AnAutoLoginThatRaisesShowsTheLoginScreen) {
    LocalHttpServer geolocation;
    // The reply arrives as a normal HTTP success with an HTML body, so it is the reading of the
    // answer that raises and not the request.
    geolocation.server().Get("/json", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html>not json</html>", "text/html");
    });
    geolocation.start();
    qputenv("ULMIRA_GEOIP_URL", QStringLiteral("http://127.0.0.1:%1/json").arg(geolocation.port()).toUtf8());
    createWithStoredLogin(QStringLiteral("AUTOLOGIN"));
    runStepsTo(21);
    // The tick is called directly so that the exception reaches the test; Qt does not support
    // exceptions passing through its event loop.
    EXPECT_THROW(master->SplashTimerTimer(), std::exception);
    EXPECT_TRUE(master->loginHost()->isVisible());
    EXPECT_FALSE(master->menuHost()->isVisible());
    EXPECT_EQ(inScreen<QPushButton>(screens->frmLogin(), "btnLogin")->text(), QStringLiteral("Login DEMO"));
    // The step has moved on from 21 although the tick raised, so the ticks that follow continue
    // from 19 and do not come back to the login.
    EXPECT_EQ(master->startupStep(), 19);
    runStepsTo(0);
    EXPECT_TRUE(master->loginHost()->isVisible());
}

// A tablet set up for TLS with the site's CA and its own transport password.
class TlsLoginTest : public LoginTest {
protected:
    // Made once and shared by the suite's tests. GoogleTest calls this before it constructs the
    // first test object, which the constructor below relies on when it reads the CA from pki.
    static void SetUpTestSuite() { pki = std::make_unique<test_pki::TestPki>(); }
    static void TearDownTestSuite() { pki.reset(); }

    TlsLoginTest() {
        // Only the site's own password in the settings opens a session.
        qputenv("ULMIRA_TRANSPORT_PASSWORD", "the build's, not the site's");
        const login_settings::TransportChange transport{login_settings::TransportSettings::Trust::SiteCa,
                                                        pki->caPem(), std::nullopt,
                                                        QString::fromLatin1(server_test::kTransportPassword)};
        QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
        // The values are passed empty because each test hands its own to startAndFill; what this
        // call has to leave in the file is the transport section.
        login_settings::saveSettings(settingsPath(), {}, &transport);
    }

    // Starts a server that presents the given certificate. It knows the user and password that the
    // tests type, so a refusal comes from the certificate or the settings and not from the
    // credentials. The caller owns the server and has to keep it for as long as the login needs
    // it.
    std::unique_ptr<server_test::RunningServer> tlsServer(test_pki::TestPki::Leaf leaf) const {
        auto running = std::make_unique<server_test::RunningServer>(server::ProviderRegistry{}, server_test::servedOverTls(*pki, leaf));
        running->addUser(QStringLiteral("super"), "green-thumb");
        return running;
    }

    static inline std::unique_ptr<test_pki::TestPki> pki;
};

TEST_F(TlsLoginTest, AServerThatFailsVerificationFallsOverToServerTwo) {
    // Server one presents a certificate from a CA the tablet was not given, server two one that
    // verifies. A failed verification has to count like an unreachable server and lead to the
    // second address.
    const auto untrusted = tlsServer(test_pki::TestPki::Leaf::UnknownCa);
    const auto verified = tlsServer(test_pki::TestPki::Leaf::Verified);
    login_settings::SettingsValues values = settingsFor(verified->port());
    values.relvaneOne = QStringLiteral("127.0.0.1:%1").arg(untrusted->port());
    values.relvaneTwo = QStringLiteral("127.0.0.1:%1").arg(verified->port());
    startAndFill(values, QStringLiteral("super"), QStringLiteral("green-thumb"));
    ASSERT_TRUE(attemptLogin()) << qPrintable(dialogs.titles().join(", "));
    const RemoteConnection& connection = screens->frmLogin()->loginConnection();
    EXPECT_EQ(connection.param(RemoteConnection::Port), QString::number(verified->port()));
    EXPECT_EQ(connection.param(RemoteConnection::Protocol), QStringLiteral("https"));
    EXPECT_TRUE(master->menuHost()->isVisible());  // the menu connection reached it over TLS too
}

TEST_F(TlsLoginTest, NoServerThatVerifiesGivesThePlainNotice) {
    const auto expired = tlsServer(test_pki::TestPki::Leaf::Expired);
    login_settings::SettingsValues values = settingsFor(expired->port());
    // This server accepts the same user over plain http in the tests above, so a client that gave
    // up on TLS would get in here. The login has to fail instead, and the empty module_log below
    // confirms that nothing arrived.
    values.relvaneTwo = QStringLiteral("127.0.0.1:%1").arg(server->port());  // plain http
    startAndFill(values, QStringLiteral("super"), QStringLiteral("green-thumb"));
    EXPECT_FALSE(attemptLogin());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("DEMO Connection Error"));
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("The server's certificate could not be verified.\n\n    ") +
                                           values.relvaneOne + QStringLiteral("\n    ") + values.relvaneTwo +
                                           QStringLiteral("\n\nWould you like to try again?"));
    QSqlQuery count(server->db());
    count.exec(QStringLiteral("SELECT COUNT(*) FROM module_log"));
    count.next();
    EXPECT_EQ(count.value(0).toInt(), 0);
}

TEST_F(TlsLoginTest, AnUnreadableTransportSectionConnectsNowhere) {
    // Replaces the file that the constructor wrote, so the usable certificate is gone. It is
    // closed before the screens start so that the text is on disk when the settings are read.
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Transport]\nTLS=not a certificate\n");
    file.close();
    // The server itself would verify, so the refusal can only stem from the unreadable section;
    // the login must not go on without it.
    const auto verified = tlsServer(test_pki::TestPki::Leaf::Verified);
    startAndFill(settingsFor(verified->port()), QStringLiteral("super"), QStringLiteral("green-thumb"));
    EXPECT_FALSE(attemptLogin());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(
        QStringLiteral("The site's certificate in the settings file (section \"Transport\", key \"TLS\") cannot be "
                       "used")))
        << qPrintable(dialogs.shown()[0].text);
    EXPECT_FALSE(screens->frmLogin()->loginConnection().isOpen());
}
