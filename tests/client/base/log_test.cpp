// The client's log file: what reaches it by default, how it is turned over
// to stay within its few MB, and the last lines an error report carries.
#include "base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so the checks for expected lines fail rather than
// this helper.
QString contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Gives each test its own folder and undoes the logging set-up afterwards. Both the installed log
// and the filter rules hold for the whole process, so without TearDown() they would reach into the
// next test.
class ClientLog : public testing::Test {
protected:
    void TearDown() override {
        client_log::uninstall();
        QLoggingCategory::setFilterRules({});
    }
    QTemporaryDir dir;
    // Must stay below `dir`, which is initialised first and supplies the folder. Its subfolders do
    // not exist yet, so install() has to create them.
    QString path = dir.filePath("state/ulmira/ulmira.log");
};

TEST_F(ClientLog, WarningsAndErrorsOfEveryCategoryReachTheFileButNotDebugOrInfo) {
    ASSERT_TRUE(client_log::install(path));
    qCWarning(lcRemote) << "server gone";
    qCCritical(lcErrors) << "unexpected";
    qCInfo(lcLogin) << "an info line";
    qCDebug(lcMenu) << "a debug line";
    const QString text = contents(path);
    EXPECT_TRUE(text.contains(" warning ulmira.remote: server gone\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(" critical ulmira.errors: unexpected\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("info line")) << text.toStdString();
    EXPECT_FALSE(text.contains("debug line")) << text.toStdString();
    // The newest line is still the critical one, although an info and a debug message were sent
    // after it.
    EXPECT_EQ(client_log::lastLines(1).size(), 1);
    EXPECT_TRUE(client_log::lastLines(1).first().endsWith("unexpected"));
}

TEST_F(ClientLog, TurnsOverWithinItsLimitsAndKeepsTheLastLinesAcrossATurn) {
    // At most 2000 bytes a file, and two older files kept beside the current one.
    const client_log::Limits limits{2000, 2};
    ASSERT_TRUE(client_log::install(path, limits));
    for (int i = 0; i < 200; ++i) qCWarning(lcApp) << "line" << i;
    const QDir folder(QFileInfo(path).absolutePath());
    EXPECT_EQ(folder.entryList(QDir::Files), (QStringList{"ulmira.log", "ulmira.log.1", "ulmira.log.2"}));
    for (const QString& name : folder.entryList(QDir::Files))
        EXPECT_LE(QFileInfo(folder.filePath(name)).size(), limits.fileBytes) << name.toStdString();

    // The lines are numbered 0 to 199, so the last 30 begin at 200 - 30 = 170. None may be lost
    // where one file ends and the next begins.
    const QStringList last = client_log::lastLines(30);
    ASSERT_EQ(last.size(), 30);
    EXPECT_TRUE(last.first().endsWith("line 170")) << last.first().toStdString();
    EXPECT_TRUE(last.last().endsWith("line 199")) << last.last().toStdString();
}

TEST_F(ClientLog, AFolderThatCannotBeWrittenLeavesTheMessagesToStderr) {
    QFile blocker(dir.filePath("state"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder would be
    blocker.close();
    EXPECT_FALSE(client_log::install(path));
    qCWarning(lcApp) << "still fine";
    // Logging goes on without the file, but no lines are kept for an error report.
    EXPECT_TRUE(client_log::lastLines(5).isEmpty());
}

TEST(ClientLogPath, IsInTheXdgStateFolder) {
    // The path is worked out anew on each call, so one test can check it with the variable and
    // without.
    qputenv("XDG_STATE_HOME", "/tmp/state-home");
    EXPECT_EQ(client_log::defaultPath(), "/tmp/state-home/ulmira/ulmira.log");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(client_log::defaultPath(), QDir::homePath() + "/.local/state/ulmira/ulmira.log");
}

}  // namespace
