// The Shift Exceptions tab on the real server: a worker whose day lost its
// closing punch is listed, a tap on his row chooses him and the day, Mark
// Reviewed takes the row off the list (for every user), "Show reviewed"
// brings it back with the reviewer, and the caption counts the open ones.
#include "labour_fixture.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

class Exceptions : public LabourTest {
protected:
    void SetUp() override {
        // The latest worked day of the last week before today, and the first worker of SUPER's teams on it.
        const QString worked = QStringLiteral(
            "FROM work_data WHERE start_date < ? AND start_date >= ? AND timetype = 0 AND employee BETWEEN 1001 AND "
            "1007 GROUP BY employee, start_date HAVING COUNT(*) >= 2");
        const QDate today = QDate::currentDate();
        day = scalar(QStringLiteral("SELECT MAX(start_date) FROM (SELECT start_date ") + worked + QStringLiteral(")"),
                     {today, today.addDays(-6)})
                  .toDate();
        ASSERT_TRUE(day.isValid());
        worker = scalar(QStringLiteral("SELECT MIN(employee) FROM (SELECT employee, start_date ") + worked +
                            QStringLiteral(") WHERE start_date = ?"),
                        {today, today.addDays(-6), day})
                     .toInt();
        ASSERT_NE(worker, 0);
        // Every punch of his day but the first voided: one live punch, a missed one.
        exec(QStringLiteral("UPDATE work_data SET timetype = -11 WHERE employee = ? AND start_date = ? "
                            "AND timetype = 0 AND starting > (SELECT MIN(starting) FROM work_data "
                            "WHERE employee = ? AND start_date = ? AND timetype = 0)"),
             {worker, day, worker, day});
        ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM work_data WHERE employee = ? AND start_date = ? "
                                        "AND timetype = 0"),
                         {worker, day})
                      .toInt(),
                  1);
        openLabour();
        clickTab(control<QWidget>("TabShiftExceptions"));
    }
    QTableView* grid() const { return control<QTableView>("stgExceptions"); }
    QString caption() const {
        auto* tabs = control<QTabWidget>("TabControl1");
        return tabs->tabText(tabs->indexOf(control<QWidget>("TabShiftExceptions")));
    }
    // The row of the worker's missed punch day, -1 when it is not listed.
    int missedRow() const {
        const QString dayText = QLocale().toString(day, QStringLiteral("MMM-dd ddd"));
        for (int row = 0; row < grid()->model()->rowCount(); ++row) {
            const auto text = [&](int column) { return grid()->model()->index(row, column).data().toString(); };
            if (text(0) == dayText && text(1) == QString::number(worker) && text(3) == QStringLiteral("Missed punch"))
                return row;
        }
        return -1;
    }
    void tapRow(int row) {
        const QModelIndex index = grid()->model()->index(row, 2);
        grid()->scrollTo(index);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(index).center());
        QTest::qWait(1);
    }
    int openCount() const {
        int open = 0;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            if (grid()->model()->index(row, 6).data().toString().isEmpty()) ++open;
        return open;
    }
    QDate day;
    int worker = 0;
};

TEST_F(Exceptions, AMissedPunchIsListedAndATapChoosesItsWorkerAndDay) {
    const int row = missedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(caption(), QStringLiteral("Exceptions (%1)").arg(openCount()));
    tapRow(row);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return control<QLabel>("WorkerName")->text().startsWith(QString::number(worker) + QLatin1Char('-')); },
        5000))
        << qPrintable(control<QLabel>("WorkerName")->text());
    EXPECT_EQ(control<QCalendarWidget>("Calendar1")->selectedDate(), day);
    EXPECT_EQ(control<QTabWidget>("TabControl1")->currentWidget(), control<QWidget>("TabShiftExceptions"));
    // Show Punches opens his punches of that day.
    clickButton("btnShowPunches");
    EXPECT_EQ(control<QTabWidget>("TabControl1")->currentWidget(), control<QWidget>("TabRawPunches"));
    const QString status = control<QLabel>("LabelWorkSearch")->text();
    EXPECT_TRUE(status.startsWith(QLocale().toString(day, QStringLiteral("yyyy-MMM-dd-ddd"))))
        << qPrintable(status);
}

TEST_F(Exceptions, MarkReviewedTakesTheRowOffOnceAndShowReviewedBringsItBack) {
    const int before = openCount();
    tapRow(missedRow());
    QTest::keyClicks(control<QLineEdit>("edtReviewNote"), QStringLiteral("Left early, told HR"));
    auto* review = control<QPushButton>("btnMarkReviewed");
    QTest::mouseClick(review, Qt::LeftButton);
    QTest::qWait(60);
    QTest::mouseClick(review, Qt::LeftButton);  // the same tap: nothing more is stored
    EXPECT_EQ(missedRow(), -1);
    EXPECT_EQ(openCount(), before - 1);
    EXPECT_EQ(caption(), before > 1 ? QStringLiteral("Exceptions (%1)").arg(before - 1)
                                    : QStringLiteral("Shift Exceptions"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT username || '/' || note FROM exception_review WHERE employee = ? "
                                    "AND work_day = ? AND kind = 'MISSED'"),
                     {worker, day})
                  .toString(),
              QStringLiteral("SUPER/Left early, told HR"));
    EXPECT_TRUE(control<QLineEdit>("edtReviewNote")->text().isEmpty());

    QTest::mouseClick(control<QCheckBox>("chkShowReviewed"), Qt::LeftButton);
    const int row = missedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(grid()->model()->index(row, 6).data().toString(), QStringLiteral("SUPER"));
    tapRow(row);
    EXPECT_FALSE(review->isEnabled()) << "a reviewed row is not reviewed again";
}

}  // namespace
