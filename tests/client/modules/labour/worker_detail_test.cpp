// The worker header: detail lines with the absence note, the photo, its
// overlay and "Reload Photo".
#include "labour_fixture.h"

#include "modules/labour/worker_photos.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Chooses a worker, reads the header's labels by their object names and compares them with values
// queried from the same database, so names and activities aren't fixed in the tests.
class WorkerDetail : public LabourTest {
protected:
    void SetUp() override { openLabour(); }
    QString line(const char* name) const { return control<QLabel>(name)->text(); }
    QString workerName(int employee) {
        return scalar(QStringLiteral("SELECT first_name || ' ' || last_name FROM employee WHERE employee = ?"),
                      {employee})
            .toString();
    }
    // Pixmaps have no comparison operator, so both photo helpers return images, which compare by
    // content.
    QImage shownPhoto() const { return control<QLabel>("WorkerPhoto")->pixmap().toImage(); }
    // Builds the expected picture from the label's current size. The comparison is exact, so the
    // size and the scaling mode here have to match what the page does.
    QImage placeholder() const {
        auto* photo = control<QLabel>("WorkerPhoto");
        return placeholderPhoto(photo->size()).scaled(photo->size(), Qt::KeepAspectRatio).toImage();
    }
};

TEST_F(WorkerDetail, HeaderLinesOfTheSelectedWorkerWithAbsenceNote) {
    const struct {
        int employee;
        const char* note;
        int absentDays;  // whole days since his last interval began, at least
    } cases[] = {{1020, "  (abs %1 days)", 9}, {1040, " (abs > 1 year)", 399}, {1001, nullptr, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.employee);
        selectWorker(c.employee);
        EXPECT_EQ(line("WorkerName"), QStringLiteral("%1-%2").arg(c.employee).arg(workerName(c.employee)));
        if (c.note) {
            // The expected days are worked out from the worker's latest interval of type 1, so the
            // test doesn't depend on the day it runs.
            const QDateTime last =
                scalar(QStringLiteral("SELECT MAX(starting) FROM work_data WHERE employee = ? AND timetype = 1"),
                       {c.employee})
                    .toDateTime();
            // Whole days only, as the division drops the rest: 9 days and 23 hours give 9.
            const qint64 days = last.secsTo(QDateTime::currentDateTime()) / 86400;
            EXPECT_GE(days, c.absentDays);
            // The note for over a year has no %1. In that case arg() leaves the text unchanged
            // apart from a warning in the log, so one line serves both forms.
            EXPECT_TRUE(line("WorkerFirst").endsWith(QString::fromLatin1(c.note).arg(days)))
                << qPrintable(line("WorkerFirst"));
        } else {
            EXPECT_FALSE(line("WorkerFirst").contains(QStringLiteral("(abs"))) << qPrintable(line("WorkerFirst"));
        }
        EXPECT_TRUE(line("WorkerHistory").contains(QStringLiteral(" hours over ")))
            << qPrintable(line("WorkerHistory"));
        EXPECT_TRUE(line("WorkerHistory").endsWith(QStringLiteral(" days")));
        // The line has to begin with the activity code stored for the worker, followed by a dash.
        // The text after the dash isn't checked.
        const QString defaultActivity =
            scalar(QStringLiteral("SELECT def_activity FROM worker WHERE employee = ?"), {c.employee}).toString();
        EXPECT_TRUE(line("WorkerLast").startsWith(defaultActivity + QLatin1Char('-')))
            << qPrintable(line("WorkerLast"));
    }
}

// Eight days ago lies three days before the late shift began, so the header must look up the shift
// for the chosen date and not for today. Both ends of the slider have to move with it, from 14:00
// and 22:30 to 06:00 and 14:30.
TEST_F(WorkerDetail, HeaderAndSliderFollowTheShiftOfTheChosenDate) {
    selectWorker(1007);  // late shift from five days ago, day shift before
    EXPECT_TRUE(line("WorkerShift").startsWith(QStringLiteral("Late Shift - "))) << qPrintable(line("WorkerShift"));
    EXPECT_EQ(line("lblStartShift"), QStringLiteral("14:00"));
    EXPECT_EQ(line("lblEndShift"), QStringLiteral("22:30"));
    setDate(QDate::currentDate().addDays(-8));  // the same worker stays chosen, on his day shift
    EXPECT_TRUE(line("WorkerName").startsWith(QStringLiteral("1007-")));
    EXPECT_TRUE(line("WorkerShift").startsWith(QStringLiteral("Day Shift - "))) << qPrintable(line("WorkerShift"));
    EXPECT_EQ(line("lblStartShift"), QStringLiteral("06:00"));
    EXPECT_EQ(line("lblEndShift"), QStringLiteral("14:30"));
}

TEST_F(WorkerDetail, PhotoShownWhenThereIsOneAndReloadReportsTheCache) {
    // The numbers left out are workers who aren't on today's list and so couldn't be selected.
    // None of them lies between 1013 and 1024, so the query below needs no such exception.
    const int withPhoto = scalar(QStringLiteral("SELECT MIN(logo_num) FROM logo WHERE logo_num BETWEEN 1001 AND 1040 "
                                                "AND logo_num NOT IN (1008, 1009, 1011, 1012, 1025, 1026, 1039)"))
                              .toInt();
    const int withoutPhoto =
        scalar(
            QStringLiteral("SELECT MIN(employee) FROM worker WHERE employee BETWEEN 1013 AND 1024 AND employee NOT IN "
                           "(SELECT logo_num FROM logo)"))
            .toInt();
    // MIN over no rows gives NULL, which becomes 0. These checks stop the test when the data has
    // no suitable worker.
    ASSERT_GT(withPhoto, 0);
    ASSERT_GT(withoutPhoto, 0);
    auto* reload = control<QPushButton>("ReloadPhoto");

    selectWorker(withPhoto);
    EXPECT_NE(shownPhoto(), placeholder());
    QTest::mouseClick(reload, Qt::LeftButton);
    // The button's text reports the result: database and number when a photo was found, the same
    // with a leading exclamation mark when there is none.
    EXPECT_EQ(reload->text(), QStringLiteral("DEMO/%1").arg(withPhoto));

    selectWorker(withoutPhoto);
    EXPECT_EQ(shownPhoto(), placeholder());
    QTest::mouseClick(reload, Qt::LeftButton);
    EXPECT_EQ(reload->text(), QStringLiteral("!DEMO/%1").arg(withoutPhoto));

    // A photo stored since the last fetch shows on the next reload.
    exec(QStringLiteral("INSERT INTO logo (logo_num, logo_data, modified, modifier) "
                        "SELECT ?, logo_data, modified, modifier FROM logo WHERE logo_num = ?"),
         {withoutPhoto, withPhoto});
    // The same worker was just reported as having no photo. This reload has to ask again and not
    // repeat that answer, so the exclamation mark goes and the placeholder is replaced.
    QTest::mouseClick(reload, Qt::LeftButton);
    EXPECT_EQ(reload->text(), QStringLiteral("DEMO/%1").arg(withoutPhoto));
    EXPECT_NE(shownPhoto(), placeholder());
}

TEST_F(WorkerDetail, PhotoClickShowsTheOverlayAndOverlayClickHidesIt) {
    selectWorker(1001);
    auto* overlay = control<QLabel>("Image1");
    EXPECT_FALSE(overlay->isVisible());
    // A disabled label would ignore the click that follows.
    EXPECT_TRUE(control<QLabel>("WorkerPhoto")->isEnabled());
    QTest::mouseClick(control<QLabel>("WorkerPhoto"), Qt::LeftButton);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_FALSE(overlay->pixmap().isNull());
    QTest::mouseClick(overlay, Qt::LeftButton);
    EXPECT_FALSE(overlay->isVisible());
}

}  // namespace
