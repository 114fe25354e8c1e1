// A tablet killed while its queue holds what a scout and a supervisor kept.
// The tablet is the real screens in a child process (this program run again
// for one step, on a queue file the steps share), driven as its users drive
// it; the real server on a demo database runs in this process and the child
// reaches it through its own fault proxy. Each child is killed with SIGKILL
// at its step's worst moment; the last one sends everything, once.
#include "offline/number_blocks.h"
#include "offline/offline_service.h"
#include "offline/reserved_series.h"

#include "app/master.h"
#include "app/session.h"
#include "app/tag.h"
#include "demo/demo_data.h"
#include "login/login_screen.h"
#include "login/settings/settings_store.h"
#include "menu/main_menu.h"
#include "modules/ipm/picture_box.h"
#include "screens.h"

#include "fault_proxy.h"
#include "support/children.h"
#include "support/login_fixture.h"
#include "support/menu_grid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <cstdio>
#include <map>

namespace {

// Plays both ends of the kill from one program. KilledTablet holds the demo database and the
// server, and starts this same executable once for each step; Tablet.Step is the child's side and
// drives the screens. The step, the server's port and the tablet's folder go down in environment
// variables; press times and milestones come back as lines on the child's standard output, which
// tell run() when to kill. The steps must run as keep, stall, send, because each takes up the
// queue the one before left behind. The results are then read straight from the database file.
constexpr int kScout = 1045;   // SCOUT's number range: 104500000 to 104599999
constexpr int kWorker = 1004;  // of SUPER's team
// run() sets these three for the child. An ordinary run of the suite has no step set, and
// Tablet.Step then skips itself.
constexpr char kStep[] = "ULMIRA_TABLET_STEP";
constexpr char kServerPort[] = "ULMIRA_TABLET_SERVER";
constexpr char kTabletHome[] = "ULMIRA_TABLET_HOME";

// Polls with the event loop running, so timers, network answers and the screens' own events go on
// between two checks. The condition is tried before the deadline, so one that already holds
// returns at once.
template <class Done>
bool eventually(Done done, int milliseconds = 15000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    return true;
}

// What the child tells the test, one line each: "PRESSED record 2 <ms>", "KEPT".
void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    // Standard output is a pipe here and would be buffered; without the flush the parent would
    // wait for a line that SIGKILL then throws away.
    std::fflush(stdout);
}

// The tablet: the program's screens on the shared queue file, against the
// server of the test through a proxy of its own.
class Tablet : public LoginTest {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty(kStep)) GTEST_SKIP() << "a step of KilledTablet, run by it";
        // The child talks to the parent's server, so the one the fixture holds is dropped.
        server.reset();
        // The parent passes the same folder to each step, so what one child wrote below it is
        // there for the next.
        qputenv("XDG_DATA_HOME", qgetenv(kTabletHome) + "/data");
        qputenv("ULMIRA_CAMERA_FOLDER", cameraFolder().toLocal8Bit());
        // The command "true" ends at once and does nothing; the test itself puts the pictures into
        // the folder.
        qputenv("ULMIRA_CAMERA_PROGRAM", "true");
        QDir().mkpath(cameraFolder());
        proxy = std::make_unique<FaultProxy>(qEnvironmentVariableIntValue(kServerPort));
    }
    static QString cameraFolder() { return qEnvironmentVariable(kTabletHome) + QStringLiteral("/camera"); }

    // The first login of a process writes the settings, with the proxy's port and the offline
    // queue on, and starts the screens. A later one, after logOut(), only fills in the login form
    // again, so the second user works on the same running screens.
    void logIn(const QString& user, const QString& password) {
        login_settings::SettingsValues values = settingsFor(proxy->port());
        if (!screens) {
            writeSettings(values);
            login_settings::writeOffline(settingsPath(), true);
            startAndFill(values, user, password);
        } else {
            inScreen<QLineEdit>(screens->frmLogin(), "edtUsername")->setText(user);
            inScreen<QLineEdit>(screens->frmLogin(), "edtPassword")->setText(password);
        }
        ASSERT_TRUE(attemptLogin()) << qPrintable(dialogs.titles().join(QStringLiteral(", ")));
        ASSERT_TRUE(screens->offline());
    }
    void logOut() { tap(child<QPushButton>(screens->frmMain()->rootPanel(), "btnLogout")); }
    void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    void openModule(int tag, const QString& host) {
        QPushButton* module = nullptr;
        // Hidden buttons are passed over; without a visible one for this tag the pointer stays
        // null and the assertion below reports the tag.
        for (QPushButton* button : menuButtons(screens->frmMain()))
            if (tagOf(button) == tag && button->isVisible()) module = button;
        ASSERT_NE(module, nullptr) << tag;
        tap(module);
        ASSERT_TRUE(eventually([&] { return master->host(host)->isVisible(); })) << qPrintable(host);
    }
    template <class Control>
    Control* control(const QString& host, const QString& name) const {
        return child<Control>(master->host(host), name);
    }
    // Looks into the queue file beside the running screens. Each of the scout's three saves needs
    // new numbers while the server is out of reach, so a series with fewer than 3 left is not
    // ready yet.
    bool blocksReserved() {
        offline::NumberBlocks blocks(offline::Queue::defaultFile());
        const offline::NumberRange range = *offline::numberRangeOf(kScout);
        for (const offline::ReservedSeries& series : offline::kReservedSeries)
            if (blocks.left({"DEMO", "SCOUT", series.name}, range.first, range.last) < 3) return false;
        return true;
    }
    // Counts for the user who is logged in, not for the whole queue: with the scout's three still
    // kept, the supervisor's first punch makes this 1.
    int waiting() { return screens->offline()->counts().waiting; }

    // Three IPM issues with photos, saved away from the server, as the scout does.
    void scoutKeepsThreeRecords() {
        logIn("scout", "scout-demo");
        openModule(217, "Master217");  // in the office: the screen reads its lists
        // The blocks have to be there before the proxy starts refusing; away from the server no
        // new ones can be reserved.
        ASSERT_TRUE(eventually([&] { return blocksReserved(); }));
        proxy->setRefusing(true);  // out in the houses
        auto* tabs = control<QTabWidget>("Master217", "TabControlTemplates");
        const QRect tab = tabs->tabBar()->tabRect(tabs->indexOf(control<QWidget>("Master217", "Template01")));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tab.center());
        for (int record = 1; record <= 3; ++record) {
            // The camera's picture lands in its folder while the screen watches it.
            tap(control<QPushButton>("Master217", "btnCamera"));
            // Leaves the new picture as the only file in the folder, so the screen cannot take up
            // the one of the record before.
            for (const QString& earlier : QDir(cameraFolder()).entryList(QDir::Files)) QFile::remove(cameraFolder() + '/' + earlier);
            QImage photo(1600, 1200, QImage::Format_RGB32);
            // Red is 40, 80 and 120 for the three records, so the photos differ in content.
            photo.fill(QColor(40 * record, 140, 60));
            ASSERT_TRUE(photo.save(QStringLiteral("%1/IMG_%2.jpg").arg(cameraFolder()).arg(record), "JPEG"));
            // The screen has to have taken the picture before the save, or the record would go
            // without its photo.
            ASSERT_TRUE(eventually([&] { return control<PictureBox>("Master217", "T1Image")->photoFlag() == 1; }));
            control<QPlainTextEdit>("Master217", "MemoTemplate01Comments")
                ->setPlainText(QStringLiteral("Kept record %1").arg(record));
            auto* add = control<QPushButton>("Master217", "btnAddIPMRecord");
            // A disabled button ignores the click, and the wait for the count below would run out.
            ASSERT_TRUE(eventually([&] { return add->isEnabled(); }));
            // Said before the tap, so the time is that of the press. For the second record the
            // line reads "PRESSED record2" and the milliseconds, three words that the parent
            // splits at the spaces.
            say(QStringLiteral("PRESSED record%1 %2").arg(record).arg(QDateTime::currentMSecsSinceEpoch()));
            tap(add);
            // A save adds one to the count, its photo included.
            ASSERT_TRUE(eventually([&] { return waiting() == record; })) << record;
            EXPECT_TRUE(control<QPlainTextEdit>("Master217", "MemoTemplate01Comments")->toPlainText().isEmpty())
                << "the form is emptied as after a save";
        }
        // The message is only built when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);
        tap(control<QPushButton>("Master217", "btnMainMenu"));
        logOut();
    }

    // A punch at the slider's time, added away from the server, as the supervisor does.
    void supervisorKeepsAPunch() {
        // The scout has logged out by now, so his three records stay in the queue although the
        // server can be reached again.
        proxy->setRefusing(false);  // back in the office to log in
        logIn("super", "super-demo");
        openModule(190, "Master190");
        auto* workers = control<QTableView>("Master190", "stgWorkers");
        // Stays -1 when the worker is not in the list, which the assertion after the loop catches.
        int row = -1;
        for (int r = 0; r < workers->model()->rowCount(); ++r)
            if (workers->model()->index(r, 0).data().toString() == QString::number(kWorker)) row = r;
        ASSERT_GE(row, 0);
        const QModelIndex index = workers->model()->index(row, 1);
        // A row scrolled out of sight has its rectangle outside the viewport, and the click would
        // miss it.
        workers->scrollTo(index);
        QTest::mouseClick(workers->viewport(), Qt::LeftButton, {}, workers->visualRect(index).center());
        QTest::qWait(1);  // the list chooses the worker once the tap is handled, and loads him while in reach
        proxy->setRefusing(true);
        control<QSlider>("Master190", "TrackBar1")->setValue(20);
        // Read back from the field after the slider moved, so the test need not know which time
        // position 20 stands for.
        const QTime starting = control<QTimeEdit>("Master190", "TimeEdit1")->time();
        auto* add = control<QPushButton>("Master190", "AddPunch");
        ASSERT_TRUE(add->isEnabled());
        // Four words, the last one the start of the punch as HH:mm; the parent looks the stored
        // row up by it.
        say(QStringLiteral("PRESSED punch %1 %2").arg(QDateTime::currentMSecsSinceEpoch()).arg(starting.toString("HH:mm")));
        tap(add);
        ASSERT_TRUE(eventually([&] { return waiting() == 1; }));
        EXPECT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);
    }

    std::unique_ptr<FaultProxy> proxy;
};

// The steps "keep" and "stall" run on into the long wait at the end and are killed there. Only
// "send" returns, and its exit code tells the parent whether its checks held.
TEST_F(Tablet, Step) {
    const QByteArray step = qgetenv(kStep);
    if (step == "keep") {
        scoutKeepsThreeRecords();
        supervisorKeepsAPunch();
        say("KEPT");
    } else if (step == "stall") {
        // The scout's record reaches the server and its answer never comes back.
        proxy->failNext(FaultProxy::Fault::Stall, "DSP_0013_IPM_ADD", 1);
        logIn("scout", "scout-demo");
        ASSERT_TRUE(eventually([&] {
            for (const std::string& request : proxy->requests())
                if (request.find("DSP_0013_IPM_ADD") != std::string::npos) return true;
            return false;
        }));
        say("STALLED");
    } else if (step == "send") {
        logIn("super", "super-demo");
        ASSERT_TRUE(eventually([&] { return waiting() == 0; })) << "the supervisor's punch goes";
        // The supervisor's login sends his own entry only; the scout's three stay until he logs in
        // himself.
        const auto others = screens->offline()->waitingByUser();
        EXPECT_EQ(others, (std::vector<std::pair<QString, int>>{{"SCOUT", 3}})) << "the scout's wait for him";
        logOut();
        logIn("scout", "scout-demo");
        // This count covers all users. A refused write no longer counts as waiting, so the check
        // for notSent below is needed as well.
        ASSERT_TRUE(eventually([&] { return screens->offline()->queue().waitingCount() == 0; }));
        EXPECT_EQ(screens->offline()->counts().notSent, 0);
        say("SENT");
        return;
    }
    QTest::qWait(60000);  // until it is killed
    FAIL() << "not killed";
}

class KilledTablet : public ::testing::Test {
protected:
    KilledTablet() {
        // run() copies this process's environment into the child's, so the child logs in to the
        // server with these too.
        qputenv("ULMIRA_TRANSPORT_USER", server_test::kTransportUser);
        qputenv("ULMIRA_TRANSPORT_PASSWORD", server_test::kTransportPassword);
        const QString file = plant.filePath("demo.sqlite");
        QString text, error;
        QTextStream out(&text);
        // A fatal assertion cannot be used in a constructor; the exception fails the test instead.
        if (!createDemoDatabase(file, 1, out, &error)) throw std::runtime_error(error.toStdString());
        server = std::make_unique<server_test::RunningServer>(server::ProviderRegistry{}, [file](server::Config& config) {
            config.databases = {{QString::fromLatin1(server_test::kDatabase), QStringLiteral("QSQLITE"), file}};
        });
        // A connection of the test's own to the file the server uses, under its own name, so the
        // checks do not pass through the server.
        demo = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("killed-tablet-check"));
        demo.setDatabaseName(file);
        demo.open();
    }
    ~KilledTablet() override {
        // The handle has to be let go first; Qt warns when a connection is removed while a
        // QSqlDatabase still refers to it.
        demo = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("killed-tablet-check"));
    }

    // Runs one step until it says `until`, then kills it (SIGKILL), or until it ends.
    QStringList run(const char* step, const QString& until, bool kill) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kStep, step);
        environment.insert(kServerPort, QString::number(server->port()));
        environment.insert(kTabletHome, tablet.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Without the filter the child would run the whole suite, this test included.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Tablet.Step"});
        QStringList lines;
        const QDeadlineTimer deadline(90000);
        while (!deadline.hasExpired() && child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(100);
            while (child.canReadLine()) lines << QString::fromUtf8(child.readLine()).trimmed();
            if (lines.contains(until)) break;
        }
        EXPECT_TRUE(lines.contains(until)) << step << ": " << qPrintable(lines.join('\n'));
        if (kill) child.kill();  // SIGKILL: nothing of the child's runs any more
        child.waitForFinished(30000);
        // A killed child has no exit code of its own to check; for the others 0 means that the
        // checks inside the step held.
        if (!kill) {
            EXPECT_EQ(child.exitCode(), 0) << qPrintable(lines.join('\n'));
        }
        return lines;
    }

    QVariantList row(const QString& sql, const QVariantList& values = {}) { return server_test::firstRow(demo, sql, values); }

    // Members are destroyed from the last to the first, so the server is gone before the folder
    // with its database is removed.
    QTemporaryDir plant, tablet;
    std::unique_ptr<server_test::RunningServer> server;
    QSqlDatabase demo;
};

TEST_F(KilledTablet, LosesNothingItKeptAndSendsNothingTwice) {
    const QStringList kept = run("keep", "KEPT", true);
    std::map<QString, QDateTime> pressed;
    QString punchTime;
    for (const QString& line : kept) {
        const QStringList words = line.split(' ');
        // Fits record and punch lines alike, as the milliseconds are the third word in both; the
        // punch's fourth word is picked up below.
        if (words.size() >= 3 && words[0] == "PRESSED")
            pressed[words[1]] = QDateTime::fromMSecsSinceEpoch(words[2].toLongLong());
        if (words.size() == 4 && words[1] == "punch") {
            pressed["punch"] = QDateTime::fromMSecsSinceEpoch(words[2].toLongLong());
            punchTime = words[3];
        }
    }
    // Three records and one punch. A missing name would otherwise give an invalid time in the
    // comparisons below.
    ASSERT_EQ(pressed.size(), 4u) << qPrintable(kept.join('\n'));
    EXPECT_EQ(row("SELECT COUNT(*) FROM ipm_record WHERE comments LIKE 'Kept record %'")[0].toInt(), 0)
        << "nothing reached the server while it was away";

    // The server has seen a record whose answer the tablet never got. The next step has to send
    // that one again, and the counts of 1 below show that it was not stored twice.
    run("stall", "STALLED", true);
    run("send", "SENT", false);

    const QDate today = QDate::currentDate();
    for (int record = 1; record <= 3; ++record) {
        const QString comment = QStringLiteral("Kept record %1").arg(record);
        EXPECT_EQ(row("SELECT COUNT(*) FROM ipm_record WHERE comments = ?", {comment})[0].toInt(), 1) << record;
        const QVariantList stored = row("SELECT ipmid, ipmstamp FROM ipm_record WHERE comments = ?", {comment});
        ASSERT_EQ(stored.size(), 2);
        const int number = stored[0].toInt();
        // For 1045 this is 104500000 to 104599999, the scout's own range, although the numbers
        // were drawn away from the server.
        EXPECT_GE(number, kScout * 100000);
        EXPECT_LE(number, kScout * 100000 + 99999);
        // Measured against the press the first child printed, not against the arrival two
        // processes later.
        EXPECT_LE(std::abs(stored[1].toDateTime().msecsTo(pressed[QStringLiteral("record%1").arg(record)])), 3000)
            << "record " << record << " stamped " << qPrintable(stored[1].toDateTime().toString(Qt::ISODateWithMs));
        EXPECT_EQ(row("SELECT COUNT(*) FROM ipm_photo_link WHERE ipm_id = ?", {number})[0].toInt(), 1) << record;
    }
    EXPECT_EQ(row("SELECT COUNT(DISTINCT ipmid) FROM ipm_record WHERE comments LIKE 'Kept record %'")[0].toInt(), 3);
    // An aggregate gives a row even when nothing matches, so a lost punch shows as a count of 0
    // and not as a missing row.
    const QVariantList punch =
        row("SELECT COUNT(*), MIN(starting), MIN(modified) FROM work_data WHERE employee = ? AND start_date = ? "
            "AND modifier = 'SUPER' AND timetype = 0 AND starting = ?",
            {kWorker, today, QDateTime(today, QTime::fromString(punchTime, "HH:mm"))});
    ASSERT_EQ(punch.size(), 3);
    EXPECT_EQ(punch[0].toInt(), 1) << "the punch at " << qPrintable(punchTime) << ", once";
    EXPECT_LE(std::abs(punch[2].toDateTime().msecsTo(pressed["punch"])), 3000);
}

}  // namespace
