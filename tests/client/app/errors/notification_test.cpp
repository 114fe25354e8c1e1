#include "app/errors/error_context.h"
#include "app/errors/report_mailer.h"
#include "app/message_dialog.h"
#include "base/log.h"
#include "base/platform.h"
#include "smtp_sink.h"
#include "support/children.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace fixture {

struct DiskFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// External linkage, so that the report's stack trace can name it.
[[gnu::noinline]] void raiseDiskFault(const QString& message) { throw DiskFault(message.toStdString()); }

}  // namespace fixture

namespace {

const QString kTypedPassword = QStringLiteral("typed-Pa55word");
const QString kTransportPassword = QStringLiteral("transport-S3cret");

struct ShownDialog {
    QString title;
    QSize size;
    bool messageVisible;
    QString message;
    bool memoVisible;
    QStringList memoLines;
    bool cancelVisible;
};

class ErrorNotification : public testing::Test {
protected:
    static void SetUpTestSuite() {
        errors::registerSecretSource([] { return QStringList{kTypedPassword}; });
    }

    void SetUp() override {
        qputenv("ULMIRA_REPORT_DIR", reports.path().toUtf8());
        qputenv("ULMIRA_SMTP_URL", sink.url().toUtf8());
        qputenv("ULMIRA_TRANSPORT_PASSWORD", kTransportPassword.toUtf8());
        qputenv("ULMIRA_SUPPORT_EMAIL", "help@ulmira.test");
        qputenv("ULMIRA_SUPPORT_PHONE", "+1 555 0199");
        qputenv("ULMIRA_REPORT_SENDER", "bugs@ulmira.test");
        qputenv("ULMIRA_REPORT_RECIPIENT", "errors@ulmira.test");
        TfrmMessageDlg::setShownHook([this](TfrmMessageDlg& dialog) {
            const auto* message = child<QLabel>(&dialog, "Message");
            const auto* report = child<QPlainTextEdit>(&dialog, "Memo1");
            QPushButton* cancel = child<QPushButton>(&dialog, "ButtonCancel");
            shown.push_back({dialog.windowTitle(), dialog.size(), message->isVisible(), message->text(),
                             report->isVisible(), report->toPlainText().split(QLatin1Char('\n')), cancel->isVisible()});
            (answerCancel ? cancel : child<QPushButton>(&dialog, "ButtonOk"))->click();
        });
        platform::setTerminateHandler([this] {
            terminated = true;
            mailsAtTermination = sink.mails().size();
        });
    }

    void TearDown() override {
        errors::waitForPendingReports();
        TfrmMessageDlg::setShownHook({});
        platform::setTerminateHandler({});
        errors::setAccountProvider({});
    }

    // Runs the throwing code inside a timer event of the event loop and waits
    // until its dialog has been answered and its mail has gone or given up.
    void raiseInTimer(std::function<void()> raise) {
        const size_t before = shown.size();
        QTimer::singleShot(0, std::move(raise));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() > before; }, 5000));
        errors::waitForPendingReports();
    }

    QStringList reportFiles() const { return QDir(reports.path()).entryList(QDir::Files); }

    QString onlyReport() const {
        const QStringList files = reportFiles();
        if (files.size() != 1) return QStringLiteral("<%1 report files>").arg(files.size());
        QFile file(QDir(reports.path()).filePath(files.first()));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir reports;
    SmtpSink sink;
    std::vector<ShownDialog> shown;
    bool answerCancel = false;
    bool terminated = false;
    size_t mailsAtTermination = 0;
};

QString trackerOf(const ShownDialog& dialog) { return dialog.memoLines.value(3).section(QStringLiteral(":  "), 1); }

TEST_F(ErrorNotification, UnexpectedErrorInAClickIsShownWrittenAndMailedWithoutSecrets) {
    QPushButton button(QStringLiteral("Save"));
    button.show();
    QObject::connect(&button, &QPushButton::clicked, [] {
        fixture::raiseDiskFault(QStringLiteral("Disk full writing %1 and %2").arg(kTypedPassword, kTransportPassword));
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    errors::waitForPendingReports();

    ASSERT_EQ(shown.size(), 1u);
    const ShownDialog& dialog = shown.front();
    EXPECT_EQ(dialog.title, "[DB/INIT] An unexpected error has been encountered");
    EXPECT_EQ(dialog.size, QSize(500, 375));
    EXPECT_FALSE(dialog.messageVisible);
    EXPECT_TRUE(dialog.memoVisible);
    EXPECT_TRUE(dialog.cancelVisible);
    const QString tracker = trackerOf(dialog);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}$")).match(tracker).hasMatch()) << tracker.toStdString();
    const QStringList expectedLines = {
        "",
        "    Error Class:  fixture::DiskFault",
        "   Error Detail:  Disk full writing ******** and ********",
        "  Error Tracker:  " + tracker,
        "",
        "PLEASE NOTE:",
        "",
        "A comprehensive log of this error has been sent to the Fennorak support team.  No further reporting action "
        "on your part is necessary at this time but please contact your local Ulmira support team if you encounter "
        "this error again.",
        "",
        "If the problem persists, or if you would like to provide more information about how you encountered this "
        "error, please contact Fennorak directly:",
        "",
        "     E-mail:  help@ulmira.test",
        "  Telephone:  +1 555 0199",
    };
    EXPECT_EQ(dialog.memoLines, expectedLines);

    const QStringList files = reportFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files.first().contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))))
        << files.first().toStdString();
    EXPECT_EQ(QFileInfo(QDir(reports.path()).filePath(files.first())).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser)
        << "a report names the account: its user's alone";
    const QString report = onlyReport();
    for (const QString& field : {QStringLiteral("BugAccount: DB/INIT"), QStringLiteral("Tracking: ") + tracker,
                                 QStringLiteral("Version: 1.1.3.20"), QStringLiteral("Error class: fixture::DiskFault"),
                                 QStringLiteral("Error message: Disk full writing ******** and ********"),
                                 QStringLiteral("Time: "), QStringLiteral("fixture::raiseDiskFault")}) {
        EXPECT_TRUE(report.contains(field)) << field.toStdString() << "\n" << report.toStdString();
    }

    const auto mails = sink.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].from, "<bugs@ulmira.test>");
    EXPECT_EQ(mails[0].to, "<errors@ulmira.test>");
    EXPECT_EQ(mailHeader(mails[0], "From"), "\"UlmiraTabletr-INIT\" <bugs@ulmira.test>");
    EXPECT_TRUE(mailHeader(mails[0], "Subject").contains(tracker));
    EXPECT_EQ(mailBody(mails[0]), report);

    for (const QString& secret : {kTypedPassword, kTransportPassword}) {
        EXPECT_FALSE(report.contains(secret));
        EXPECT_FALSE(QString::fromStdString(mails[0].data).contains(secret));
        EXPECT_FALSE(mailBody(mails[0]).contains(secret));
    }
    EXPECT_FALSE(terminated);
}

TEST_F(ErrorNotification, TheReportEndsWithTheLogsLastLinesScrubbedOfSecrets) {
    QTemporaryDir state;
    ASSERT_TRUE(client_log::install(state.filePath("ulmira.log")));
    qCWarning(lcRemote).noquote() << "the server 127.0.0.1:9 refused; typed" << kTypedPassword;
    raiseInTimer([] { fixture::raiseDiskFault(QStringLiteral("Disk full")); });
    client_log::uninstall();

    const QString report = onlyReport();
    const QString tail = report.section(QStringLiteral("Last log lines:\n"), 1);
    EXPECT_TRUE(tail.contains(" warning ulmira.remote: the server 127.0.0.1:9 refused; typed ********\n"))
        << report.toStdString();
    EXPECT_TRUE(tail.contains(" critical ulmira.errors: unexpected error " + trackerOf(shown.back())))
        << report.toStdString();
    EXPECT_FALSE(report.contains(kTypedPassword));
}

TEST(SecretScrubbing, ReplacesOnlyWholeSecretsTooLongToBeOrdinaryText) {
    static QString typed;
    errors::registerSecretSource([] { return QStringList{typed}; });
    struct Case {
        const char* secret;
        const char* text;
        const char* scrubbed;
    };
    const Case cases[] = {
        {"e", "Cannot write the settings file", "Cannot write the settings file"},
        {"tting", "Cannot write the settings file", "Cannot write the settings file"},
        {"Pa55word!", "login with Pa55word! refused", "login with ******** refused"},
        {"hunter22", "https://u:hunter22@host/ and hunter22.", "https://u:********@host/ and ********."},
        {"hunter22", "hunter222 and xhunter22 stay", "hunter222 and xhunter22 stay"},
        {"G\u00e4rtner", "G\u00e4rtnerin and G\u00e4rtner", "G\u00e4rtnerin and ********"},
    };
    for (const Case& c : cases) {
        typed = QString::fromUtf8(c.secret);
        EXPECT_EQ(errors::scrubSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.scrubbed)) << c.secret;
    }
    typed.clear();
}

TEST_F(ErrorNotification, ExpectedErrorGetsAPlainNoticeAndNoReport) {
    raiseInTimer([] { throw std::runtime_error("   Invalid Date.  "); });

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Ulmira"));  // the application title; no window names a version yet
    EXPECT_TRUE(shown[0].messageVisible);
    EXPECT_EQ(shown[0].message, "   Invalid Date.  ");
    EXPECT_FALSE(shown[0].memoVisible);
    EXPECT_FALSE(shown[0].cancelVisible);
    EXPECT_TRUE(reportFiles().isEmpty());
    EXPECT_EQ(sink.connections(), 0);
}

TEST_F(ErrorNotification, NonStandardExceptionInATimerIsReportedByItsType) {
    raiseInTimer([] { throw 42; });

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].memoLines.value(1), "    Error Class:  int");
    EXPECT_TRUE(onlyReport().contains("Error class: int"));
    EXPECT_EQ(sink.mails().size(), 1u);
}

TEST_F(ErrorNotification, AReportTheRelayDidNotTakeIsKeptAndSentAtTheNextStart) {
    QString deadRelay;
    {
        SmtpSink gone;
        deadRelay = gone.url();
    }
    qputenv("ULMIRA_SMTP_URL", deadRelay.toUtf8());

    raiseInTimer([] { throw std::logic_error("Error notification generated."); });
    QCoreApplication::processEvents();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].memoLines.value(7).startsWith(
        "A comprehensive log of this error has been kept on this tablet and will be sent to the Fennorak support "
        "team as soon as the mail server can be reached."))
        << shown[0].memoLines.value(7).toStdString();
    const QString report = onlyReport();
    EXPECT_TRUE(report.contains("Error message: Error notification generated."));
    EXPECT_FALSE(terminated);
    const QDir unsent(QDir(reports.path()).filePath("unsent"));
    EXPECT_EQ(unsent.entryList(QDir::Files), reportFiles());

    // The next start, with the relay back.
    qputenv("ULMIRA_SMTP_URL", sink.url().toUtf8());
    errors::sendUnsentReports(reports.path());
    errors::waitForPendingReports();
    ASSERT_EQ(sink.mails().size(), 1u);
    EXPECT_EQ(mailBody(sink.mails()[0]), report);
    EXPECT_TRUE(mailHeader(sink.mails()[0], "Subject").contains(trackerOf(shown[0])));
    EXPECT_TRUE(unsent.entryList(QDir::Files).isEmpty());
    errors::sendUnsentReports(reports.path());
    errors::waitForPendingReports();
    EXPECT_EQ(sink.mails().size(), 1u) << "a report goes once";
}

TEST_F(ErrorNotification, APlainStateIsANoticeThenItsFollowUpAndNoReport) {
    struct Unreachable : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    int followUps = 0;
    errors::setPlainStates([&](const std::exception& error) -> std::optional<errors::PlainState> {
        if (!dynamic_cast<const Unreachable*>(&error)) return std::nullopt;
        return errors::PlainState{QStringLiteral("The server cannot be reached. Nothing was saved."),
                                  [&] { ++followUps; }};
    });
    raiseInTimer([] { throw Unreachable("connection refused"); });
    raiseInTimer([] { throw std::runtime_error("a fault all the same"); });
    errors::setPlainStates({});

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].messageVisible);
    EXPECT_EQ(shown[0].message, "The server cannot be reached. Nothing was saved.");
    EXPECT_FALSE(shown[0].memoVisible);
    EXPECT_EQ(followUps, 1);
    EXPECT_TRUE(shown[1].memoVisible);
    EXPECT_EQ(reportFiles().size(), 1);
    EXPECT_EQ(sink.mails().size(), 1u);
}

TEST_F(ErrorNotification, AfterLoginTheAccountNamesDialogAndReport) {
    errors::setAccountProvider([] { return QStringLiteral("ABC/JDOE"); });

    raiseInTimer([] { throw std::runtime_error("boom"); });

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "[ABC/JDOE] An unexpected error has been encountered");
    EXPECT_TRUE(onlyReport().contains("BugAccount: ABC/JDOE"));
    ASSERT_EQ(sink.mails().size(), 1u);
    EXPECT_TRUE(mailBody(sink.mails()[0]).contains("BugAccount: ABC/JDOE"));
}

TEST_F(ErrorNotification, CancelEndsTheProgramOnceTheReportIsMailed) {
    answerCancel = true;

    raiseInTimer([] { throw std::runtime_error("boom"); });

    EXPECT_TRUE(terminated);
    EXPECT_EQ(mailsAtTermination, 1u);
    EXPECT_EQ(reportFiles().size(), 1);
}

TEST_F(ErrorNotification, EveryErrorHasItsOwnTracker) {
    raiseInTimer([] { throw std::runtime_error("first"); });
    raiseInTimer([] { throw std::runtime_error("second"); });

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(trackerOf(shown[0]), trackerOf(shown[1]));
    EXPECT_EQ(reportFiles().size(), 2);
}

}  // namespace
