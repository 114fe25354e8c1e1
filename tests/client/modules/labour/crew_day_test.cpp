// The Crew Day tab on the real server: a team's workers with their punches
// in place on the day's axis, the voided ones told apart; a tap on a worker,
// on a punch's mark or on a gap in his day opens the punches tab on him, on
// that punch or with a punch offered at that time; the rest of that tap (a
// second tap 60 or 500 ms later) acts on nothing the punches tab shows.
#include "labour_fixture.h"

#include "modules/labour/crew_day.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

namespace {

using labour::CrewDayModel;

class CrewDay : public LabourTest {
protected:
    void SetUp() override {
        openLabour();
        selectWorker(1001);
        clickTab(control<QWidget>("TabCrewDay"));
    }
    QTableView* crew() const { return control<QTableView>("stgCrew"); }
    const CrewDayModel& model() const { return *static_cast<const CrewDayModel*>(crew()->model()); }
    int rowOfWorker(int employee) const { return rowOf(crew(), CrewDayModel::Number, QString::number(employee)); }
    // Where on the worker's day a minute of the axis is.
    QPoint pointAt(int employee, int minute) const {
        const QRect cell = crew()->visualRect(crew()->model()->index(rowOfWorker(employee), CrewDayModel::Day));
        return {model().axis().x(cell, minute), cell.center().y()};
    }
    void tapAt(const QPoint& at) { QTest::mouseClick(crew()->viewport(), Qt::LeftButton, {}, at); }
    QWidget* currentTab() const { return control<QTabWidget>("TabControl1")->currentWidget(); }
    QTableView* punches() const { return control<QTableView>("stgWork"); }
    QString chosenPunch() const {
        const QModelIndex current = punches()->selectionModel()->currentIndex();
        return current.isValid() ? punches()->model()->index(current.row(), 0).data().toString() : QString();
    }
};

TEST_F(CrewDay, TheTeamsWorkersWithTheirPunchesInPlace) {
    const int team = scalar(QStringLiteral("SELECT team FROM team_assignment WHERE employee = 1001 ORDER BY "
                                           "start_date DESC LIMIT 1"))
                         .toInt();
    EXPECT_EQ(control<QComboBox>("ComboBoxCrewTeam")->currentData().toInt(), team) << "the chosen worker's team";
    // Every worker of the team today, each once.
    const int workers = scalar(QStringLiteral(
                                   "SELECT COUNT(*) FROM worker w WHERE w.status = 1 AND (SELECT t.team FROM "
                                   "team_assignment t WHERE t.employee = w.employee AND t.start_date <= ? ORDER BY "
                                   "t.start_date DESC LIMIT 1) = ? AND w.employee NOT IN (SELECT lookup FROM "
                                   "shared_lookup WHERE group_type = 204)"),
                               {QDate::currentDate(), team})
                            .toInt();
    EXPECT_EQ(crew()->model()->rowCount(), workers);
    ASSERT_GE(rowOfWorker(1001), 0);

    // 1001's day: 06:00, the voided double tap at 06:02, 10:00; each at its minute, the voided one told apart.
    const labour::CrewWorker& his = model().worker(rowOfWorker(1001));
    ASSERT_EQ(his.punches.size(), 3u);
    const int minutes[] = {6 * 60, 6 * 60 + 2, 10 * 60};
    const bool voided[] = {false, true, false};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(his.punches[i].minute, minutes[i]) << i;
        EXPECT_EQ(his.punches[i].voided, voided[i]) << i;
    }
    EXPECT_EQ(crew()->model()->index(rowOfWorker(1001), CrewDayModel::Day).data().toString(),
              QStringLiteral("06:00, 06:02 voided, 10:00"));
    // The axis runs over every shift of the team and every punch.
    EXPECT_LE(model().axis().from, 6 * 60);
    for (int row = 0; row < crew()->model()->rowCount(); ++row)
        if (model().worker(row).shiftTo) EXPECT_GE(model().axis().to, *model().worker(row).shiftTo) << row;

    // Painted where they are: the 10:00 mark is dark, the hour next to it is not.
    const QImage picture = crew()->viewport()->grab().toImage();
    const QPoint mark = pointAt(1001, 10 * 60);
    EXPECT_LT(qGray(picture.pixel(mark)), 128);
    EXPECT_GT(qGray(picture.pixel(pointAt(1001, 11 * 60 + 30))), 128);
}

TEST_F(CrewDay, ATapOnAWorkerAMarkOrAGapOpensHisPunches) {
    const struct {
        const char* what;
        int employee;
        int minute;           // on his day; -1: his name
        QString chosenPunch;  // on the punches tab afterwards; empty: none, a punch offered
        QTime offered;
    } taps[] = {
        {"the 10:00 mark", 1001, 10 * 60, QStringLiteral("10:00"), {}},
        {"a gap at 08:10", 1001, 8 * 60 + 10, QString(), QTime(8, 10)},
        {"the name", 1002, -1, QStringLiteral("*"), {}},
    };
    for (const auto& tap : taps) {
        SCOPED_TRACE(tap.what);
        clickTab(control<QWidget>("TabCrewDay"));
        ASSERT_GE(rowOfWorker(tap.employee), 0);
        tapAt(tap.minute >= 0 ? pointAt(tap.employee, tap.minute)
                              : crew()->visualRect(crew()->model()->index(rowOfWorker(tap.employee),
                                                                          CrewDayModel::Name))
                                    .center());
        ASSERT_EQ(currentTab(), control<QWidget>("TabRawPunches"));
        EXPECT_EQ(control<QTableView>("stgWorkers")->selectionModel()->currentIndex().data().toString(),
                  QString::number(tap.employee));
        if (tap.chosenPunch == QLatin1String("*")) continue;
        EXPECT_EQ(chosenPunch(), tap.chosenPunch);
        if (tap.offered.isValid()) {
            EXPECT_EQ(control<QTimeEdit>("TimeEdit1")->time(), tap.offered);
            EXPECT_TRUE(control<QPushButton>("AddPunch")->isEnabled());
            EXPECT_FALSE(control<QPushButton>("btnChangePunch")->isEnabled()) << "an added punch, not a change";
        }
        waitPastSameTap();
    }
}

TEST_F(CrewDay, TheRestOfTheTapActsOnNothingThePunchesTabShows) {
    const auto stored = [this] {
        return scalar(QStringLiteral("SELECT COUNT(*) || ':' || SUM(timetype) FROM work_data WHERE employee = 1001 "
                                     "AND start_date = ?"),
                      {QDate::currentDate()})
            .toString();
    };
    for (const int gap : {60, 500}) {
        SCOPED_TRACE(gap);
        clickTab(control<QWidget>("TabCrewDay"));
        const QPoint at = crew()->viewport()->mapTo(master, pointAt(1001, 8 * 60 + 10));
        const QString before = stored();
        QElapsedTimer clock;
        clock.start();
        tapAt(crew()->viewport()->mapFrom(master, at));
        ASSERT_EQ(currentTab(), control<QWidget>("TabRawPunches"));
        // The same spot again as a double tap: on the punches tab it lands on the grid.
        QWidget* under = master->childAt(at);
        ASSERT_NE(under, nullptr);
        QTest::qWait(std::max<int>(0, gap - static_cast<int>(clock.elapsed())));
        QTest::mouseDClick(under, Qt::LeftButton, {}, under->mapFrom(master, at));
        EXPECT_EQ(control<QTimeEdit>("TimeEdit1")->time(), QTime(8, 10)) << "the offer stands";
        EXPECT_EQ(chosenPunch(), QString()) << "no punch chosen under the finger";
        EXPECT_EQ(stored(), before) << "nothing toggled or added";
        waitPastSameTap();
    }
}

}  // namespace
