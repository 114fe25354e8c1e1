// Every write button counts a tap once: a second real click 60 or 150 ms
// after the first, or one still pending while the first runs, writes
// nothing, and what is written is for what the first tap was pressed on.
#include "labour_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

namespace {

// Pauses between the two clicks, in milliseconds. Loops over both gaps either use another worker
// for each one or count from what the round before left, because a round's writes stay in the
// database.
constexpr int kGaps[] = {60, 150};

// Presses the page's own buttons with mouse events and judges the outcome by counting rows in the
// database, so a write that the grid doesn't show would still be noticed. Rounds in a loop are
// parted by waitPastSameTap(), because the first click of a round has to count as a new tap.
class Taps : public LabourTest {
protected:
    void SetUp() override { openLabour(); }
    QTableView* punches() const { return control<QTableView>("stgWork"); }
    QTableView* notes() const { return control<QTableView>("stgWorkerNotes"); }
    // Counts today's rows only. The condition is pasted into the SQL as it stands, while employee
    // and date are bound. The default also counts voided punches, since their type of -11 is below
    // zero as well, so voiding a punch doesn't change this count.
    int punchesOf(int employee, const QString& where = QStringLiteral("timetype <= 0")) {
        return scalar(
                   QStringLiteral("SELECT COUNT(*) FROM work_data WHERE employee = ? AND start_date = ? AND ") + where,
                   {employee, QDate::currentDate()})
            .toInt();
    }
    int notesOf(int employee) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM worker_note WHERE employee = ?"), {employee}).toInt();
    }
    // Two real clicks `gap` ms apart.
    static void doubleTap(QWidget* button, int gap) {
        QTest::mouseClick(button, Qt::LeftButton);
        // The wait keeps the event loop running, so timers and queued events of the first click
        // are handled before the second. It starts when the first click's handlers have returned,
        // so the presses lie further apart than the gap by the time that work took.
        QTest::qWait(gap);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A click that is still queued when the first one's work lets pending events run.
    static void queueClick(QWidget* button) {
        const QPointF at = QRectF(button->rect()).center();
        // A button needs both press and release to count a click. The events are made with new
        // because postEvent takes ownership and deletes them after delivery. The left button is
        // reported as held during the press and as no longer held at the release.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                button, new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {}));
    }
    void clickPunch(const QString& started) {
        const int row = rowOf(punches(), 0, started);
        ASSERT_GE(row, 0) << qPrintable(started);
        // A table view takes mouse events on its viewport, and visualRect gives positions in the
        // viewport's coordinates, so the click is sent there and not to the view itself.
        QTest::mouseClick(punches()->viewport(), Qt::LeftButton, {},
                          punches()->visualRect(punches()->model()->index(row, 2)).center());
    }
    void openNotes(int employee) {
        selectWorker(employee);
        clickTab(control<QWidget>("TabWorkerNotes"));
    }
};

TEST_F(Taps, AddPunchTappedTwiceStoresOnePunchAndAFreshTapAnother) {
    // Each gap has its own worker, so the punches added in the first round play no part in the
    // second.
    const struct {
        int gap;
        int employee;
    } cases[] = {{kGaps[0], 1010}, {kGaps[1], 1013}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        selectWorker(c.employee);
        const int before = punchesOf(c.employee);
        auto* add = control<QPushButton>("AddPunch");
        ASSERT_TRUE(add->isEnabled());
        doubleTap(add, c.gap);
        EXPECT_EQ(punchesOf(c.employee), before + 1);
        EXPECT_EQ(add->text(), QStringLiteral("Add Punch"));
        // A click on a disabled button does nothing, so the fresh tap below has to wait until the
        // button is on. The lambda is polled for up to two seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return add->isEnabled(); }, 2000)) << "on again once the tap is over";
        QTest::mouseClick(add, Qt::LeftButton);
        // From n punches the double tap leads to n + 1 and this separate tap to n + 2, which shows
        // that the guard doesn't swallow later taps.
        EXPECT_EQ(punchesOf(c.employee), before + 2);
        waitPastSameTap();
    }
}

TEST_F(Taps, AClickPendingWhileTheAddRunsStartsNothing) {
    selectWorker(1001);
    auto* add = control<QPushButton>("AddPunch");
    // Posted before the direct click, which is delivered at once. The queued press and release are
    // therefore still waiting when the first click's handler starts, and reach the button as soon
    // as that handler lets events run.
    queueClick(add);
    QTest::mouseClick(add, Qt::LeftButton);
    // Delivers whatever is still queued, so that a late second punch would be in the count below.
    QCoreApplication::processEvents();
    EXPECT_EQ(punchesOf(1001), 4);
}

// Worker 1020 is away: after his punch the Away list refreshes without him
// and another worker becomes the chosen row; the second tap half a second
// after the first is the same tap and gives him nothing.
TEST_F(Taps, OnTheAwayListTheSecondTapDoesNotReachTheNextWorker) {
    clickButton("btnAbsentWorkers");
    selectWorker(1020);
    // Counted over all workers, because a second punch would go to whoever is chosen by then and a
    // count for 1020 alone would miss it.
    const QVariant before = scalar(QStringLiteral("SELECT COUNT(*) FROM work_data"));
    auto* add = control<QPushButton>("AddPunch");
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(add, Qt::LeftButton);
    // Measured from the first press: if the first click took 120 ms, this waits 380. The lower
    // bound of 0 covers a first click that took longer than half a second.
    QTest::qWait(std::max<int>(0, 500 - static_cast<int>(clock.elapsed())));
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(punchesOf(1020), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM work_data")).toInt(), before.toInt() + 1)
        << "nobody else got a punch";
    EXPECT_EQ(rowOf(control<QTableView>("stgWorkers"), 0, QStringLiteral("1020")), -1);
}

TEST_F(Taps, ToggleAndTheGridDoubleClickChangeThePunchOnceForOneTap) {
    selectWorker(1001);
    // Compares to the minute, so seconds in the stored time don't matter. The limit on timetype
    // lets the same punch be found both before and after it is voided, as 0 and -11 both pass.
    const auto typeAt = [this](const char* time) {
        return scalar(QStringLiteral("SELECT timetype FROM work_data WHERE employee = 1001 AND start_date = ? "
                                     "AND strftime('%H:%M', starting) = ? AND timetype <= 0"),
                      {QDate::currentDate(), QLatin1String(time)})
            .toInt();
    };
    const struct {
        int gap;
        int type;  // after the two clicks: voided by the first, restored by none
    } cases[] = {{kGaps[0], -11}, {kGaps[1], 0}};
    // Both rounds work on the same punch, so their order matters: the first takes it to -11 and
    // the second brings it back to 0. If both clicks of a round counted, the punch would end with
    // the type it had when the round began.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        clickPunch(QStringLiteral("10:00"));
        doubleTap(control<QPushButton>("btnToggle"), c.gap);
        EXPECT_EQ(typeAt("10:00"), c.type);
        waitPastSameTap();
    }
    // A double-click on the grid is one toggle, and a Toggle press right after it is the same tap.
    clickPunch(QStringLiteral("06:00"));
    const int row = rowOf(punches(), 0, QStringLiteral("06:00"));
    QTest::mouseDClick(punches()->viewport(), Qt::LeftButton, {},
                       punches()->visualRect(punches()->model()->index(row, 2)).center());
    QTest::qWait(kGaps[0]);
    clickButton("btnToggle");
    // The double-click voids the punch. If the button press had counted as well, it would have
    // restored it.
    EXPECT_EQ(typeAt("06:00"), -11);
}

TEST_F(Taps, ChangeTappedTwiceWithin500MsIsOneChange) {
    selectWorker(1001);
    // Counts audit rows because the punch itself can't tell: changing it twice to the same time
    // leaves the same result as changing it once.
    const auto changes = [this] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM punch_audit WHERE employee = 1001 AND action = 'CHANGE'"))
            .toInt();
    };
    const struct {
        int gap;  // from the first press
        const char* punch;
        QTime to;
    } cases[] = {{60, "06:00", QTime(6, 10)}, {500, "10:00", QTime(10, 10)}};
    auto* change = control<QPushButton>("btnChangePunch");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        clickPunch(QLatin1String(c.punch));
        control<QTimeEdit>("TimeEdit1")->setTime(c.to);
        const int before = changes();
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(change, Qt::LeftButton);
        // Here the gap runs from the first press, unlike in doubleTap, so the time the first
        // change took is subtracted. The 500 ms case therefore puts the second press about half a
        // second after the first.
        QTest::qWait(std::max<int>(0, c.gap - static_cast<int>(clock.elapsed())));
        QTest::mouseClick(change, Qt::LeftButton);
        EXPECT_EQ(changes(), before + 1);
        EXPECT_GE(rowOf(punches(), 0, c.to.toString(QStringLiteral("HH:mm"))), 0);
        waitPastSameTap();
    }
}

TEST_F(Taps, AddNoteTappedTwiceStoresOneNote) {
    openNotes(1010);
    auto* add = control<QPushButton>("btnAddNote");
    for (const int gap : kGaps) {
        SCOPED_TRACE(gap);
        const int before = notesOf(1010);
        // Filled in again for each round, so the first click always has text to store. A second
        // save from an emptied box would show up as a note with an empty comment, which is counted
        // separately below.
        control<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("Left early for the dentist"));
        doubleTap(add, gap);
        EXPECT_EQ(notesOf(1010), before + 1) << "no extra empty note";
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM worker_note WHERE employee = 1010 AND comment = ''")).toInt(),
            0);
        waitPastSameTap();
    }
}

TEST_F(Taps, DeleteNoteAsksWithTheNotesFirstWordsAndDeletesOneOnOk) {
    // Every note his own: whichever note the list lands on after a delete, a second delete could take it.
    exec(QStringLiteral("UPDATE worker_note SET modifier = 'SUPER' WHERE employee = 1001"));
    openNotes(1001);
    const int own = rowOf(notes(), 1, QStringLiteral("SUPER"));
    ASSERT_GE(own, 0);
    QTest::mouseClick(notes()->viewport(), Qt::LeftButton, {},
                      notes()->visualRect(notes()->model()->index(own, 0)).center());
    const QString text = control<QPlainTextEdit>("Memo2")->toPlainText();
    const int before = notesOf(1001);
    auto* remove = control<QPushButton>("btnDeleteNote");

    // The answer is set before the click because the question is put while the click is being
    // handled.
    dialogs.answer(ModalResult::Cancel);
    QTest::mouseClick(remove, Qt::LeftButton);
    // Stops the test here if no question came up, since the lines below call back() on the list.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().back().title, QStringLiteral("Delete Note"));
    EXPECT_TRUE(dialogs.shown().back().cancelOffered);
    // The note's line breaks and repeated spaces are collapsed before its first 12 characters are
    // looked for, so the match expects the question to show them collapsed too.
    EXPECT_TRUE(dialogs.shown().back().text.contains(text.simplified().left(12)))
        << qPrintable(dialogs.shown().back().text);
    EXPECT_EQ(notesOf(1001), before) << "Cancel deletes nothing";

    // The cancelled press was a tap as well, so the first click of the loop must not come too soon
    // after it.
    waitPastSameTap();
    for (const int gap : kGaps) {
        SCOPED_TRACE(gap);
        const int listed = notes()->model()->rowCount();
        const int mine = rowOf(notes(), 1, QStringLiteral("SUPER"));
        // All of this worker's notes were given to SUPER above, so no match means that none are
        // left and there is nothing more to delete.
        if (mine < 0) break;
        QTest::mouseClick(notes()->viewport(), Qt::LeftButton, {},
                          notes()->visualRect(notes()->model()->index(mine, 0)).center());
        const int stored = notesOf(1001);
        doubleTap(remove, gap);
        EXPECT_EQ(notesOf(1001), stored - 1);
        // Checked beside the stored count, so the list has to be refreshed after the delete and
        // not just the table changed.
        EXPECT_EQ(notes()->model()->rowCount(), listed - 1);
        waitPastSameTap();
    }
}

}  // namespace
