// The scout's morning on the demo plant, through the real screens: log in as
// SCOUT, open IPM from the menu with the location of today's punch, save an
// issue with a photo taken by the camera and a sticky-card set, and find both
// in the To-Do List and History; and what the demo's spray did.
#include "ipm_fixture.h"
#include "support/children.h"
#include "support/layout_checks.h"
#include "support/login_fixture.h"

#include "app/master.h"
#include "app/tag.h"
#include "demo/demo_data.h"
#include "menu/main_menu.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/picture_box.h"

#include <QAbstractItemModel>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each test gets its own demo plant: a fresh SQLite file in a temporary folder, a server that
// serves this file, and a second connection, demo, that reads the same file behind the server's
// back. What the screens show can thus be checked against the stored rows. The class builds on
// LoginTest and not on IpmTest, so it has its own control, clickTab and openIpm; pick can be
// borrowed because it is public and static there.
class ScoutOnTheDemoPlant : public LoginTest {
protected:
    ScoutOnTheDemoPlant() {
        const QString file = folder.filePath(QStringLiteral("demo.sqlite"));
        QString text, error;
        QTextStream out(&text);
        // Throws because a constructor cannot use the ASSERT macros, which return from the
        // function they are in. GoogleTest reports the exception as this test's failure, with the
        // text in error.
        if (!createDemoDatabase(file, 7, out, &error)) throw std::runtime_error(error.toStdString());
        server =
            std::make_unique<server_test::RunningServer>(server::ProviderRegistry{}, [file](server::Config& config) {
                // The demo file becomes the server's only database, under the name kDatabase. The
                // lambda holds its own copy of the path, so it does not depend on the local
                // variable.
                config.databases = {{QString::fromLatin1(server_test::kDatabase), QStringLiteral("QSQLITE"), file}};
            });
        // A connection with its own name leaves Qt's default connection alone. The destructor must
        // remove it by the same name.
        demo = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("scout-demo-check"));
        demo.setDatabaseName(file);
        demo.open();
        // The variable belongs to the whole process, so the destructor has to unset it or later
        // tests would inherit a folder that is gone.
        qputenv("ULMIRA_CAMERA_FOLDER", camera.path().toLocal8Bit());
    }
    ~ScoutOnTheDemoPlant() override {
        qunsetenv("ULMIRA_CAMERA_FOLDER");
        // The member must let go of the connection before removeDatabase; Qt warns that a
        // connection is still in use while a QSqlDatabase object refers to it.
        demo = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("scout-demo-check"));
    }
    // The first column of the first row. A statement that fails or finds nothing gives an invalid
    // QVariant, which toInt turns into 0, so a missing row shows up in the tests as the number 0.
    QVariant value(const QString& sql) {
        QSqlQuery query(demo);
        query.exec(sql);
        return query.next() ? query.value(0) : QVariant();
    }
    template <class Control>
    Control* control(const QString& name) const {
        return child<Control>(master->host(QStringLiteral("Master217")), name);
    }
    void clickTab(const QString& name) {
        auto* tabs = control<QTabWidget>(QStringLiteral("TabControlTemplates"));
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(control<QWidget>(name))).center());
    }
    // The texts stand in model order, so an index into this list is also the row to select in the
    // grid or to look up in another column.
    static QStringList column(const QTableView* grid, int column) {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }

    Tfrm217* openIpm() {
        startAndFill(settingsFor(server->port()), QStringLiteral("scout"), QStringLiteral("scout-demo"));
        if (!attemptLogin()) throw std::runtime_error(dialogs.titles().join(QStringLiteral(", ")).toStdString());
        for (QPushButton* button : screens->frmMain()->rootPanel()->findChildren<QPushButton*>()) {
            // The menu button is found by its tag and not by its caption, and must be visible.
            if (tagOf(button) == 217 && button->isVisible()) button->click();
        }
        // dynamic_cast passes a null pointer through, so a screen that was never made and one of
        // another class both end in the exception below.
        auto* screen = dynamic_cast<Tfrm217*>(screens->frmMain()->moduleScreen(217));
        if (!screen) throw std::runtime_error("the IPM screen did not open");
        return screen;
    }
    void showGreenhouse(int number) {
        auto* greenhouse = control<QComboBox>("IPMGreenhouse");
        // The house is found by the number stored as the item's data and then chosen by its text,
        // because pick works on texts.
        IpmTest::pick(greenhouse, greenhouse->itemText(greenhouse->findData(number)));
    }
    // House 3's Whitefly chart, then a tap on its one treatment's mark.
    void openTheWhiteflySpray() {
        // The checks here are fatal, but a fatal check only leaves this function. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on without the
        // effect view.
        showGreenhouse(3);
        clickTab("TabItem1");
        IpmTest::pick(control<QComboBox>("comboHistoryPest"), QStringLiteral("Whitefly"));
        auto* view = control<QChartView>("chartHistory");
        QScatterSeries* marks = treatmentMarks(view);
        ASSERT_NE(marks, nullptr);
        // Exactly one mark, so that at(0) below can only be the spray in question.
        ASSERT_EQ(marks->count(), 1);
        tapPoint(view, marks, marks->at(0));
        ASSERT_TRUE(control<QWidget>("viewTreatmentEffect")->isVisible());
    }

    QTemporaryDir folder;
    QTemporaryDir camera;
    QSqlDatabase demo;
};

TEST_F(ScoutOnTheDemoPlant, SavesAnIssueWithAPhotoAndStickyCardsAndFindsThemAgain) {
    Tfrm217* screen = openIpm();

    // The location of today's live punch (the voided later one does not count).
    const int greenhouse =
        value(QStringLiteral("SELECT greenhouse FROM work_data WHERE employee = 1045 AND timetype = 0 "
                             "ORDER BY starting DESC LIMIT 1"))
            .toInt();
    EXPECT_EQ(control<QComboBox>("IPMGreenhouse")->currentData().toInt(), greenhouse);
    EXPECT_EQ(session->UserID, 1045);
    auto* toDo = control<QTableView>("stgToDoList");
    // The demo plant may have open issues of its own, so the list is counted before the save and
    // compared with one more afterwards. Only one is added although three records are saved: the
    // two sticky cards do not join the list.
    const int openIssuesBefore = toDo->model()->rowCount();

    clickTab("Template01");
    control<QPushButton>("btnCamera")->click();
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(QColor(60, 140, 60));
    picture.save(camera.filePath(QStringLiteral("IMG_0001.jpg")), "JPEG");
    // Runs the timer's handler at once, now that the picture lies in the camera folder. The flag
    // of the picture box is then polled, for up to ten seconds, before the record is added.
    screen->TimerCameraGrabTimer();
    ASSERT_TRUE(QTest::qWaitFor([this] { return control<PictureBox>("T1Image")->photoFlag() == 1; }, 10000));
    control<QPlainTextEdit>("MemoTemplate01Comments")->setPlainText(QStringLiteral("Whitefly under the lower leaves"));
    tapWhenEnabled(control<QPushButton>("btnAddIPMRecord"));

    clickTab("Template02");
    // Two of the three card boxes get a type and a count; the third is left alone. One press of
    // the add button therefore stores two records, which the History check below counts.
    control<QComboBox>("comboT2Sticky1")->setCurrentIndex(0);
    control<QComboBox>("ComboT2Sticky2")->setCurrentIndex(1);
    control<QSpinBox>("spinT2Sticky1")->setValue(14);
    control<QSpinBox>("spinT2Sticky2")->setValue(3);
    tapWhenEnabled(control<QPushButton>("btnAddIPMRecord"));
    // The text of the first dialog is read only when the check fails, which is when there is one,
    // so front() never meets an empty list.
    ASSERT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);

    const int issue =
        value(QStringLiteral("SELECT ipmid FROM ipm_record WHERE comments = 'Whitefly under the lower leaves'"))
            .toInt();
    // The number starts with the employee: 1045 x 100000 = 104500000, and the issue must lie
    // between that and 104599999. The lower bound also catches a record that was not found, which
    // reads as 0.
    EXPECT_GT(issue, 104500000);
    EXPECT_LT(issue, 104599999);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ipm_photo_link WHERE ipm_id = %1").arg(issue)).toInt(), 1);

    clickTab("Template00");
    control<QPushButton>("btnResetIPMRecord")->click();
    EXPECT_EQ(toDo->model()->rowCount(), openIssuesBefore + 1);
    const QString issueRow = QString::number(issue) + QStringLiteral(" / ");
    // indexOf with a regular expression wants the whole text to match, hence the trailing ".*"
    // after the number. The separator in issueRow keeps a longer number with the same beginning
    // from matching.
    const int row = static_cast<int>(
        column(toDo, 0).indexOf(QRegularExpression(QRegularExpression::escape(issueRow) + QStringLiteral(".*"))));
    ASSERT_GE(row, 0);
    toDo->selectRow(row);
    EXPECT_EQ(control<QPlainTextEdit>("memToDoComments")->toPlainText(),
              QStringLiteral("Whitefly under the lower leaves"));
    EXPECT_EQ(control<PictureBox>("imgToDoPhoto")->photoFlag(), 1);

    clickTab("TabItem1");
    QStringList mine;
    auto* history = control<QTableView>("stgHistory");
    const QStringList records = column(history, 1);
    const QStringList kinds = column(history, 2);
    // The issue and its two cards were saved one after the other and must have consecutive
    // numbers: for an issue 104500001 the cards are 104500002 and 104500003. A gap is noted as
    // "missing", so a failure shows which of the three is absent.
    for (int n = issue; n <= issue + 2; ++n) {
        const auto found = records.indexOf(QRegularExpression(QStringLiteral("^%1 / .*").arg(n)));
        mine << (found < 0 ? QStringLiteral("missing") : kinds[found]);
    }
    EXPECT_EQ(mine, (QStringList{"Issue", "Sticky card", "Sticky card"}));
    EXPECT_FALSE(control<QChartView>("chartHistory")->chart()->series().isEmpty());
}

// The demo's Whitefly spray in house 3, from its mark on the History chart:
// the counts per card-day at its two paths fall to a fraction after it.
TEST_F(ScoutOnTheDemoPlant, TheWhiteflySprayShowsItsCountsBeforeAndAfter) {
    openIpm();
    ASSERT_NO_FATAL_FAILURE(openTheWhiteflySpray());
    EXPECT_TRUE(
        control<QLabel>("lblEffectTitle")->text().startsWith(QStringLiteral("Pyriproxyfen 100 EC on Whitefly")));
    EXPECT_EQ(control<QLabel>("lblEffectDetails")->text().section(QStringLiteral(", "), -1),
              QStringLiteral("2 places"));
    const double before = control<QLabel>("lblEffectBefore")->text().toDouble();
    const double after = control<QLabel>("lblEffectAfter")->text().toDouble();
    EXPECT_GT(after, 0);
    EXPECT_GT(before, 3 * after) << before << " before, " << after << " after";
    // Two paths by three card bays, read twice in each span of two weeks.
    EXPECT_TRUE(control<QLabel>("lblEffectBeforeCards")->text().startsWith(QStringLiteral("from 12 cards, ")));
    EXPECT_TRUE(control<QLabel>("lblEffectAfterCards")->text().startsWith(QStringLiteral("from 12 cards, ")));
    EXPECT_TRUE(control<QLabel>("lblEffectChange")->text().startsWith(QStringLiteral("Whitefly down ")));
}

// The pressure views on the demo plant, at both tablet sizes: house 2's
// Thrips chart, its hot spot on this week's heat map, and the Whitefly
// spray's Before / After in house 3, with nothing cut or run together. With
// ULMIRA_SCREENSHOT_DIR set, each is saved as a PNG (the user guide's).
TEST_F(ScoutOnTheDemoPlant, PressureViewsReadableAtBothSizes) {
    // This local folder hides the fixture's temporary one. Left empty, the layouts are still
    // checked and no picture is written.
    const QString folder = qEnvironmentVariable("ULMIRA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) QDir().mkpath(folder);
    Tfrm217* screen = openIpm();
    const auto look = [&](const QString& name) {
        // Gives the window 300 ms of event handling before it is measured and grabbed. The checks
        // are not fatal, so one bad view does not keep the others from being looked at.
        QTest::qWait(300);
        const QStringList faults = layoutFaults(master);
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(name) << ": " << qPrintable(faults.join(QStringLiteral("; ")));
        if (!folder.isEmpty()) EXPECT_TRUE(master->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    };
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        master->resize(size);
        // The resize reaches the module's panel through the event loop, so wait until it has the
        // new size before any layout is judged.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->rootPanel()->size() == size; }, 5000));
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        // Needed in each round, since openTheWhiteflySpray leaves house 3 chosen at the end of the
        // one before.
        showGreenhouse(2);
        clickTab("TabItem1");
        IpmTest::pick(control<QComboBox>("comboHistoryPest"), QStringLiteral("Thrips"));
        look(QStringLiteral("ipm_demo_chart") + suffix);
        clickTab("TabHeatMap");
        IpmTest::pick(control<QComboBox>("comboHeatPest"), QStringLiteral("Thrips"));
        look(QStringLiteral("ipm_demo_heat_map") + suffix);

        ASSERT_NO_FATAL_FAILURE(openTheWhiteflySpray());
        look(QStringLiteral("ipm_demo_before_after") + suffix);
        // Leaves the Before / After view, so that the second size starts from the chart again.
        tapWhenEnabled(control<QPushButton>("btnEffectBack"));
    }
}

}  // namespace
