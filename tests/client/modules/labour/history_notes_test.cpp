// The history tab's two views and the notes tab: listing, adding, and
// deleting only by the author.
#include "labour_fixture.h"

#include "modules/labour/row_tints.h"

#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// The helpers query the database directly, so expected counts come from the stored rows and not
// from the lists under test.
class HistoryAndNotes : public LabourTest {
protected:
    void SetUp() override { openLabour(); }
    QTabWidget* tabs() const { return control<QTabWidget>("TabControl1"); }
    QWidget* historyTab() const { return control<QWidget>("TabWorkHistory"); }
    QTableView* history() const { return control<QTableView>("stgWorkHistory"); }
    QTableView* notes() const { return control<QTableView>("stgWorkerNotes"); }
    QString status() const { return control<QLabel>("LabelWorkSearch")->text(); }
    QString historyCaption() const { return tabs()->tabText(tabs()->indexOf(historyTab())); }
    // The window starts 30 days before today, that day included. Punches of type 0 and voided ones
    // (below 0) are left out, so a day without an interval does not count.
    int workedDays(int employee) {
        return scalar(QStringLiteral(
                          "SELECT COUNT(DISTINCT start_date) FROM work_data WHERE employee = ? AND timetype >= 1 "
                          "AND start_date >= ?"),
                      {employee, QDate::currentDate().addDays(-30)})
            .toInt();
    }
    // Keeps the window and filter of workedDays, so the two add up to the rows of the detail view:
    // a day with two intervals gives 1 + 2 = 3. Change both queries together.
    int intervals(int employee) {
        return scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM work_data WHERE employee = ? AND timetype >= 1 AND start_date >= ?"),
                      {employee, QDate::currentDate().addDays(-30)})
            .toInt();
    }
    int storedNotes(int employee) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM worker_note WHERE employee = ?"), {employee}).toInt();
    }
    void clickNote(int row) {
        const QModelIndex index = notes()->model()->index(row, 1);
        QTest::mouseClick(notes()->viewport(), Qt::LeftButton, {}, notes()->visualRect(index).center());
    }
    // A listed worker with notes of SUPER and of another author in the last year.
    int workerWithNotesOfTwoAuthors() {
        // The groups come in ascending order and scalar reads the first row, hence the lowest such
        // worker. When none qualifies, the value is invalid and toInt gives 0, which the caller
        // asserts against.
        return scalar(QStringLiteral("SELECT MIN(employee) FROM worker_note WHERE employee BETWEEN 1013 AND 1024 "
                                     "AND note_date >= ? GROUP BY employee HAVING COUNT(DISTINCT trim(modifier)) > 1 "
                                     "ORDER BY employee"),
                      {QDate::currentDate().addYears(-1)})
            .toInt();
    }
};

TEST_F(HistoryAndNotes, HistoryDetailHasGreySummariesAndTheSummaryViewOnlyDays) {
    selectWorker(1001);
    clickTab(historyTab());
    const int days = workedDays(1001);
    const int details = intervals(1001);
    // With the row count asserted next, this also keeps summaries.front() below from being called
    // on an empty list.
    ASSERT_GT(days, 0);
    ASSERT_EQ(history()->model()->rowCount(), days + details);
    EXPECT_EQ(status(), QStringLiteral("Past 30 days: %1 records found").arg(days + details));
    // Day summaries are the grey rows, the day spelled in the activity column.
    QList<bool> summaries;
    for (int row = 0; row < history()->model()->rowCount(); ++row) {
        const QVariant tint = history()->model()->index(row, 2).data(Qt::BackgroundRole);
        // A row has either no tint (an interval) or the summary colour, so isValid alone tells the
        // kinds apart.
        EXPECT_TRUE(!tint.isValid() || tint.value<QColor>() == row_tints::kDaySummary) << row;
        summaries << tint.isValid();
    }
    EXPECT_EQ(summaries.count(true), days);
    EXPECT_TRUE(summaries.front());  // each day's summary comes first
    // Matches a text such as 2026-Dec-20-Sun, and the anchors rule out anything before or after
    // it.
    EXPECT_TRUE(history()->model()->index(0, 2).data().toString().contains(
        QRegularExpression(QStringLiteral("^\\d{4}-[A-Z][a-z]{2}-\\d{2}-[A-Z][a-z]{2}$"))))
        << qPrintable(history()->model()->index(0, 2).data().toString());

    // A double click on the tab switches view and caption; the second one below must bring back
    // every detail row.
    doubleClickTab(historyTab());
    EXPECT_EQ(historyCaption(), QStringLiteral("History Summary"));
    EXPECT_EQ(history()->model()->rowCount(), days);
    for (int row = 0; row < days; ++row)
        EXPECT_EQ(history()->model()->index(row, 2).data(Qt::BackgroundRole).value<QColor>(), row_tints::kDaySummary);
    doubleClickTab(historyTab());
    EXPECT_EQ(historyCaption(), QStringLiteral("History Detail"));
    EXPECT_EQ(history()->model()->rowCount(), days + details);
}

TEST_F(HistoryAndNotes, DoubleClickInTheHistoryChangesNoPunch) {
    selectWorker(1001);
    const QVariant voided = scalar(QStringLiteral("SELECT COUNT(*) FROM work_data WHERE timetype < 0"));
    clickTab(historyTab());
    ASSERT_GT(history()->model()->rowCount(), 1);
    // Row 0 is the first day's summary, so row 1 is an interval of that day; the assert above
    // makes sure it exists.
    const QRect cell = history()->visualRect(history()->model()->index(1, 2));
    QTest::mouseDClick(history()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM work_data WHERE timetype < 0")), voided);
}

TEST_F(HistoryAndNotes, NotesDeletableOnlyByTheirAuthorWhateverCaseOrBlanks) {
    const int worker = workerWithNotesOfTwoAuthors();
    ASSERT_GT(worker, 0);
    // Done before the worker is chosen, so that the list is read with the changed author. Lower
    // case and the blanks on both sides make an exact comparison with SUPER fail.
    exec(QStringLiteral("UPDATE worker_note SET modifier = ' super  ' WHERE employee = ? AND trim(modifier) = 'SUPER'"),
         {worker});
    selectWorker(worker);
    clickTab(control<QWidget>("TabWorkerNotes"));
    const int listed = notes()->model()->rowCount();
    EXPECT_EQ(status(), QStringLiteral("Past Year: %1 %2").arg(listed).arg(listed == 1 ? "note found" : "notes found"));
    const QStringList authors = columnTexts(notes(), 1);
    // The list shows the author as stored, blanks included. indexOf gives -1 when the row is
    // missing, which the assert below catches.
    const int own = static_cast<int>(authors.indexOf(QStringLiteral(" super  ")));
    int other = -1;
    for (int row = 0; row < authors.size(); ++row)
        if (authors[row].trimmed().toUpper() != QLatin1String("SUPER")) other = row;
    ASSERT_GE(own, 0);
    ASSERT_GE(other, 0);
    auto* remove = control<QPushButton>("btnDeleteNote");

    // Another author's note can be read in Memo2 but not deleted; choosing the own note afterwards
    // must turn the button on.
    clickNote(other);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(control<QPlainTextEdit>("Memo2")->toPlainText().isEmpty());
    clickNote(own);
    EXPECT_TRUE(remove->isEnabled());
    const int before = storedNotes(worker);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(storedNotes(worker), before - 1);
    EXPECT_EQ(notes()->model()->rowCount(), listed - 1);
    EXPECT_EQ(remove->text(), QStringLiteral("Delete Note"));
}

TEST_F(HistoryAndNotes, AddedNotesAreListedUnlessOlderThanAYear) {
    selectWorker(1010);
    clickTab(control<QWidget>("TabWorkerNotes"));
    EXPECT_TRUE(control<QFrame>("GridPanelLayout2")->isVisible());
    const int listed = notes()->model()->rowCount();
    auto* text = control<QPlainTextEdit>("Memo1");
    auto* date = control<QDateEdit>("DateEdit1");
    auto* add = control<QPushButton>("btnAddNote");

    // Thirteen months back lies outside the year the list covers, so the note is stored while the
    // list keeps its length.
    date->setDate(QDate::currentDate().addMonths(-13));
    text->setPlainText(QStringLiteral("Old note"));
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM worker_note WHERE employee = 1010 AND comment = 'Old note'"))
                  .toInt(),
              1);
    EXPECT_EQ(notes()->model()->rowCount(), listed);

    // Both notes go through the same button. Without the wait, the second press could count as the
    // first tap repeated and be dropped.
    waitPastSameTap();
    date->setDate(QDate::currentDate());
    text->setPlainText(QStringLiteral("Forgot his badge; punched in by hand"));
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(notes()->model()->rowCount(), listed + 1);
    EXPECT_TRUE(text->toPlainText().isEmpty());
    EXPECT_EQ(add->text(), QStringLiteral("Add Note"));
    EXPECT_EQ(control<QPlainTextEdit>("Memo2")->toPlainText(), QStringLiteral("Forgot his badge; punched in by hand"));
}

TEST_F(HistoryAndNotes, NoteTextStopsAtFiveHundredWholeCharactersAndIsStoredAsTyped) {
    selectWorker(1010);
    clickTab(control<QWidget>("TabWorkerNotes"));
    auto* text = control<QPlainTextEdit>("Memo1");
    text->setPlainText(QString(600, QLatin1Char('x')));
    EXPECT_EQ(text->toPlainText().size(), 500);
    // The 500th character is an emoji: two UTF-16 units, kept whole and stored as it is.
    const QString note = QString(499, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x8C\xB1");
    // 499 letters and the emoji make 500 characters in 501 units. A limit on units would split or
    // drop the emoji; here only the words after it go.
    text->setPlainText(note + QStringLiteral("and more"));
    EXPECT_EQ(text->toPlainText(), note);
    clickButton("btnAddNote");
    // SQLite's length counts characters, not UTF-16 units, so the 499 + 1 stored characters match
    // 500.
    EXPECT_EQ(scalar(QStringLiteral("SELECT comment FROM worker_note WHERE employee = 1010 AND length(comment) = 500"))
                  .toString(),
              note);
}

}  // namespace
