// The waiting line and its list on the real screens, logged in against the
// real server with the offline queue turned on: what a kept write shows
// under the menu and at the login, and what a tap on a refused one offers.
#include "offline/offline_service.h"

#include "app/master.h"
#include "demo/demo_data.h"
#include "login/settings/settings_file.h"
#include "login/settings/settings_store.h"
#include "menu/main_menu.h"
#include "remote/providers.h"
#include "screens.h"

#include "support/children.h"
#include "support/login_fixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

using offline::KeptWrite;

// Checks what a user sees of kept writes: the line under the menu, the list behind it and the
// label at the login. A write gets into the queue either through the menu's connection once the
// server is gone, or through keepNote(), which puts it into the queue file before logIn() so that
// the login sends it and the server refuses it. Each case starts from a deleted queue file and its
// own settings. Sending and layout go on in the event loop, so eventually() keeps that running
// while it polls, for at most ten seconds.
template <class Done>
bool eventually(Done done) {
    const QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    return true;
}

// A note for a worker none of SUPER's teams holds: the server refuses it.
std::string noteBody(int worker) {
    // Written out by hand because keepNote() goes past the client code that would build it. The
    // worker's number stands without quotes, as in "value":1004.
    return "{\"params\":[{\"name\":\"EMPLOYEE\",\"type\":\"integer\",\"value\":" + std::to_string(worker) +
           "},{\"name\":\"COMMENT\",\"type\":\"widestring\",\"value\":\"Late again\"},"
           "{\"name\":\"NOTEDATE\",\"type\":\"date\",\"value\":\"2026-12-20\"},"
           "{\"name\":\"MODIFIER\",\"type\":\"string\",\"value\":\"SUPER\"}]}";
}

class WaitingLine : public LoginTest {
protected:
    // Runs before the screens open the file; entries left by an earlier case would spoil counts
    // such as "1 waiting to send".
    WaitingLine() { QFile::remove(offline::Queue::defaultFile()); }

    // The default password is the one of the fixture's server; the demo database needs its own.
    // The offline setting is written before the screens start, as they read it then.
    void logIn(const QString& password = "green-thumb") {
        login_settings::SettingsValues values = settingsFor(server->port());
        writeSettings(values);
        login_settings::writeOffline(settingsPath(), true);
        startAndFill(values, "super", password);
        ASSERT_TRUE(attemptLogin());
        ASSERT_TRUE(screens->offline());
    }
    QPushButton* menuLine() const { return child<QPushButton>(master->menuHost(), "btnWaitingToSend"); }
    QFrame* list() const { return child<QFrame>(master->menuHost(), "Panel_WaitingList"); }
    QTableWidget* grid() const { return child<QTableWidget>(list(), "stgWaiting"); }
    // The row has to exist and have an item in each column, since the items are used unchecked.
    QStringList row(int r) const {
        QStringList cells;
        for (int c = 0; c < grid()->columnCount(); ++c) cells << grid()->item(r, c)->text();
        return cells;
    }
    void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    void tapRow(int r) {
        // The rectangle is in the viewport's coordinates, so the click goes to the viewport and
        // not to the table around it.
        const QRect cell = grid()->visualRect(grid()->model()->index(r, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

// The user and the database match those of logIn(), which is why the courier takes the entry up
// there. The queue is closed again on return, before the screens open the same file.
void keepNote(int worker, const QDateTime& pressed) {
    offline::Queue queue(offline::Queue::defaultFile());
    KeptWrite write;
    write.path = "/datasnap/provider/D0024_AddWorkerNote/execute";
    write.body = noteBody(worker);
    write.key = remote::WriteKey::make().text();
    write.database = "DEMO";
    write.username = "SUPER";
    write.pressed = pressed;
    write.what = QStringLiteral("Note for worker %1 of 2026-12-20").arg(worker);
    queue.keep(write);
}

TEST_F(WaitingLine, AWriteKeptWhileTheServerIsAwayShowsUnderTheMenuAndAtTheLogin) {
    logIn();
    EXPECT_FALSE(menuLine()->isVisible());
    server.reset();  // the Wi-Fi is gone
    RowSet note(screens->frmMain()->SQLConnection1);
    // Returns as after a save although the server is gone, because the connection's offline side
    // keeps the write.
    ExecuteProvider(note, "D0024_AddWorkerNote",
                    {ProviderParam::Integer("EMPLOYEE", 1004), ProviderParam::WideString("COMMENT", "Late again"),
                     ProviderParam::Date("NOTEDATE", QDate(2026, 12, 20)), ProviderParam::String("MODIFIER", "SUPER")},
                    remote::WriteKey::make());
    // Checked without waiting: the line is already there when the call returns.
    ASSERT_TRUE(menuLine()->isVisible());
    EXPECT_EQ(menuLine()->text(),
              "Saved on this tablet; it will be sent when the server can be reached.   1 waiting to send");
    EXPECT_EQ(menuLine()->accessibleName(), menuLine()->text());
    // The height settles only when the layout has run, so this one is polled.
    EXPECT_TRUE(eventually([&] { return menuLine()->height() >= 44; })) << menuLine()->height() << " px high";

    tap(menuLine());
    ASSERT_TRUE(list()->isVisible());
    ASSERT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(row(0).at(0), "Note for worker 1004 of 2026-12-20");
    EXPECT_EQ(row(0).at(2), "SUPER (DEMO)");
    EXPECT_EQ(row(0).at(3), "Waiting to send");
    tapRow(0);
    EXPECT_FALSE(child<QPushButton>(list(), "btnDiscard")->isEnabled()) << "only a refused entry is discarded";
    tap(child<QPushButton>(list(), "btnClose"));
    EXPECT_FALSE(list()->isVisible());

    // The entry outlives the session, and the login screen names the user who has to come back for
    // it to go.
    screens->frmMain()->btnLogoutClick();
    const auto* atLogin = child<QLabel>(master->loginHost(), "lblWaitingToSend");
    EXPECT_TRUE(atLogin->isVisible());
    EXPECT_EQ(atLogin->text(), "1 waiting to send on this tablet: they go when SUPER logs in again.");
}

TEST_F(WaitingLine, ARefusedWriteIsListedWithTheReasonAndDiscardedOnlyAfterTheQuestion) {
    // Kept before the login and with a fixed time, so that the list's second column can be
    // compared word for word.
    keepNote(1004, QDateTime(QDate(2026, 12, 20), QTime(7, 42)));
    logIn();  // the courier sends it at the login, and the server refuses it
    // The login returns before the courier has its answer. Once refused, the write counts as not
    // sent and no longer as waiting.
    ASSERT_TRUE(eventually([&] { return menuLine()->text() == "1 not sent"; })) << menuLine()->text().toStdString();
    tap(menuLine());
    ASSERT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(row(0).at(1), "2026-12-20 07:42");
    EXPECT_TRUE(row(0).at(3).startsWith("Not sent: The parameter EMPLOYEE")) << row(0).at(3).toStdString();
    tapRow(0);
    auto* discard = child<QPushButton>(list(), "btnDiscard");
    ASSERT_TRUE(discard->isEnabled());
    EXPECT_TRUE(child<QPushButton>(list(), "btnRetry")->isEnabled());

    // Serves the next question only; the second tap on Discard below gets the usual Ok.
    dialogs.answer(ModalResult::Cancel);
    tap(discard);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().back().title, "Discard");
    EXPECT_TRUE(dialogs.shown().back().text.contains("Note for worker 1004")) << dialogs.shown().back().text.toStdString();
    // Cancel leaves the entry in the queue.
    EXPECT_EQ(screens->offline()->entries().size(), 1u);

    // Chosen anew, so the second try does not depend on the selection outliving the first
    // question.
    tapRow(0);
    tap(discard);  // Ok this time
    EXPECT_TRUE(screens->offline()->entries().empty());
    EXPECT_EQ(grid()->rowCount(), 0);
    // The line goes away with the last entry.
    EXPECT_FALSE(menuLine()->isVisible());
}

// A hand-edited value the settings tool would refuse: said at the start, and
// the tablet keeps nothing.
TEST_F(WaitingLine, AnOfflineValueNeitherOnNorOffIsSaidAtTheStartAndKeepsNothing) {
    const login_settings::SettingsValues values = settingsFor(server->port());
    writeSettings(values);
    // Changed in the file itself and without logIn(), which would write a valid value over it.
    login_settings::IniDocument file = login_settings::readSettingsFile(settingsPath());
    file.setValue("Defaults", "Offline", "yes");
    login_settings::writeSettingsFile(settingsPath(), file);
    startAndFill(values, "super", "green-thumb");
    // The message is there before anyone logs in.
    ASSERT_EQ(dialogs.shown().size(), 1u) << qPrintable(dialogs.titles().join(", "));
    EXPECT_EQ(dialogs.shown()[0].title, "Offline Queue");
    EXPECT_TRUE(dialogs.shown()[0].text.contains("neither on nor off: \"yes\"")) << qPrintable(dialogs.shown()[0].text);
    EXPECT_FALSE(screens->offline());
    // The login works without the queue, and does not bring the message up a second time.
    ASSERT_TRUE(attemptLogin());
    EXPECT_EQ(dialogs.shown().size(), 1u) << "said once";
}

// For a person to look at, and the user guide's pictures: set ULMIRA_SCREENSHOT_DIR.
TEST_F(WaitingLine, Screenshots) {
    const QString folder = qEnvironmentVariable("ULMIRA_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "ULMIRA_SCREENSHOT_DIR not set";
    // The other screenshot suites run beside this one; none may count on another making the folder.
    QDir().mkpath(folder);
    QTemporaryDir plant;
    const QString file = plant.filePath("demo.sqlite");
    QString text, error;
    QTextStream out(&text);
    ASSERT_TRUE(createDemoDatabase(file, 1, out, &error)) << error.toStdString();
    // Takes the place of the fixture's server. logIn() has to come after it, as it writes this
    // server's port into the settings.
    server = std::make_unique<server_test::RunningServer>(server::ProviderRegistry{}, [file](server::Config& config) {
        config.databases = {{QString::fromLatin1(server_test::kDatabase), QStringLiteral("QSQLITE"), file}};
    });
    keepNote(1045, QDateTime::currentDateTime().addSecs(-3 * 3600));  // a worker of another supervisor's team
    logIn("super-demo");
    // The refusal has to be in before the server goes, or the picture would show this note as
    // waiting too.
    ASSERT_TRUE(eventually([&] { return menuLine()->text() == "1 not sent"; }));
    server.reset();
    RowSet rows(screens->frmMain()->SQLConnection1);
    const QDate today = QDate::currentDate();
    // Three writes of different kinds, kept because the server is gone, so the list shows a
    // description of each.
    ExecuteProvider(rows, "D0015_AddPunch",
                    {ProviderParam::Integer("EMPLOYEE1", 1004), ProviderParam::DateTime("STARTING", QDateTime(today, QTime(8, 0))),
                     ProviderParam::Date("STARTDATE", today), ProviderParam::Integer("ACTIVITY", 120)},
                    remote::WriteKey::make());
    ExecuteProvider(rows, "D0011_LabourToggle",
                    {ProviderParam::Integer("TIMETYPE1", -11), ProviderParam::Integer("EMPLOYEE1", 1010),
                     ProviderParam::DateTime("STARTING1", QDateTime(today, QTime(6, 55)))},
                    remote::WriteKey::make());
    ExecuteProvider(rows, "D0024_AddWorkerNote",
                    {ProviderParam::Integer("EMPLOYEE", 1020), ProviderParam::Date("NOTEDATE", today)},
                    remote::WriteKey::make());
    // The short wait lets the layout follow the new size before the picture is taken. A file is
    // called, for example, offline_menu_1024x768.png.
    const auto grab = [&](const QString& name, QSize size) {
        master->resize(size);
        QTest::qWait(50);
        EXPECT_TRUE(master->grab().save(QStringLiteral("%1/%2_%3x%4.png").arg(folder, name).arg(size.width()).arg(size.height())));
    };
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) grab("offline_menu", size);
    tap(menuLine());
    // One refused note and three kept writes make four rows, so this chooses the last.
    tapRow(3);
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) grab("offline_list", size);
    tap(child<QPushButton>(list(), "btnClose"));
    screens->frmMain()->btnLogoutClick();
    grab("offline_login", QSize(1024, 768));
}

}  // namespace
