// The provisioning command end to end, as a fleet script would run it.
#include "login/settings/settings_file.h"
#include "login/settings/settings_store.h"
#include "settings_fixture.h"
#include "test_pki.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace login_settings;
using settings_test::ProcessResult;

namespace {

// Fixture that runs the command as a child process on a settings file of its own. GoogleTest
// builds a new fixture object for each test, so each one starts with an empty temporary home, and
// nothing written by one test reaches the next.
class SettingsTool : public testing::Test {
protected:
    // The tablet folder does not exist when a test starts. A command that writes must create it,
    // while the tests that plant a file by hand call mkpath first.
    QString path() const { return home.filePath(QStringLiteral("tablet/UlmiraTablet.ini")); }

    // Runs the command in a sandboxed home, on the file named by --file.
    ProcessResult tool(QStringList arguments, const QByteArray& input = {}) const {
        // Prepended in reverse: first the path, then the option before it, so the list reads
        // --file, path, command and its own arguments.
        arguments.prepend(path());
        arguments.prepend(QStringLiteral("--file"));
        return toolInHome(arguments, input);
    }
    // The same run without --file, for the tests where the command must find its own place or
    // needs no file. tool() ends here too, so both share one sandbox.
    ProcessResult toolInHome(const QStringList& arguments, const QByteArray& input = {}) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A run without --file would otherwise write to the home of whoever runs the tests.
        environment.insert(QStringLiteral("HOME"), home.path());
        // A documents or configuration folder inherited from the caller's environment could point
        // outside the temporary home, so the first is dropped and the second is moved inside.
        environment.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        return settings_test::run(QStringLiteral(ULMIRA_SETTINGS_TOOL), arguments, input, environment);
    }

    // Removed with its contents when the fixture object is destroyed at the end of the test.
    QTemporaryDir home;
};

// Shows the command's error output when the exit code is not 0. The check does not stop the test,
// so later expectations still run after a failed command.
void expectSuccess(const ProcessResult& result) { EXPECT_EQ(result.exitCode, 0) << result.err.toStdString(); }

TEST_F(SettingsTool, PreparesATabletAndShowsWhatItWrote) {
    // Starts with neither file nor folder. DEMO is accepted as the default database although no
    // entry of that code has been added yet.
    expectSuccess(
        tool({QStringLiteral("set-defaults"), QStringLiteral("--username"), QStringLiteral("supervisor"),
              QStringLiteral("--database"), QStringLiteral("DEMO"), QStringLiteral("--parameters"),
              QStringLiteral("FULLSCREEN"), QStringLiteral("--server-one"), QStringLiteral("127.0.0.1:56565")}));
    // The password goes in through standard input and the newline that ends it is not part of it:
    // "Grün-2019\n" is loaded below as "Grün-2019". The ü checks that the input is read as UTF-8.
    expectSuccess(tool({QStringLiteral("set-password")}, QString::fromUtf8("Grün-2019\n").toUtf8()));
    // The code is typed in lower case and shown below as DEMO, so it is folded to upper case on
    // the way in.
    expectSuccess(tool({QStringLiteral("add-database"), QStringLiteral("demo"), QStringLiteral("Demo Greenhouse"),
                        QStringLiteral("127.0.0.1:56565"), QStringLiteral("127.0.0.1:56566")}));
    // add-database takes exactly four arguments, so a site without a second server passes an empty
    // one instead of leaving it out.
    expectSuccess(tool({QStringLiteral("add-database"), QStringLiteral("NORTH"), QStringLiteral("North Site"),
                        QStringLiteral("north:211"), QString()}));
    // Names just two options. The user name, database, parameters and first server of the earlier
    // set-defaults must survive this second write, as the loaded settings confirm at the end.
    expectSuccess(tool({QStringLiteral("set-defaults"), QStringLiteral("--server-two"), QStringLiteral("backup:211"),
                        QStringLiteral("--offline"), QStringLiteral("on")}));

    const ProcessResult shown = tool({QStringLiteral("show")});
    expectSuccess(shown);
    const QString out = QString::fromUtf8(shown.out);
    EXPECT_TRUE(out.contains(QStringLiteral("Username:      supervisor\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Password:      (set)\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("0: DEMO | Demo Greenhouse | 127.0.0.1:56565 | 127.0.0.1:56566\n")));
    // The empty second server still has its separator, so the line ends in a blank after the last
    // bar.
    EXPECT_TRUE(out.contains(QStringLiteral("1: NORTH | North Site | north:211 | \n")));
    EXPECT_TRUE(out.contains(QStringLiteral("Offline:       on\n"))) << out.toStdString();
    // Without --reveal the output says that a password is set and holds no part of it; the next
    // check asks for it in clear.
    EXPECT_FALSE(out.contains(QStringLiteral("Grün")));
    EXPECT_TRUE(QString::fromUtf8(tool({QStringLiteral("show"), QStringLiteral("--reveal")}).out)
                    .contains(QString::fromUtf8("Password:      Grün-2019\n")));

    // Lower case again, against the stored DEMO: a code is matched whatever its case.
    expectSuccess(tool({QStringLiteral("remove-database"), QStringLiteral("demo")}));

    // Read back through the loader instead of the command's own output, so the test also proves
    // that what the command writes can be loaded.
    const LoadedSettings settings = loadSettings(path());
    EXPECT_EQ(settings.username, QStringLiteral("supervisor"));
    EXPECT_EQ(settings.password, QString::fromUtf8("Grün-2019"));
    // Removing the entry DEMO leaves the default database alone, even though it now names a code
    // that is not in the list.
    EXPECT_EQ(settings.database, QStringLiteral("DEMO"));
    EXPECT_EQ(settings.parameters, QStringLiteral("FULLSCREEN"));
    EXPECT_EQ(settings.relvaneOne, QStringLiteral("127.0.0.1:56565"));
    EXPECT_EQ(settings.relvaneTwo, QStringLiteral("backup:211"));
    // NORTH moves up to be the sole entry. Its second server is compared with a null string, which
    // Qt treats as equal to an empty one.
    const std::vector<DatabaseEntry> expected = {
        {QStringLiteral("NORTH"), QStringLiteral("North Site"), QStringLiteral("north:211"), {}}};
    EXPECT_EQ(settings.databases, expected);
    EXPECT_TRUE(settings.offline);
}

TEST_F(SettingsTool, WritesTheDocumentsFolderOfTheHomeByDefault) {
    // Run without --file, so the command chooses the place itself. The Documents folder under the
    // temporary home is not made beforehand.
    expectSuccess(toolInHome({QStringLiteral("set-defaults"), QStringLiteral("--username"), QStringLiteral("bob")}));
    // Builds the expected place with settingsFilePath, so the command and the loader are held to
    // the same rule for a documents folder.
    EXPECT_EQ(loadSettings(settingsFilePath(home.filePath(QStringLiteral("Documents")))).username,
              QStringLiteral("bob"));
}

TEST_F(SettingsTool, AddingAnExistingCodeReplacesItsEntry) {
    expectSuccess(tool({QStringLiteral("add-database"), QStringLiteral("DEMO"), QStringLiteral("Old"), {}, {}}));
    // "Demo" and "DEMO" are the same code, so the second call must overwrite the description and
    // leave one entry, not append another.
    expectSuccess(tool({QStringLiteral("add-database"), QStringLiteral("Demo"), QStringLiteral("New"), {}, {}}));
    const LoadedSettings settings = loadSettings(path());
    // Stops the test when the count is wrong, because the next line indexes the first entry.
    ASSERT_EQ(settings.databases.size(), 1u);
    EXPECT_EQ(settings.databases[0].description, QStringLiteral("New"));
}

// One call that must fail. Exit code 2 goes with arguments or values the command rejects; 1 goes
// with a password missing from the input or a code that is not in the file.
struct RefusedCase {
    // Becomes part of the test's name, so it must be unique in the list and made of letters,
    // digits and underscores.
    const char* name;
    QStringList arguments;
    QByteArray input;
    int exitCode;
    // A part of the error output, not the whole of it; the program name and the hint about --help
    // may surround it.
    const char* message;
};

// Adds just the parameter interface, since the base already derives from testing::Test;
// TestWithParam would bring that base in twice.
class SettingsToolRefuses : public SettingsTool, public testing::WithParamInterface<RefusedCase> {};

TEST_P(SettingsToolRefuses, WithAMessageAndTheFileUnchanged) {
    // The fixture's folder is not there yet, and the file below cannot be written without it.
    QDir().mkpath(QFileInfo(path()).absolutePath());
    // A readable file with one entry, DEMO. Removing NORTH therefore fails because the code is
    // unknown and not because the file is missing.
    const QByteArray file = "[Defaults]\nUsername=bob\n[Databases]\nDatabase 0=DEMO\n";
    settings_test::writeBytes(path(), file);

    const ProcessResult result = tool(GetParam().arguments, GetParam().input);

    EXPECT_EQ(result.exitCode, GetParam().exitCode);
    EXPECT_TRUE(result.err.contains(GetParam().message)) << result.err.toStdString();
    // A script that logs the error gets exactly one line, the hint about --help included.
    EXPECT_EQ(result.err.count('\n'), 1) << "one line: " << result.err.toStdString();
    if (result.exitCode == 2) EXPECT_TRUE(result.err.endsWith("(see ulmira-settings --help)\n"));
    // Compares bytes, so even a rewrite that keeps the meaning but changes the layout would fail.
    EXPECT_EQ(settings_test::readBytes(path()), file);
}

// Near misses stand side by side. No input at all is a missing password (1), while a bare newline
// is a password given but empty (2). Ports 0 and 99999 lie on either side of the range 1 to 65535,
// and "host:" has no number at all. /no/such/ca.pem cannot be read, whereas /dev/null can be read
// but holds no certificate, so each gets its own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsToolRefuses,
    testing::Values(
        RefusedCase{"NoCommand", {}, {}, 2, "Name a command."},
        RefusedCase{"UnknownCommand", {QStringLiteral("frobnicate")}, {}, 2, "Unknown command \"frobnicate\"."},
        RefusedCase{"MissingArguments",
                    {QStringLiteral("add-database"), QStringLiteral("X")},
                    {},
                    2,
                    "add-database takes 4 arguments."},
        RefusedCase{"OptionOfAnotherCommand",
                    {QStringLiteral("show"), QStringLiteral("--username"), QStringLiteral("x")},
                    {},
                    2,
                    "show has no option --username."},
        RefusedCase{"PasswordOnTheCommandLine",
                    {QStringLiteral("set-password"), QStringLiteral("secret")},
                    {},
                    2,
                    "set-password takes 0 arguments."},
        RefusedCase{"OfflineNeitherOnNorOff",
                    {QStringLiteral("set-defaults"), QStringLiteral("--offline"), QStringLiteral("yes")},
                    {},
                    2,
                    "--offline takes on or off, not \"yes\""},
        RefusedCase{"NoPasswordOnInput", {QStringLiteral("set-password")}, {}, 1, "No password on standard input."},
        RefusedCase{"UnknownCode",
                    {QStringLiteral("remove-database"), QStringLiteral("NORTH")},
                    {},
                    1,
                    "No database entry has the code \"NORTH\"."},
        RefusedCase{"BlankCode",
                    {QStringLiteral("add-database"), QStringLiteral(" "), QStringLiteral("x"), {}, {}},
                    {},
                    2,
                    "A database entry needs a code."},
        RefusedCase{"CodeWithAComma",
                    {QStringLiteral("add-database"), QStringLiteral("A,B"), QStringLiteral("x"), {}, {}},
                    {},
                    2,
                    "The database code \"A,B\" holds a blank or a comma."},
        RefusedCase{"DefaultCodeWithABlank",
                    {QStringLiteral("set-defaults"), QStringLiteral("--database"), QStringLiteral("NORTH SITE")},
                    {},
                    2,
                    "The database code \"NORTH SITE\" holds a blank or a comma."},
        RefusedCase{"PortAbove65535",
                    {QStringLiteral("set-defaults"), QStringLiteral("--server-one"), QStringLiteral("host:99999")},
                    {},
                    2,
                    "Server one \"host:99999\": the port must be a number from 1 to 65535."},
        RefusedCase{"PortZero",
                    {QStringLiteral("add-database"), QStringLiteral("X"), QStringLiteral("x"),
                     QStringLiteral("host:0"), {}},
                    {},
                    2,
                    "Server one \"host:0\": the port must be a number from 1 to 65535."},
        RefusedCase{"PortMissing",
                    {QStringLiteral("set-defaults"), QStringLiteral("--server-two"), QStringLiteral("host:")},
                    {},
                    2,
                    "the port must be a number from 1 to 65535."},
        RefusedCase{"HostWithABlank",
                    {QStringLiteral("set-defaults"), QStringLiteral("--server-one"), QStringLiteral("ho st:80")},
                    {},
                    2,
                    "Server one \"ho st:80\": \"ho st\" is not a host name or address."},
        RefusedCase{"HostThatRedirects",
                    {QStringLiteral("add-database"), QStringLiteral("X"), QStringLiteral("x"), {},
                     QStringLiteral("evil.example/x@host:80")},
                    {},
                    2,
                    "is not a host name or address."},
        RefusedCase{"EmptyPassword", {QStringLiteral("set-password")}, "\n", 2, "The password is empty."},
        RefusedCase{"EmptyTransportPassword",
                    {QStringLiteral("set-transport-password")},
                    "\n",
                    2,
                    "The password is empty."},
        RefusedCase{"TwoWaysOfTls",
                    {QStringLiteral("set-defaults"), QStringLiteral("--tls-system"), QStringLiteral("--plain-http")},
                    {},
                    2,
                    "Give one of --tls-ca, --tls-system and --plain-http."},
        RefusedCase{"MissingCaFile",
                    {QStringLiteral("set-defaults"), QStringLiteral("--tls-ca"), QStringLiteral("/no/such/ca.pem")},
                    {},
                    2,
                    "Cannot read the CA certificate \"/no/such/ca.pem\""},
        RefusedCase{"CaFileThatIsNoCertificate",
                    {QStringLiteral("set-defaults"), QStringLiteral("--tls-ca"), QStringLiteral("/dev/null")},
                    {},
                    2,
                    "The file holds no PEM certificate."}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsTool, ShowOfAMissingFileSaysSoAndFails) {
    const ProcessResult result = tool({QStringLiteral("show")});
    EXPECT_EQ(result.exitCode, 1);
    // The whole error text is compared, path included, and standard output must stay empty so that
    // a script cannot take the message for settings.
    EXPECT_EQ(result.err, "ulmira-settings: There is no settings file \"" + path().toUtf8() + "\".\n");
    EXPECT_TRUE(result.out.isEmpty());
}

TEST_F(SettingsTool, TellsItsVersion) {
    const ProcessResult result = toolInHome({QStringLiteral("--version")});
    expectSuccess(result);
    // Fixes the program name and the major version; the rest may change without touching this
    // test.
    EXPECT_TRUE(result.out.startsWith("ulmira-settings 1.")) << result.out.toStdString();
}

TEST_F(SettingsTool, SetsTheTabletUpForTlsWithTheSitesOwnTransportPassword) {
    const test_pki::TestPki pki;
    expectSuccess(tool({QStringLiteral("set-defaults"), QStringLiteral("--tls-ca"), pki.caFile()}));
    expectSuccess(tool({QStringLiteral("set-transport-password")}, "site-transport-secret\n"));
    LoadedSettings settings = loadSettings(path());
    EXPECT_EQ(settings.transport.trust, TransportSettings::Trust::SiteCa);
    // The content of the certificate file is stored in the settings, not its path, so the tablet
    // does not depend on the original file staying where it was.
    EXPECT_EQ(settings.transport.caCertificates, pki.caPem());
    EXPECT_EQ(settings.transport.password, QStringLiteral("site-transport-secret"));
    // An empty user means that none was set for the site; show prints it below as the build's.
    EXPECT_TRUE(settings.transport.user.isEmpty());
    // The raw file must not hold the transport password in readable form, although loadSettings
    // gets it back.
    EXPECT_FALSE(settings_test::readBytes(path()).contains("site-transport-secret"));
    // Mode 0600: read and write for the owner, nothing for group or others. Qt reports the owner's
    // rights a second time as the User flags when the file belongs to the current user, hence four
    // flags for two bits.
    EXPECT_EQ(QFileInfo(path()).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadUser | QFileDevice::WriteUser);

    const QString shown = QString::fromUtf8(tool({QStringLiteral("show"), QStringLiteral("--reveal")}).out);
    // Stops before the date, which depends on the certificate made for the test.
    EXPECT_TRUE(shown.contains(QStringLiteral("TLS:           https, verified against the site's CA alone:\n"
                                              "  CN=Ulmira Test Site CA, valid until ")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Transport:     user (the build's), password (set)\n")));
    // --reveal shows the login password, as the first test checks, but not the transport password,
    // for which show says just (set).
    EXPECT_FALSE(shown.contains(QStringLiteral("site-transport-secret")));

    // A later change of the defaults keeps both; the user can be set with the password.
    expectSuccess(tool({QStringLiteral("set-defaults"), QStringLiteral("--username"), QStringLiteral("ana")}));
    expectSuccess(tool({QStringLiteral("set-transport-password"), QStringLiteral("--user"), QStringLiteral("site")},
                       "second-secret\n"));
    settings = loadSettings(path());
    EXPECT_EQ(settings.transport.trust, TransportSettings::Trust::SiteCa);
    EXPECT_EQ(settings.transport.user, QStringLiteral("site"));
    EXPECT_EQ(settings.transport.password, QStringLiteral("second-secret"));

    // Choosing plain http replaces the site's CA as the way of trust, with no separate step to
    // take the CA away first.
    expectSuccess(tool({QStringLiteral("set-defaults"), QStringLiteral("--plain-http")}));
    EXPECT_EQ(loadSettings(path()).transport.trust, TransportSettings::Trust::PlainHttp);
    EXPECT_TRUE(tool({QStringLiteral("show")}).out.contains("TLS:           off: plain http"));
}

TEST_F(SettingsTool, KeepsAnUnreadablePasswordUntilItIsSetAgain) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    // The blank and the exclamation mark are outside the base64 alphabet, so this value cannot be
    // decoded.
    const QByteArray file = "[Defaults]\nPassword=not base64!\n";
    settings_test::writeBytes(path(), file);

    // The call does not touch the password, yet it is refused: the stored value could not be
    // carried over faithfully. The file must keep its bytes until set-password replaces them.
    const ProcessResult refused =
        tool({QStringLiteral("set-defaults"), QStringLiteral("--username"), QStringLiteral("x")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("Run set-password first.")) << refused.err.toStdString();
    EXPECT_EQ(settings_test::readBytes(path()), file);
    // show still works on such a file and marks the password as unreadable instead of failing.
    EXPECT_TRUE(tool({QStringLiteral("show")}).out.contains("Password:      (unreadable)"));

    // The way out: set-password must be accepted although the old value cannot be read.
    expectSuccess(tool({QStringLiteral("set-password")}, "fresh\n"));
    EXPECT_EQ(loadSettings(path()).password, QStringLiteral("fresh"));
}

// A hand-edited value the tool would have refused reads as off, and says so.
TEST_F(SettingsTool, ShowsAnOfflineValueThatIsNeitherOnNorOffUntilItIsSetAgain) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    settings_test::writeBytes(path(), "[Defaults]\nOffline=yes\n");
    const LoadedSettings unreadable = loadSettings(path());
    // A value that cannot be understood counts as off, and offlineProblem carries the reason for
    // show to print.
    EXPECT_FALSE(unreadable.offline);
    EXPECT_TRUE(unreadable.offlineProblem.contains(QStringLiteral("neither on nor off: \"yes\"")))
        << unreadable.offlineProblem.toStdString();
    const QString shown = QString::fromUtf8(tool({QStringLiteral("show")}).out);
    // The problem text takes the place of on or off in the output, word for word as the loader
    // gives it.
    EXPECT_TRUE(shown.contains(QStringLiteral("Offline:       ") + unreadable.offlineProblem + u'\n')) << shown.toStdString();

    // Letter case and surrounding blanks do not matter in a hand-edited value; both of these load
    // without a problem.
    for (const char* value : {"Off", " ON "}) {
        settings_test::writeBytes(path(), QByteArray("[Defaults]\nOffline=") + value + '\n');
        EXPECT_TRUE(loadSettings(path()).offlineProblem.isEmpty()) << value;
    }
    // The file holds the loop's last value, ON, at this point, so writing off is a real change.
    expectSuccess(tool({QStringLiteral("set-defaults"), QStringLiteral("--offline"), QStringLiteral("off")}));
    EXPECT_TRUE(tool({QStringLiteral("show")}).out.contains("Offline:       off\n"));
}

}  // namespace
