/*
 * Checks how the style file is loaded, how a button finds its named style, and how the program
 * behaves at start-up without a usable file. All but one of the broken sheets are the shipped one
 * with a single fault put in, so the reason given must fit that fault. The last test runs the real
 * executable as a process of its own and reads its exit code and error output.
 */
#include "app/style.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray validSheet() {
    QFile file(QStringLiteral(ULMIRA_STYLE_FILE));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The QFile closes when the function returns, so the content is on disk before the caller uses the
// path.
QString write(const QTemporaryDir& dir, const QByteArray& content) {
    const QString path = dir.filePath(QStringLiteral("UlmiraApp.style"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

}  // namespace

TEST(StyleFile, TheShippedFileIsValid) {
    EXPECT_EQ(style::loadFile(QStringLiteral(ULMIRA_STYLE_FILE)).error, QString());
}

TEST(StyleFile, RejectsBrokenFilesWithAClearReason) {
    struct Case {
        const char* what;
        QByteArray content;
        const char* reason;
    };
    // Renaming the style leaves the sheet well formed but without a name the loader insists on, so
    // the error must mention that name.
    QByteArray missingName = validSheet();
    missingName.replace("btnBlueStyle1", "btnPurpleStyle1");
    const Case cases[] = {
        {"empty", "  \n", "is empty"},
        {"not UTF-8", validSheet() + "\n/* \xff\xfe */", "not UTF-8"},
        {"open brace", validSheet() + "\nQLabel { color: red;", "never closed"},
        {"stray brace", validSheet() + "\n}", "unexpected '}'"},
        {"open comment", validSheet() + "\n/* note", "comment"},
        {"missing style", missingName, "btnBlueStyle1"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString error = style::loadFile(write(dir, c.content)).error;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.what << ": " << qPrintable(error);
    }
    EXPECT_TRUE(style::loadFile(QStringLiteral("/nonexistent/UlmiraApp.style")).error.contains("cannot open"));
}

TEST(StyleFile, LookupIgnoresLetterCase) {
    QPushButton lower(QStringLiteral("x"));
    QPushButton mixed(QStringLiteral("x"));
    lower.resize(80, 40);
    mixed.resize(80, 40);
    style::setStyleLookup(&lower, QStringLiteral("btnredstyle1"));
    style::setStyleLookup(&mixed, QStringLiteral("BtnRedStyle1"));
    // In a button of 80 by 40 this point is near the left edge at half height, clear of the
    // centred "x", so it shows the background.
    const QColor a = lower.grab().toImage().pixelColor(12, 20);
    const QColor b = mixed.grab().toImage().pixelColor(12, 20);
    EXPECT_EQ(a, b);
    // A grey button has equal red and green and would fail here, which rules out two buttons that
    // match only because neither found a style.
    EXPECT_GT(a.red(), a.green() + 60);  // the red style, not the default button look
}

TEST(StyleFile, StartUpEndsWithAMessageWhenTheFileIsMissingOrInvalid) {
    // Empty content stands for a missing file, as nothing is written then; the other sheet has a
    // brace that is never closed.
    for (const QByteArray& content : {QByteArray(), QByteArray("QLabel { color: red;")}) {
        QTemporaryDir dir;
        if (!content.isEmpty()) write(dir, content);
        QProcess ulmira;
        // The program runs in the temporary folder and has it as HOME too, so the user's own files
        // stay out of the test.
        ulmira.setWorkingDirectory(dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), dir.path());
        ulmira.setProcessEnvironment(environment);
        ulmira.start(QStringLiteral(ULMIRA_EXECUTABLE), {});
        // A program that carried on with its window open would not finish, and this would fail
        // after 20 seconds.
        ASSERT_TRUE(ulmira.waitForFinished(20000));
        EXPECT_NE(ulmira.exitCode(), 0);
        EXPECT_TRUE(ulmira.readAllStandardError().contains("UlmiraApp.style"));
    }
}
