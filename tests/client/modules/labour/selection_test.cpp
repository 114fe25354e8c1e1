// The header, the time box, the tabs and every write follow the chosen date
// and worker: a team that changed yesterday, a late-shift worker, typed
// digits, a held-down arrow key, and the Shift Exceptions tab.
#include "labour_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

namespace {

// The helpers read what the screen says about the chosen worker and what was stored for him, so
// that the tests can hold one against the other.
class Selection : public LabourTest {
protected:
    void SetUp() override { openLabour(); }
    QTableView* workers() const { return control<QTableView>("stgWorkers"); }
    QString line(const char* name) const { return control<QLabel>(name)->text(); }
    QTimeEdit* timeBox() const { return control<QTimeEdit>("TimeEdit1"); }
    // The value from the newest live punch of that day; work_id decides when two were modified at
    // the same moment. The column's name is pasted in because SQL cannot bind a name as a value.
    QVariant stored(const char* column, int employee, const QDate& day) {
        return scalar(QStringLiteral("SELECT %1 FROM work_data WHERE employee = ? AND start_date = ? AND timetype = 0 "
                                     "ORDER BY modified DESC, work_id DESC LIMIT 1")
                          .arg(QLatin1String(column)),
                      {employee, day});
    }
    // The highlighted row's worker; the current row must be the same one.
    QString chosenWorker() const {
        // The highlight and the current row are separate things in Qt: the first is what the user
        // sees, the second is where the arrow keys start from. They can drift apart, so both are
        // compared.
        const QModelIndexList rows = workers()->selectionModel()->selectedRows(0);
        EXPECT_EQ(rows.size(), 1);
        // EXPECT does not stop the function, and front() on an empty list would be invalid.
        if (rows.size() != 1) return {};
        EXPECT_EQ(rows.front().row(), workers()->selectionModel()->currentIndex().row());
        return rows.front().data().toString();
    }
};

// Worker 1004 moved from the Propagation Crew (team 1) to team 2 yesterday.
TEST_F(Selection, AnAddedPunchStoresTheTeamAndShiftOfTheChosenDate) {
    const QDate yesterday = QDate::currentDate().addDays(-1), before = QDate::currentDate().addDays(-2);
    // Both assignments begin yesterday: today falls under team 2 and shift 2, and the day before
    // yesterday still under team 1 and shift 1.
    exec(QStringLiteral("INSERT INTO team_assignment (employee, start_date, team) VALUES (1004, ?, 2)"), {yesterday});
    exec(QStringLiteral("INSERT INTO shift_assignment (employee, start_date, shift) VALUES (1004, ?, 2)"), {yesterday});
    selectWorker(1004);
    EXPECT_TRUE(line("WorkerTeam").startsWith(QStringLiteral("Harvest Team A - "))) << qPrintable(line("WorkerTeam"));
    setDate(before);
    // Changing the date must keep the worker, or the header checked below would be someone else's.
    ASSERT_EQ(chosenWorker(), QStringLiteral("1004"));
    EXPECT_TRUE(line("WorkerTeam").startsWith(QStringLiteral("Propagation Crew - "))) << qPrintable(line("WorkerTeam"));
    EXPECT_TRUE(line("WorkerShift").startsWith(QStringLiteral("Day Shift - "))) << qPrintable(line("WorkerShift"));
    clickButton("AddPunch");
    // Today's team would be 2, so a 1 shows that the chosen date decided.
    EXPECT_EQ(stored("team", 1004, before).toInt(), 1);
    EXPECT_EQ(stored("shift", 1004, before).toInt(), 1);
}

// Worker 1020 is on the late shift, 14:00 to 22:30, and has no punch today.
TEST_F(Selection, TheTimeBoxFollowsTheWorkerToHisShiftStart) {
    selectWorker(1001);  // his first punch is chosen: 06:00
    EXPECT_EQ(timeBox()->time(), QTime(6, 0));
    selectWorker(1020);
    EXPECT_EQ(line("lblStartShift"), QStringLiteral("14:00"));
    EXPECT_EQ(line("lblEndShift"), QStringLiteral("22:30"));
    // With no punch to take a time from, the box goes to the start of the shift and does not keep
    // the 06:00 of the worker before.
    EXPECT_EQ(timeBox()->time(), QTime(14, 0));
    clickButton("AddPunch");
    EXPECT_EQ(stored("starting", 1020, QDate::currentDate()).toDateTime().time(), QTime(14, 0));
}

TEST_F(Selection, TypedDigitsAreTheTimeThatIsStored) {
    selectWorker(1010);
    // A QTimeEdit holds its text in a child line edit, and a click on the text has to be sent to
    // that child.
    QLineEdit* text = timeBox()->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    // A finger lands on the minutes; the digits still begin at the hour.
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 12, text->height() / 2));
    // Lets whatever the click has queued run before the first digit arrives.
    QTest::qWait(20);
    // The keys go to whichever widget has the focus, as a real keyboard's would, so the click must
    // have left it in the time box.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("07:30"));
    EXPECT_EQ(timeBox()->time(), QTime(7, 30));
    clickButton("AddPunch");
    EXPECT_EQ(stored("starting", 1010, QDate::currentDate()).toDateTime().time(), QTime(7, 30));
}

// Held down, the arrow key repeats while each row still loads: whatever
// order the loads end in, everything ends on the row that is highlighted.
TEST_F(Selection, AHeldDownArrowKeyEndsWithEverythingOnTheHighlightedRow) {
    selectWorker(1001);
    // Posted and not sent: all twelve presses are queued before the first is handled, and the last
    // argument marks them as automatic repeats. Pressed one by one, each row could finish loading
    // before the next key.
    for (int press = 0; press < 12; ++press)
        QCoreApplication::postEvent(workers(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, {}, true));
    QTest::qWait(50);
    QCoreApplication::processEvents();
    const QString highlighted = chosenWorker();
    // If the keys had moved nothing, everything below would agree about the first worker and prove
    // nothing.
    ASSERT_NE(highlighted, QStringLiteral("1001"));
    EXPECT_TRUE(line("WorkerName").startsWith(highlighted + QLatin1Char('-'))) << qPrintable(line("WorkerName"));
    const int punches = scalar(QStringLiteral("SELECT COUNT(*) FROM work_data WHERE employee = ? AND start_date = ? "
                                              "AND timetype <= 0"),
                               {highlighted.toInt(), QDate::currentDate()})
                            .toInt();
    EXPECT_EQ(control<QTableView>("stgWork")->model()->rowCount(), punches);
    // One punch reads "1 record found", any other number "records". The two blanks in front
    // matter: without them "12 records found" would also pass for 2.
    EXPECT_TRUE(
        line("LabelWorkSearch")
            .endsWith(QStringLiteral("  %1 %2").arg(punches).arg(punches == 1 ? "record found" : "records found")))
        << qPrintable(line("LabelWorkSearch"));
    clickButton("AddPunch");
    // The same count again for the highlighted worker: a punch stored under a row passed on the
    // way would leave it unchanged.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM work_data WHERE employee = ? AND start_date = ? "
                                    "AND timetype <= 0"),
                     {highlighted.toInt(), QDate::currentDate()})
                  .toInt(),
              punches + 1);
}

TEST_F(Selection, HeaderAndPhotoButtonFollowTheWorkerOnEveryTab) {
    selectWorker(1001);
    clickButton("ReloadPhoto");
    EXPECT_TRUE(control<QPushButton>("ReloadPhoto")->text().contains(QStringLiteral("DEMO/1001")));
    // The next worker is chosen while another tab is in front, so the header cannot depend on the
    // punches tab being shown.
    clickTab(control<QWidget>("TabShiftExceptions"));
    selectWorker(1002);
    EXPECT_TRUE(line("WorkerName").startsWith(QStringLiteral("1002-"))) << qPrintable(line("WorkerName"));
    // The caption must drop the path of the worker before.
    EXPECT_EQ(control<QPushButton>("ReloadPhoto")->text(), QStringLiteral("Reload Photo"));
}

TEST_F(Selection, AfterAnAddTheStatusCountsTheRowsShown) {
    selectWorker(1001);
    clickButton("AddPunch");
    // Three punches were listed before, the voided one included; the grid and the status line must
    // both say 4.
    EXPECT_EQ(control<QTableView>("stgWork")->model()->rowCount(), 4);
    EXPECT_TRUE(line("LabelWorkSearch").endsWith(QStringLiteral("  4 records found")))
        << qPrintable(line("LabelWorkSearch"));
}

TEST_F(Selection, TheChosenStationIsOfferedAndStored) {
    selectWorker(1010);
    auto* stations = control<QComboBox>("ComboBoxTC");
    EXPECT_EQ(stations->count(), 8);
    const int workshop = stations->findText(QStringLiteral("Clock 7 - Workshop"));
    ASSERT_GE(workshop, 0);
    stations->setCurrentIndex(workshop);
    clickButton("AddPunch");
    // The clock called 7 is stored as 107: the number comes from the entry's data, not from its
    // caption.
    EXPECT_EQ(stored("station", 1010, QDate::currentDate()).toInt(), 107);
}

}  // namespace
