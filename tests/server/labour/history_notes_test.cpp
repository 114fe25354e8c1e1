/*
 * Checks the work history and the worker notes through server calls, comparing returned rows,
 * their order and the refusal statuses. One worker carries the history rows and another the notes,
 * all dated back from the plant's today, so that the edges of both time windows fall on known
 * days. The rows are written once per engine and shared by the tests, so a test that adds a note
 * has to remove it again, and the refused calls must leave the table as it was.
 */
#include "labour_fixture.h"

namespace labour_test {
namespace {

using namespace plant;

constexpr int kWorker = 7001, kNoted = 7002;

// The day as the history names it, in English whatever the locale.
std::string dayLabel(const QDate& day) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // 10 March 2026 becomes 2026-Mar-10-Tue. Both tables start at index 0, while month() and
    // dayOfWeek() count from 1 with Monday as 1.
    return QStringLiteral("%1-%2-%3-%4")
        .arg(day.year())
        .arg(QLatin1String(months[day.month() - 1]))
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(weekdays[day.dayOfWeek() - 1]))
        .toStdString();
}

std::vector<wire::Param> historyParams(int employee, int display) {
    return {intParam("EMPLOYEE1", employee), intParam("EMPLOYEE2", employee), intParam("DISPTYPE", display)};
}

class HistoryAndNotes : public LabourSuite {
protected:
    void populate(LabourPlant& p) override {
        p.worker(kWorker);
        p.work(kWorker, {p.at(0, 6), Interval, 3600});
        // Written ahead of the 06:00 rows of the same day, so the expected order has to come from
        // sorting by start time, not from the order of insertion.
        p.work(kWorker, {p.at(2, 10), Interval, 5400, Packing, 3, 4, 301, 8, "PAYROLL"});
        // The day's summary adds 14400 seconds twice and 5400 once: 34200 seconds, or 9.50 hours,
        // although the details listed under it come to 5.50.
        p.work(kWorker, {p.at(2, 6), Interval, 14400});
        p.work(kWorker, {p.at(2, 6), Interval, 14400});  // the same row twice: shown once, summed twice
        p.work(kWorker, {p.at(2, 5), Live});             // punches are no history
        p.work(kWorker, {p.at(30, 6), Interval, 900});
        // One day beyond the history's reach: the row 30 days back is expected, this one is not.
        p.work(kWorker, {p.at(31, 6), Interval, 900});
        p.worker(kNoted);
        const QDate yearAgo = p.today().addYears(-1);
        // Today's two notes share a date, so only the modified time can put the late one first.
        // Authors are written padded to eight characters, the form in which they are read back.
        for (const auto& [day, text, time, author] : std::vector<std::tuple<QDate, QString, QTime, QString>>{
                 {yearAgo, "exactly a year", QTime(9, 0), "HR      "},
                 {yearAgo.addDays(-1), "a day too old", QTime(9, 0), "SUPER   "},
                 {p.today(), "today early", QTime(7, 0), "SUPER   "},
                 {p.today(), "today late", QTime(15, 0), "HR      "}})
            rig->exec(
                "INSERT INTO worker_note (employee, note_date, comment, modified, modifier) VALUES (?, ?, ?, ?, ?)",
                {kNoted, day, text, QDateTime(day, time), author});
    }

    std::vector<std::string> noteTexts() {
        return columnText(rig->open("D0023_WorkerNotes", {intParam("EMPLOYEE", kNoted)}), "COMMENT");
    }
};

TEST_P(HistoryAndNotes, HistoryShowsEachDaySummaryAboveItsDetailsNewestDayFirst) {
    const wire::Rows rows = rig->open("D0022_WorkHistory", historyParams(kWorker, 1));
    EXPECT_EQ(columnNames(rows),
              (std::vector<std::string>{"STARTING", "STARTTIME", "ACTIVITY", "ACTIVITYNAME", "GHNAME", "PHNAME", "PATH",
                                        "STATION", "MODIFIER", "TIMETYPE", "GHN", "PHN", "HOURS_WORKED"}));
    const auto day = [&](int back) { return plant->today().addDays(-back); };
    const auto stamp = [&](int back, const char* time) {
        return day(back).toString(Qt::ISODate).toStdString() + "T" + time;
    };
    // STARTING, STARTTIME, ACTIVITYNAME, GHNAME, PATH, MODIFIER, TIMETYPE, GHN, HOURS_WORKED
    const std::vector<std::vector<std::string>> expected = {
        {"", "", dayLabel(day(0)), "", "", "", "2", "0", "1.00"},
        {stamp(0, "06:00:00.000"), "06:00:00", "Harvesting", "GH2", "201", "CLOCK", "1", "2", "1.00"},
        {"", "", dayLabel(day(2)), "", "", "", "2", "0", "9.50"},
        {stamp(2, "06:00:00.000"), "06:00:00", "Harvesting", "GH2", "201", "CLOCK", "1", "2", "4.00"},
        {stamp(2, "10:00:00.000"), "10:00:00", "Packing", "GH3", "301", "PAYROLL", "1", "3", "1.50"},
        {"", "", dayLabel(day(30)), "", "", "", "2", "0", "0.25"},
        {stamp(30, "06:00:00.000"), "06:00:00", "Harvesting", "GH2", "201", "CLOCK", "1", "2", "0.25"},
    };
    // Names the columns in the order of the cells in each expected row, so the two lists must
    // change together.
    const std::vector<std::string> columns = {"STARTING", "STARTTIME", "ACTIVITYNAME", "GHNAME",      "PATH",
                                              "MODIFIER", "TIMETYPE",  "GHN",          "HOURS_WORKED"};
    // Fatal on a mismatch, because the loop uses one row number to index both sides.
    ASSERT_EQ(rows.rowCount(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r)
        for (std::size_t c = 0; c < columns.size(); ++c)
            EXPECT_EQ(cellText(rows, r, columns[c]), expected[r][c]) << "row " << r << " " << columns[c];
    // Row 0 is today's summary. It stands for no single activity or station, so both cells must be
    // null, and neither column is among those compared above.
    EXPECT_TRUE(rows.isNull(0, std::size_t(rows.columnIndex("ACTIVITY"))));
    EXPECT_TRUE(rows.isNull(0, std::size_t(rows.columnIndex("STATION"))));
}

// The days are those of the summary rows in display type 1, with the detail rows left out; a
// TIMETYPE of 2 marks a summary.
TEST_P(HistoryAndNotes, HistoryOfDisplayType2IsOneRowPerWorkedDay) {
    const wire::Rows rows = rig->open("D0022_WorkHistory", historyParams(kWorker, 2));
    EXPECT_EQ(columnText(rows, "ACTIVITYNAME"),
              (std::vector<std::string>{dayLabel(plant->today()), dayLabel(plant->today().addDays(-2)),
                                        dayLabel(plant->today().addDays(-30))}));
    EXPECT_EQ(columnText(rows, "TIMETYPE"), (std::vector<std::string>{"2", "2", "2"}));
}

TEST_P(HistoryAndNotes, NotesReachBackExactlyOneYearNewestFirst) {
    EXPECT_EQ(noteTexts(), (std::vector<std::string>{"today late", "today early", "exactly a year"}));
    const wire::Rows rows = rig->open("D0023_WorkerNotes", {intParam("EMPLOYEE", kNoted)});
    EXPECT_EQ(columnNames(rows), (std::vector<std::string>{"EMPLOYEE", "NOTEDATE", "COMMENT", "MODIFIED", "MODIFIER"}));
    EXPECT_EQ(cellText(rows, 0, "MODIFIER"), "HR      ");
}

TEST_P(HistoryAndNotes, AddedNoteIsListedAndOnlyAnExactMatchDeletesIt) {
    const QDate day = plant->today().addDays(-3);
    const std::vector<wire::Param> add = {intParam("EMPLOYEE", kNoted),
                                          {"COMMENT", wire::Value::string("Grüße, ünïcode ✓", wire::Type::WideString)},
                                          dateParam("NOTEDATE", day),
                                          textParam("MODIFIER", "SUPER")};
    ASSERT_EQ(rig->call("D0024_AddWorkerNote", "execute", add).status, 200);
    const wire::Rows rows = rig->open("D0023_WorkerNotes", {intParam("EMPLOYEE", kNoted)});
    ASSERT_EQ(rows.rowCount(), 4u);
    // Three days back puts the new note after the two of today and before the one a year old,
    // hence index 2.
    EXPECT_EQ(cellText(rows, 2, "COMMENT"), "Grüße, ünïcode ✓");
    EXPECT_EQ(cellText(rows, 2, "MODIFIER"), "SUPER   ");
    // No time was sent, so this is the server's own stamp. A delete has to repeat it to the
    // millisecond, so the text is kept just as it was received.
    const std::string modified = cellText(rows, 2, "MODIFIED");
    EXPECT_LE(std::abs(QDateTime::fromString(QString::fromStdString(modified), Qt::ISODateWithMs)
                           .secsTo(QDateTime::currentDateTime())),
              60);
    const auto remove = [&](int employee, const QDate& noteDate, const std::string& stamp, const std::string& author) {
        return rig->call("D0025_DelWorkerNote", "execute",
                         {intParam("EMPLOYEE", employee),
                          dateParam("NOTEDATE", noteDate),
                          {"MODIFIED", wire::Value::dateTime(stamp)},
                          textParam("MODIFIER", author)});
    };
    const QDateTime later = QDateTime::fromString(QString::fromStdString(modified), Qt::ISODateWithMs).addMSecs(1);
    // Each attempt differs from the stored note in one value: the employee, the day, or the stamp
    // by a single millisecond. A delete that matches nothing still answers 200, so only the count
    // shows that the note is still there.
    for (const auto& answer :
         {remove(kWorker, day, modified, "SUPER   "), remove(kNoted, day.addDays(1), modified, "SUPER   "),
          remove(kNoted, day, later.toString("yyyy-MM-ddTHH:mm:ss.zzz").toStdString(), "SUPER   ")}) {
        EXPECT_EQ(answer.status, 200) << answer.error();
        // All three calls are made while the list is built, before the first pass, so this count
        // is taken after the last of them every time.
        EXPECT_EQ(noteTexts().size(), 4u);
    }
    // The session is SUPER's: another author's name is refused.
    EXPECT_EQ(remove(kNoted, day, modified, "HR      ").status, 403);
    EXPECT_EQ(noteTexts().size(), 4u);
    EXPECT_EQ(remove(kNoted, day, modified, "SUPER   ").status, 200);
    // The plant is back to its three listed notes, which the test of the one-year reach depends
    // on.
    EXPECT_EQ(noteTexts(), (std::vector<std::string>{"today late", "today early", "exactly a year"}));
}

TEST_P(HistoryAndNotes, AFailedNoteWritesNothing) {
    // Counts the whole table, so a note stored under another worker or author would show as well.
    const int before = rig->scalar("SELECT COUNT(*) FROM worker_note").toInt();
    const auto add = [&](int employee, const std::string& comment, const std::string& author) {
        return rig->call("D0024_AddWorkerNote", "execute",
                         {intParam("EMPLOYEE", employee),
                          {"COMMENT", wire::Value::string(comment, wire::Type::WideString)},
                          dateParam("NOTEDATE", plant->today()),
                          textParam("MODIFIER", author)});
    };
    // Each of the three calls spoils one value and keeps the others valid: a comment of 501
    // characters, an author of ten, and an employee that does not exist.
    EXPECT_EQ(add(kNoted, std::string(501, 'x'), "SUPER").status, 400);
    EXPECT_EQ(add(kNoted, "fine", "SUPERVISOR").status, 400) << "authors are kept in eight characters";
    EXPECT_EQ(add(424242, "fine", "SUPER").status, 403) << "no such worker among the visible ones";
    EXPECT_EQ(rig->scalar("SELECT COUNT(*) FROM worker_note").toInt(), before);
}

LABOUR_ENGINES(HistoryAndNotes);

}  // namespace
}  // namespace labour_test
