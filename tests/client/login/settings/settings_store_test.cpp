/*
 * Checks loading and saving of all settings through the file on disk. Tests write INI text or call
 * saveSettings, then look at what loadSettings returns, at one stored value or at the raw bytes.
 * Saving numbers the database rows anew, enciphers the password afresh and keeps lines it does not
 * know. A password that cannot be deciphered only adds a notice to the loaded settings, whereas a
 * WorkerList that is no number, or a value with a line break, throws. The parameterised suites
 * build on the same fixture and its temporary folder.
 */
#include "login/settings/settings_store.h"

#include "login/settings/password_cipher.h"
#include "login/settings/settings_file.h"
#include "settings_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace login_settings;
using settings_test::readBytes;
using settings_test::writeBytes;

namespace {

class SettingsStore : public testing::Test {
protected:
    QString path() const { return folder.filePath(QStringLiteral("UlmiraTablet.ini")); }
    // Reads one value past loadSettings, so that tests see the password as it is stored, still
    // enciphered.
    QString stored(const char* section, const char* key) const {
        return readSettingsFile(path()).value(QString::fromLatin1(section), QString::fromLatin1(key));
    }

    QTemporaryDir folder;
};

TEST_F(SettingsStore, LoadKeepsRowsAtTheirEntryNumbers) {
    writeBytes(path(),
               "[Defaults]\n"
               "Username= bob \n"
               "Database=DEMO\n"
               "Parameters=FULLSCREEN AUTOLOGIN=190\n"
               "RelvaneOne=relvane1:211\n"
               "RelvaneTwo=relvane2\n"
               "[Databases]\n"
               "Database 0= DEMO \n"
               "Description 0=  Demo Greenhouse  \n"
               "ServerOne 0= 127.0.0.1:56565 \n"
               "ServerTwo 0=127.0.0.1:56566\n"
               "Database 2=NORTH\n"
               "Description 2=North Site\n"
               "Description 3=has no code\n"
               "Database 100=TOO_FAR\n"
               "Database 150=FAR_TOO\n");

    const LoadedSettings settings = loadSettings(path());

    EXPECT_EQ(settings.username, QStringLiteral("bob"));
    EXPECT_EQ(settings.database, QStringLiteral("DEMO"));
    EXPECT_EQ(settings.parameters, QStringLiteral("FULLSCREEN AUTOLOGIN=190"));
    EXPECT_EQ(settings.relvaneOne, QStringLiteral("relvane1:211"));
    EXPECT_EQ(settings.relvaneTwo, QStringLiteral("relvane2"));
    // Without a Password line the password is empty and there is no notice; the notice is kept for
    // one that is there but unreadable.
    EXPECT_EQ(settings.password, QString());
    EXPECT_EQ(settings.passwordNotice, QString());
    // The index is the entry number: 0 and 2 have codes, so an empty row at 1 keeps NORTH at 2.
    // Entry 3 has a description but no code and does not lengthen the list. Entries 100 and 150
    // are left out, and no run of empty rows is made to reach them.
    const std::vector<DatabaseEntry> expected = {
        {QStringLiteral("DEMO"), QStringLiteral("Demo Greenhouse"), QStringLiteral("127.0.0.1:56565"),
         QStringLiteral("127.0.0.1:56566")},
        {},
        {QStringLiteral("NORTH"), QStringLiteral("North Site"), {}, {}},
    };
    EXPECT_EQ(settings.databases, expected);
}

TEST_F(SettingsStore, MissingFileLoadsEmpty) {
    const LoadedSettings settings = loadSettings(path());
    EXPECT_EQ(settings.username, QString());
    EXPECT_TRUE(settings.databases.empty());
    EXPECT_EQ(settings.passwordNotice, QString());
}

TEST_F(SettingsStore, SaveRenumbersTrimsDropsBlankCodesAndLeavesTheRestAlone) {
    // Five old entries against two new ones: numbers 2 to 4, with the lone Description 4, must
    // disappear, or the next load would bring old databases back.
    writeBytes(path(),
               "; tablet 7\n"
               "[Defaults]\n"
               "Username=old\n"
               "Kiosk=yes\n"
               "[Databases]\n"
               "Database 0=A\nDatabase 1=B\nDatabase 2=C\nDatabase 3=D\nDatabase 4=E\n"
               "Description 4=Fifth\n"
               "[Defaults-190-Labour]\n"
               "WorkerList=2\n");

    SettingsValues values;
    values.username = QStringLiteral("  alice  ");
    values.parameters = QStringLiteral(" DEBUG ");
    // Only the code decides whether a row is kept. The second has its other fields filled and is
    // still dropped, as is the empty third, so NORTH moves from index 3 to number 1.
    values.databases = {
        {QStringLiteral(" demo "), QStringLiteral("  Demo Greenhouse "), QStringLiteral(" h1:1 "),
         QStringLiteral(" h2:2 ")},
        {QStringLiteral("   "), QStringLiteral("blank code"), QStringLiteral("x"), QStringLiteral("y")},
        {},
        {QStringLiteral("NORTH"), QStringLiteral("North"), {}, {}},
    };
    saveSettings(path(), values);

    const QString text = QString::fromUtf8(readBytes(path()));
    // The text is compared in pieces, because the Password line between them differs with every
    // save. The user name keeps its spaces in the file; trimming on save applies to the database
    // rows.
    EXPECT_TRUE(text.startsWith(QStringLiteral("; tablet 7\n[Defaults]\nUsername=  alice  \nKiosk=yes\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Parameters= DEBUG \n")));
    // The new rows stand where the old ones were, ahead of the section that followed. Empty
    // servers are written as empty values and not left out.
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("[Databases]\n"
                       "Database 0=demo\nDescription 0=Demo Greenhouse\nServerOne 0=h1:1\nServerTwo 0=h2:2\n"
                       "Database 1=NORTH\nDescription 1=North\nServerOne 1=\nServerTwo 1=\n"
                       "[Defaults-190-Labour]\n"
                       "WorkerList=2\n")))
        << text.toStdString();

    const LoadedSettings reloaded = loadSettings(path());
    ASSERT_EQ(reloaded.databases.size(), 2u);
    EXPECT_EQ(reloaded.databases[1].code, QStringLiteral("NORTH"));
    EXPECT_EQ(readWorkerList(path()), 2);
}

TEST_F(SettingsStore, TwoSavesOfOnePasswordDifferAndBothLoad) {
    SettingsValues values;
    values.password = QString::fromUtf8("Grün 2019");
    saveSettings(path(), values);
    const QString first = stored("Defaults", "Password");
    EXPECT_EQ(loadSettings(path()).password, values.password);

    saveSettings(path(), values);
    const QString second = stored("Defaults", "Password");
    // Each save draws a new IV, so stored texts cannot be compared to find out whether a password
    // has changed.
    EXPECT_NE(first, second);
    EXPECT_EQ(loadSettings(path()).password, values.password);
}

TEST_F(SettingsStore, EmptyPasswordIsStoredAsFortyFourCharacters) {
    saveSettings(path(), SettingsValues{});
    // Enciphered like any other password: 16 bytes of IV and one block of padding make 32 bytes,
    // which are 44 characters in Base64.
    EXPECT_EQ(stored("Defaults", "Password").size(), 44);
    EXPECT_EQ(loadSettings(path()).password, QString());
}

TEST_F(SettingsStore, FailedSaveChangesNothing) {
    const QByteArray old = "[Defaults]\nUsername=bob\n";
    writeBytes(path(), old);
    SettingsValues values;
    // A line break would split the value into two INI lines, the second of them read as something
    // else. It has to be refused before the file is touched.
    values.username = QStringLiteral("two\nlines");
    EXPECT_THROW(saveSettings(path(), values), std::invalid_argument);
    EXPECT_EQ(readBytes(path()), old);
}

// SettingsStore is already a testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class UndecipherableStoredPassword : public SettingsStore, public testing::WithParamInterface<const char*> {};

TEST_P(UndecipherableStoredPassword, LoadsEverythingElseWithANoticeAndLeavesTheFile) {
    // The bad password stands in the middle, so that a load which stopped there would miss the
    // database name and the rows after it.
    const QByteArray file = QByteArray("[Defaults]\nUsername=bob\nPassword=") + GetParam() +
                            "\nDatabase=DEMO\n[Databases]\nDatabase 0=DEMO\nDescription 0=Demo\n";
    writeBytes(path(), file);

    const LoadedSettings settings = loadSettings(path());

    EXPECT_EQ(settings.password, QString());
    // The notice has one fixed text for all causes; the particular cause goes into
    // passwordProblem, of which only the beginning is the same for all.
    EXPECT_EQ(settings.passwordNotice, QStringLiteral("The stored default password could not be read and has "
                                                      "been cleared; enter it again and press Apply."));
    EXPECT_TRUE(settings.passwordProblem.startsWith(QStringLiteral("The stored password")))
        << settings.passwordProblem.toStdString();
    EXPECT_EQ(settings.username, QStringLiteral("bob"));
    EXPECT_EQ(settings.database, QStringLiteral("DEMO"));
    ASSERT_EQ(settings.databases.size(), 1u);
    EXPECT_EQ(settings.databases[0].description, QStringLiteral("Demo"));
    // Cleared means in the loaded settings only. Loading writes nothing, so the file keeps the old
    // value until the next save.
    EXPECT_EQ(readBytes(path()), file);
}

INSTANTIATE_TEST_SUITE_P(Values, UndecipherableStoredPassword,
                         testing::Values("not base64!",                                  // not Base64
                                         "AAECAwQFBgcICQoLDA0ODw==",                     // an IV alone
                                         "AAECAwQFBgcICQoLDA0OD6q7zN3u/wARIjNEVWZ3iJk="  // one block, bad padding
                                         ));

struct WorkerListCase {
    const char* file;
    int expected;
};

class WorkerListRead : public SettingsStore, public testing::WithParamInterface<WorkerListCase> {};

TEST_P(WorkerListRead, ReadsTheFilter) {
    writeBytes(path(), GetParam().file);
    EXPECT_EQ(readWorkerList(path()), GetParam().expected);
}

// A missing file entry and an empty value both mean 0. Section and key are found whatever their
// case, and spaces and leading zeros do not disturb the number.
INSTANTIATE_TEST_SUITE_P(Files, WorkerListRead,
                         testing::Values(WorkerListCase{"", 0},
                                         WorkerListCase{"[Defaults-190-Labour]\nWorkerList=\n", 0},
                                         WorkerListCase{"[defaults-190-labour]\nworkerlist= 3 \n", 3},
                                         WorkerListCase{"[Defaults-190-Labour]\nWorkerList=007\n", 7}));

TEST_F(SettingsStore, WorkerListThatIsNotANumberIsAClearError) {
    // The second is a whole number and is refused for its sign; the third must not be cut down to
    // 1.
    for (const char* bad : {"two", "-1", "1.5"}) {
        writeBytes(path(), QByteArray("[Defaults-190-Labour]\nWorkerList=") + bad + "\n");
        try {
            readWorkerList(path());
            // ADD_FAILURE, unlike FAIL, does not leave the function, so the remaining values are
            // still tried.
            ADD_FAILURE() << bad << " was read";
        } catch (const SettingsValueError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromLatin1(bad))) << error.what();
        }
    }
}

TEST_F(SettingsStore, WorkerListWriteKeepsTheOtherSettings) {
    SettingsValues values;
    values.username = QStringLiteral("bob");
    values.databases = {{QStringLiteral("DEMO"), QStringLiteral("Demo"), {}, {}}};
    saveSettings(path(), values);

    // The file has no section for this value yet, so the write has to add one without disturbing
    // what saveSettings put there.
    writeWorkerList(path(), 1);

    EXPECT_EQ(readWorkerList(path()), 1);
    const LoadedSettings settings = loadSettings(path());
    EXPECT_EQ(settings.username, QStringLiteral("bob"));
    EXPECT_EQ(settings.databases.size(), 1u);
}

}  // namespace
