// The punches tab: the list with voided punches tinted, toggling, adding a
// punch with the slider and the pick lists, and "View All Activities".
#include "labour_fixture.h"

#include "modules/labour/row_tints.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

namespace {

// The helpers read both sides, the grid on the screen and the rows in the database, so a test can
// tell a write that was stored from one that was only shown.
class Punches : public LabourTest {
protected:
    void SetUp() override { openLabour(); }
    QTableView* punches() const { return control<QTableView>("stgWork"); }
    QString status() const { return control<QLabel>("LabelWorkSearch")->text(); }
    // The date as the status line begins with it. Month and weekday names come from the default
    // locale, so the expected text follows the machine the test runs on.
    QString today() const { return QLocale().toString(QDate::currentDate(), QStringLiteral("yyyy-MMM-dd-ddd")); }
    // `where` is pasted into the statement as it stands and must not hold a placeholder of its
    // own. The default counts live punches (0) and voided ones (-11) together.
    int storedPunches(int employee, const QString& where = QStringLiteral("timetype <= 0")) {
        return scalar(
                   QStringLiteral("SELECT COUNT(*) FROM work_data WHERE employee = ? AND start_date = ? AND ") + where,
                   {employee, QDate::currentDate()})
            .toInt();
    }
    // visualRect answers in the viewport's coordinates, so the click has to go to the viewport and
    // not to the table around it.
    void clickRow(int row) {
        const QModelIndex index = punches()->model()->index(row, 2);
        QTest::mouseClick(punches()->viewport(), Qt::LeftButton, {}, punches()->visualRect(index).center());
    }
    // A row without a tint gives an invalid colour, which does not equal the voided one.
    bool voided(int row) const {
        return punches()->model()->index(row, 2).data(Qt::BackgroundRole).value<QColor>() == row_tints::kVoided;
    }
    // The text must match exactly, case included. Setting the index emits currentIndexChanged, but
    // not the `activated` signal of a user's own pick.
    void chooseItem(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << qPrintable(text);
        box->setCurrentIndex(index);
    }
};

TEST_F(Punches, AWorkersPunchesWithTheVoidedOneYellow) {
    selectWorker(1001);  // two live punches and one voided today
    ASSERT_EQ(punches()->model()->rowCount(), 3);
    EXPECT_EQ(status(), today() + QStringLiteral("  3 records found"));
    EXPECT_TRUE(punches()->horizontalHeader()->isVisible());
    EXPECT_TRUE(control<QPushButton>("btnToggle")->isEnabled());
    int yellow = 0;
    // A row may be without a tint, but one that has a tint must have the voided colour. With the
    // count of one and the check on row 1 below, this leaves the other two rows plain.
    for (int row = 0; row < 3; ++row) {
        const QVariant tint = punches()->model()->index(row, 2).data(Qt::BackgroundRole);
        if (tint.isValid()) {
            EXPECT_EQ(tint.value<QColor>(), row_tints::kVoided) << row;
            ++yellow;
        }
    }
    EXPECT_EQ(yellow, 1);
    EXPECT_TRUE(voided(1));  // 06:02, the double tap the supervisor voided
    // The voided punch keeps its place in the order of time.
    EXPECT_EQ(columnTexts(punches(), 0),
              (QStringList{QStringLiteral("06:00"), QStringLiteral("06:02"), QStringLiteral("10:00")}));
}

TEST_F(Punches, WorkerWithoutPunchesGetsAnEmptyGridAndNoToggle) {
    selectWorker(1010);
    EXPECT_EQ(punches()->model()->rowCount(), 0);
    // With no rows the header is hidden as well, while the status line still gives the date and a
    // count of 0.
    EXPECT_FALSE(punches()->horizontalHeader()->isVisible());
    EXPECT_FALSE(control<QPushButton>("btnToggle")->isEnabled());
    EXPECT_EQ(status(), today() + QStringLiteral("  0 records found"));
}

TEST_F(Punches, ToggleVoidsALivePunchAndRestoresIt) {
    selectWorker(1001);
    const int row = rowOf(punches(), 0, QStringLiteral("10:00"));
    ASSERT_GE(row, 0);
    ASSERT_FALSE(voided(row));
    clickRow(row);
    clickButton("btnToggle");
    // One punch of this worker is voided from the start, so voiding the 10:00 one makes two.
    EXPECT_EQ(storedPunches(1001, QStringLiteral("timetype = -11")), 2);
    EXPECT_TRUE(voided(rowOf(punches(), 0, QStringLiteral("10:00"))));

    waitPastSameTap();
    // The old row number still holds, because toggling changes the tint and not the order.
    clickRow(row);
    // A double click on the row does the same as the button: the count of voided punches goes back
    // to one.
    QTest::mouseDClick(punches()->viewport(), Qt::LeftButton, {},
                       punches()->visualRect(punches()->model()->index(row, 2)).center());
    EXPECT_EQ(storedPunches(1001, QStringLiteral("timetype = -11")), 1);
    EXPECT_FALSE(voided(rowOf(punches(), 0, QStringLiteral("10:00"))));
    // Toggling changes the stored row in place, so there are three punches before and after.
    EXPECT_EQ(storedPunches(1001), 3);
}

TEST_F(Punches, AddPunchAtTheSliderTimeWithTheChosenPlaces) {
    selectWorker(1010);  // absent: the boxes come from his defaults
    const int defaultActivity = scalar(QStringLiteral("SELECT def_activity FROM worker WHERE employee = 1010")).toInt();
    auto* activity = control<QComboBox>("ComboBoxActivityList");
    // Makes sure the box starts on the worker's default, since the stored activity is compared
    // with that default later.
    ASSERT_EQ(activity->currentData().toInt(), defaultActivity);
    auto* add = control<QPushButton>("AddPunch");
    EXPECT_TRUE(add->isEnabled());

    control<QLabel>("lblStartShift")->setText(QStringLiteral("06:00"));
    control<QLabel>("lblEndShift")->setText(QStringLiteral("18:00"));
    auto* slider = control<QSlider>("TrackBar1");
    auto* time = control<QTimeEdit>("TimeEdit1");
    // The shift runs twelve hours from 06:00, and 50 stands for its middle, 12:00. On that scale
    // 33 is 3 hours 57.6 minutes, or 09:57:36, and the box shows 10:00, so the time is rounded.
    slider->setValue(33);
    EXPECT_EQ(time->time(), QTime(10, 0));
    slider->setValue(50);
    EXPECT_EQ(time->time(), QTime(12, 0));
    control<QComboBox>("ComboBoxPT")->setCurrentIndex(-1);  // no path: 0 is stored

    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(add->text(), QStringLiteral("Add Punch"));
    // Read straight from the database, so a wrong value cannot hide behind what the grid shows.
    QSqlQuery stored(plant());
    stored.prepare(
        QStringLiteral("SELECT starting, activity, path, timetype, modifier, duration_secs, team, shift "
                       "FROM work_data WHERE employee = 1010 AND start_date = ?"));
    stored.addBindValue(QDate::currentDate());
    ASSERT_TRUE(stored.exec());
    ASSERT_TRUE(stored.next());
    EXPECT_EQ(stored.value(0).toDateTime().time(), QTime(12, 0));
    EXPECT_EQ(stored.value(1).toInt(), defaultActivity);
    EXPECT_EQ(stored.value(2).toInt(), 0);
    EXPECT_EQ(stored.value(3).toInt(), 0);
    // Trimmed because the name may be stored padded with blanks.
    EXPECT_EQ(stored.value(4).toString().trimmed(), QStringLiteral("SUPER"));
    EXPECT_EQ(stored.value(5).toInt(), 0);
    // Team and shift are not chosen on this tab; it is enough here that both were filled in.
    EXPECT_GT(stored.value(6).toInt(), 0);
    EXPECT_GT(stored.value(7).toInt(), 0);
    // One press, one row.
    EXPECT_FALSE(stored.next());
    // He had no punches: the list is refreshed and shows the new one.
    EXPECT_EQ(punches()->model()->rowCount(), 1);
    // The refresh must not lose the chosen worker.
    EXPECT_EQ(control<QTableView>("stgWorkers")->selectionModel()->currentIndex().data().toString(),
              QStringLiteral("1010"));
}

TEST_F(Punches, AddingToAWorkerWithPunchesRefreshesHisGrid) {
    selectWorker(1001);
    clickRow(0);
    QTest::mouseClick(control<QPushButton>("AddPunch"), Qt::LeftButton);
    // Three punches, the voided one among them, and the new one. The grid lists voided punches
    // too, so both counts are 4.
    EXPECT_EQ(storedPunches(1001), 4);
    EXPECT_EQ(punches()->model()->rowCount(), 4);
}

TEST_F(Punches, ViewAllActivitiesListsEveryActivityOfTheWorkerAndWaitsForAChoice) {
    selectWorker(1010);
    auto* activity = control<QComboBox>("ComboBoxActivityList");
    // The last entry is a command and not an activity, which is why the count below leaves it out.
    EXPECT_EQ(activity->itemText(activity->count() - 1), QStringLiteral("View All Activities"));
    const int skills = scalar(QStringLiteral("SELECT COUNT(*) FROM skill s JOIN activity a ON a.activity = s.activity "
                                             "WHERE s.employee = 1010 AND a.status = 1"))
                           .toInt();
    EXPECT_LE(activity->count() - 1, skills);
    chooseItem(activity, QStringLiteral("View All Activities"));
    // Choosing the command replaces the short list with the full one and drops the command itself,
    // so the count now equals the skills exactly.
    EXPECT_EQ(activity->count(), skills);
    EXPECT_EQ(activity->findText(QStringLiteral("View All Activities")), -1);
    // The new list starts with nothing chosen, and no punch can be added until an activity is
    // picked.
    EXPECT_EQ(activity->currentIndex(), -1);
    EXPECT_FALSE(control<QPushButton>("AddPunch")->isEnabled());
    activity->setCurrentIndex(0);
    EXPECT_TRUE(control<QPushButton>("AddPunch")->isEnabled());
}

TEST_F(Punches, ReloadListsTwiceGivesTheSameListsEndingWith900) {
    // One station on each side of the limit of 100, stored before the first reload so that both
    // reloads read them.
    exec(
        QStringLiteral("INSERT INTO shared_lookup (group_type, lookup, sort_order, response) VALUES "
                       "(2, 99, 0, 'Clock 99'), (2, 100, 0, 'Clock 100')"));
    clickButton("btnReloadLists");
    auto* paths = control<QComboBox>("ComboBoxPT");
    auto* stations = control<QComboBox>("ComboBoxTC");
    // Copies of the texts, to compare after the second press; a reload that added to the lists
    // without clearing them would show every entry twice.
    const QStringList firstPaths = itemTexts(paths);
    const QStringList firstStations = itemTexts(stations);
    const QStringList firstHouses = itemTexts(control<QComboBox>("ComboBoxGH"));
    clickButton("btnReloadLists");
    EXPECT_EQ(itemTexts(paths), firstPaths);
    EXPECT_EQ(itemTexts(stations), firstStations);
    EXPECT_EQ(itemTexts(control<QComboBox>("ComboBoxGH")), firstHouses);
    EXPECT_EQ(control<QPushButton>("btnReloadLists")->text(), QStringLiteral("Reload Lists"));
    // At least one path must come before the closing 900, or the loop over the paths below would
    // check nothing.
    ASSERT_GT(paths->count(), 1);
    EXPECT_EQ(paths->itemText(paths->count() - 1), QStringLiteral("900"));
    EXPECT_EQ(firstPaths.count(QStringLiteral("900")), 1);
    // Stations below 100 are the clocks' own and not offered.
    EXPECT_TRUE(firstStations.contains(QStringLiteral("Clock 100")));
    EXPECT_FALSE(firstStations.contains(QStringLiteral("Clock 99")));
    for (int i = 0; i < stations->count(); ++i) EXPECT_GE(stations->itemData(i).toInt(), 100);
    // Stops one short of the end, to leave out the closing 900.
    for (int i = 0; i + 1 < paths->count(); ++i) EXPECT_GE(paths->itemData(i).toInt(), 100);
    // Only the current year's houses are offered, so rows of other years must not be counted.
    const int houses =
        scalar(QStringLiteral("SELECT COUNT(*) FROM greenhouse WHERE fiscal_year = ?"), {QDate::currentDate().year()})
            .toInt();
    EXPECT_EQ(firstHouses.size(), houses);
}

}  // namespace
