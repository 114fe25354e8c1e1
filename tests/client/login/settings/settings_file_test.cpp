/*
 * Checks reading and writing of the settings file with real files in a temporary folder. Test
 * bytes go through readSettingsFile into an IniDocument and back out through writeSettingsFile,
 * and the result is compared byte by byte, as older encodings must come out as UTF-8. Failures are
 * provoked with a folder in the file's place, a missing parent folder and a limit on file size;
 * they must raise SettingsFileError and leave what was there before.
 */
#include "login/settings/settings_file.h"

#include "settings_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

using namespace login_settings;
using settings_test::readBytes;
using settings_test::writeBytes;

namespace {

class SettingsFile : public testing::Test {
protected:
    QString path() const { return folder.filePath(QStringLiteral("UlmiraTablet.ini")); }
    QStringList filesInFolder() const { return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    // Fresh for each test, as gtest builds a new fixture object every time; the folder is removed
    // with it.
    QTemporaryDir folder;
};

// Files larger than `bytes` cannot be written while this lives: a full disk
// that even root meets.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error code
        // that the code under test can handle.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Only the soft limit is lowered. An unprivileged process could not raise the hard one
        // again, and the destructor has to.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit goes first, so that no write can meet it once the signal has its old effect
        // again.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(SettingsFilePath, IsTheIniFileInTheDocumentsFolder) {
    EXPECT_EQ(settingsFilePath(QStringLiteral("/home/ana/Documents")),
              QStringLiteral("/home/ana/Documents/UlmiraTablet.ini"));
}

// A missing file counts as an empty document, unlike one that exists but cannot be read, which
// throws.
TEST_F(SettingsFile, MissingFileReadsEmpty) { EXPECT_EQ(readSettingsFile(path()).toText(), QString()); }

TEST_F(SettingsFile, OldCodePageFileReadsRightAndIsWrittenBackAsUtf8) {
    // In Windows-1252 0xe9 is é and 0x80 is the euro sign. Latin-1 has a control character at
    // 0x80, so this byte tells the two apart.
    writeBytes(path(), "[Databases]\r\nDescription 0=Caf\xe9 Serres \x80\r\n");

    const IniDocument document = readSettingsFile(path());
    EXPECT_EQ(document.value(QStringLiteral("Databases"), QStringLiteral("Description 0")),
              QString::fromUtf8("Café Serres €"));

    writeSettingsFile(path(), document);
    EXPECT_EQ(readBytes(path()), QByteArray("[Databases]\r\nDescription 0=Caf\xc3\xa9 Serres \xe2\x82\xac\r\n"));
    EXPECT_EQ(readSettingsFile(path()).toText(), document.toText());
}

// A save writes every line back as it was read, in UTF-8, whatever mix it came in.
TEST_F(SettingsFile, EncodingsOfOtherWritersSurviveASave) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray saved;
    };
    // QByteArrayLiteral takes its length from the literal, so the zero bytes of the UTF-16 case
    // are kept; a plain C string would end at the first one.
    const Case cases[] = {
        {"mixed", "[Defaults]\nUsername=Jos\xc3\xa9\nRelvaneOne=Caf\xe9\n",
         "[Defaults]\nUsername=Jos\xc3\xa9\nRelvaneOne=Caf\xc3\xa9\nDatabase=DEMO\n"},
        {"mark and code page", "\xef\xbb\xbf[Defaults]\nUsername=Jos\xe9\n",
         "[Defaults]\nUsername=Jos\xc3\xa9\nDatabase=DEMO\n"},
        {"UTF-16", QByteArrayLiteral("\xff\xfe[\0D\0e\0f\0a\0u\0l\0t\0s\0]\0\n\0U\0s\0e\0r\0n\0a\0m\0e\0=\0\xe9\0\n\0"),
         "[Defaults]\nUsername=\xc3\xa9\nDatabase=DEMO\n"},
        {"commented header", "[Defaults] ; main\nUsername=bob\n", "[Defaults] ; main\nUsername=bob\nDatabase=DEMO\n"},
    };
    for (const Case& c : cases) {
        writeBytes(path(), c.bytes);
        IniDocument document = readSettingsFile(path());
        // Must find the existing section, also behind a header with a trailing comment; a second
        // [Defaults] would make the saved bytes differ.
        document.setValue(QStringLiteral("Defaults"), QStringLiteral("Database"), QStringLiteral("DEMO"));
        writeSettingsFile(path(), document);
        EXPECT_EQ(readBytes(path()), c.saved) << c.name;
    }
}

TEST_F(SettingsFile, BrokenUtf16IsRefusedAndLeftAsItIs) {
    // Seven bytes: the mark, two whole characters and half of a third.
    const QByteArray broken = QByteArrayLiteral("\xff\xfe[\0D\0]");
    writeBytes(path(), broken);
    try {
        readSettingsFile(path());
        FAIL() << "no error";
    } catch (const SettingsFileError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("UTF-16"))) << error.what();
    }
    EXPECT_EQ(readBytes(path()), broken);
}

TEST_F(SettingsFile, AFileThatCannotBeReadIsAnErrorNotAnEmptyFile) {
    // A folder in the file's place cannot be read even by root, whom permission bits would not
    // stop.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("UlmiraTablet.ini")));
    EXPECT_THROW(readSettingsFile(path()), SettingsFileError);
}

TEST_F(SettingsFile, WriteIntoAMissingFolderFailsClearly) {
    const QString missing = folder.filePath(QStringLiteral("no such folder/UlmiraTablet.ini"));
    try {
        writeSettingsFile(missing, IniDocument::parse(QStringLiteral("[Defaults]\n")));
        FAIL() << "no error";
    } catch (const SettingsFileError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(missing)) << error.what();
    }
}

TEST_F(SettingsFile, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const QByteArray old = "[Defaults]\nUsername=bob\n";
    writeBytes(path(), old);
    // Makes 4116 bytes, far over the limit of 64, while the old file has only 24.
    const IniDocument larger = IniDocument::parse(QStringLiteral("[Defaults]\nUsername=") + QString(4096, u'x'));
    {
        // The inner scope lifts the limit before the checks, so that gtest's own output is not cut
        // short by it.
        const FileSizeLimit limit(64);
        EXPECT_THROW(writeSettingsFile(path(), larger), SettingsFileError);
    }
    EXPECT_EQ(readBytes(path()), old);
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("UlmiraTablet.ini")});
}

TEST_F(SettingsFile, IsWrittenForItsOwnerAloneWhateverItWasBefore) {
    // Qt reports the rights of the current user beside those of the owner. Here they are the same
    // person, so both pairs are expected.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser;
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "over a world-readable file" : "a new file");
        QFile::remove(path());
        if (existed) {
            writeBytes(path(), "[Defaults]\n");
            // Qt's flags take one hex digit each for owner, user, group and others, so this is
            // mode 0644.
            QFile::setPermissions(path(), QFileDevice::Permissions(0x6644));
        }
        writeSettingsFile(path(), IniDocument::parse(QStringLiteral("[Defaults]\nUsername=bob\n")));
        EXPECT_EQ(QFileInfo(path()).permissions(), ownerOnly);
    }
}

TEST_F(SettingsFile, FailedRenameOverAFolderLeavesIt) {
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("UlmiraTablet.ini")));
    EXPECT_THROW(writeSettingsFile(path(), IniDocument::parse(QStringLiteral("[Defaults]\n"))), SettingsFileError);
    EXPECT_TRUE(QFileInfo(path()).isDir());
    // The folder must be the only entry; a temporary file left behind by the failed save would
    // show here.
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("UlmiraTablet.ini")});
}

}  // namespace
