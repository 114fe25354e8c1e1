/*
 * Generates demo SQLite databases in temporary folders and checks with SQL that they hold the rows
 * the server's providers need. Single tests cover repeatability, refusal to overwrite, login
 * passwords and a run at a fixed time of day. The DemoFacts cases run once for each listed date
 * and share one database per date, built by whichever case asks for it first. These cases only
 * read, so their order does not matter. Expected values are worked out from the case's day, while
 * employee numbers and counts are fixed by the generator and must change together with it.
 */
#include "demo/demo_data.h"
#include "sqlite_file.h"
#include "wire/reference_code.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sodium.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// Names the day in the message of a failed case.
void PrintTo(const QDate& day, std::ostream* out) {
    *out << (day.isValid() ? day.toString(Qt::ISODate).toStdString() : "today");
}

namespace {

// Members are destroyed in reverse order, so the database is closed before the temporary folder
// that holds it is removed. Keep `file` below `folder`.
struct DemoFile {
    QTemporaryDir folder;
    QString path;
    QString output;
    std::unique_ptr<SqliteFile> file;
};

// A demo database around `day`; an invalid day takes today through the
// function the server calls.
std::unique_ptr<DemoFile> makeDemo(unsigned seed, const QDate& day) {
    auto demo = std::make_unique<DemoFile>();
    demo->path = demo->folder.filePath("demo.db");
    // The stream writes into the string on the heap, so the printed text can still be read after
    // this function returns and the stream is gone.
    QTextStream out(&demo->output);
    QString error;
    const bool made = day.isValid() ? createDemoDatabase(demo->path, seed, day, out, &error)
                                    : createDemoDatabase(demo->path, seed, out, &error);
    // An ASSERT macro needs a function returning void, so a failure here is recorded with its
    // message and the function carries on to open the path.
    EXPECT_TRUE(made) << error.toStdString();
    demo->file = std::make_unique<SqliteFile>(demo->path);
    return demo;
}

// Every value of every table in insertion order; the password hashes carry a
// random salt by design and are left out.
QByteArray contentHash(SqliteFile& file) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& table : sqliteObjects(file, "table")) {
        QSqlQuery query(file.db());
        // A table name cannot be bound as a parameter, so it is put into the text. Without ORDER
        // BY the row order would be left to SQLite and equal contents could hash differently.
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table)));
        hash.addData(table.toUtf8());
        while (query.next()) {
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i) {
                // Salted hashes, and when the schema steps ran, differ between two runs.
                if (record.fieldName(i) == "password_hash" || record.fieldName(i) == "applied") continue;
                hash.addData(query.value(i).toByteArray());
                // The separator marks where a value ends. Without it the neighbours "ab", "c" and
                // "a", "bc" would feed the same bytes to the hash.
                hash.addData(QByteArrayView("\x1f", 1));
            }
        }
    }
    return hash.result();
}

// The day is fixed so that both runs share it even when the test crosses midnight. The second half
// shows that the seed really reaches the contents, which a generator ignoring it would fail.
TEST(DemoDatabase, SameSeedAndDayGiveTheSameContentAndAnotherSeedDoesNot) {
    const QDate day(2026, 5, 20);
    const auto first = makeDemo(1, day);
    const auto again = makeDemo(1, day);
    const auto other = makeDemo(2, day);
    EXPECT_EQ(contentHash(*first->file), contentHash(*again->file));
    EXPECT_NE(contentHash(*first->file), contentHash(*other->file));
}

// Creation must fail for a path that already exists, be it a file or a folder, and must leave the
// file's bytes as they were. The error has to name the path.
TEST(DemoDatabase, RefusesToOverwriteAnExistingFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath("plant.db");
    {
        // The inner block closes the file before the generator sees it, so the bytes are on disk
        // by then and no handle of the test is still open.
        QFile existing(path);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("precious");
    }
    QString output;
    QTextStream out(&output);
    QString error;
    EXPECT_FALSE(createDemoDatabase(path, 1, out, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("precious"));

    // The folder itself serves as an existing path that is not a regular file.
    EXPECT_FALSE(createDemoDatabase(folder.path(), 1, out, &error));
    EXPECT_TRUE(error.contains(folder.path())) << error.toStdString();
}

// Ties three things together for each user: the line printed for the reader, the stored hash, and
// the password that verifies against it.
TEST(DemoDatabase, PrintsItsUsersWhosePasswordsVerify) {
    const auto demo = makeDemo(1, QDate(2026, 5, 20));
    for (const auto& [user, password] : {std::pair{"SUPER", "super-demo"}, std::pair{"SCOUT", "scout-demo"}}) {
        EXPECT_TRUE(demo->output.contains(QStringLiteral("%1 / %2").arg(user, password))) << demo->output.toStdString();
        const QStringList hashes = demo->file->column("SELECT password_hash FROM app_user WHERE username = ?", {user});
        // Stops the test before first() would be called on an empty list, and also fails if a user
        // name occurs twice.
        ASSERT_EQ(hashes.size(), 1) << user;
        const QByteArray hash = hashes.first().toLatin1();
        EXPECT_TRUE(hash.startsWith("$argon2id$")) << user;
        // libsodium returns 0 for a match and reads the settings and the salt out of the hash
        // string itself, so the random salt does not matter here.
        EXPECT_EQ(crypto_pwhash_str_verify(hash.constData(), password, strlen(password)), 0) << user;
        // The counter-check: a wrong password, 5 characters long, must give something other than
        // 0.
        EXPECT_NE(crypto_pwhash_str_verify(hash.constData(), "wrong", 5), 0) << user;
    }
}

// Passes the time of day explicitly, so the state of a half-finished working day can be checked at
// whatever hour the test runs.
TEST(DemoDatabase, AtNineInTheMorningTodaysWorkEndsAtNine) {
    const QDateTime now(QDate(2026, 5, 20), QTime(9, 0));
    auto demo = std::make_unique<DemoFile>();
    demo->path = demo->folder.filePath("demo.db");
    QTextStream out(&demo->output);
    QString error;
    ASSERT_TRUE(createDemoDatabase(demo->path, 1, now, DemoScale::demo(), out, &error)) << error.toStdString();
    // Declared after `demo`, so it is closed before the temporary folder goes.
    SqliteFile file(demo->path);
    const QVariantList today{now.date()};
    // Counts today's rows that meet a further condition. The date fills the first placeholder and
    // `values` the ones after it, so the condition's own question marks must follow the order of
    // that list.
    const auto count = [&](const char* where, const QVariantList& values = {}) {
        return file
            .column(QStringLiteral("SELECT COUNT(*) FROM work_data WHERE start_date = ? AND ") + QLatin1String(where),
                    today + values)
            .value(0)
            .toInt();
    };
    // Four values are bound in all, the date and three times nine o'clock. A comparison with NULL
    // is not true in SQL, so a row whose ending is still NULL is not counted by that part.
    EXPECT_EQ(count("(starting > ? OR modified > ? OR ending > ?)", {now, now, now}), 0);
    // The late shift starts at two: nobody on it has punched yet.
    EXPECT_EQ(count("shift = 2"), 0);
    // The day shift is at work: punched in, its intervals not all closed yet.
    EXPECT_GT(count("shift = 1 AND timetype = 0"), 10);
    EXPECT_EQ(count("employee = 1001 AND timetype <= 0"), 2);  // 06:00 and the voided 06:02; 10:00 is to come
}

// The facts the labour, IPM and menu providers are tried against, on days
// around the turns of the year as well as today.
class DemoFacts : public testing::TestWithParam<QDate> {
protected:
    // An invalid parameter stands for today; the other parameters are used as they are. Expected
    // dates are derived from this, not from the raw parameter.
    QDate day() const { return GetParam().isValid() ? GetParam() : QDate::currentDate(); }

    // One database per day for all the cases; closed before the application object goes.
    static std::map<QDate, std::unique_ptr<DemoFile>>& made() {
        // Being static, the map outlives the fixture object, which GoogleTest creates anew for
        // each case. That is what lets the cases share a database.
        static std::map<QDate, std::unique_ptr<DemoFile>> databases;
        return databases;
    }
    static void TearDownTestSuite() { made().clear(); }

    SqliteFile& db() {
        // Looking up a missing day inserts a null pointer, which the next line fills. The key is
        // the raw parameter, so the invalid date has an entry of its own even if today equals one
        // of the listed days.
        auto& demo = made()[GetParam()];
        if (!demo) demo = makeDemo(1, GetParam());
        return *demo->file;
    }

    // Counts an employee's rows on the day. `typeTest` is pasted in as SQL, so it must be a
    // complete condition; "1 = 1" means no restriction.
    int workRows(int employee, const QString& typeTest) {
        return db().count(
            QStringLiteral("SELECT COUNT(*) FROM work_data WHERE employee = ? AND start_date = ? AND %1").arg(typeTest),
            {employee, day()});
    }
    // Adds up the worked intervals, timetype 1. SUM over no rows is NULL, which COALESCE turns
    // into 0.
    int secondsWorked(int employee) {
        return db().count(
            "SELECT COALESCE(SUM(duration_secs), 0) FROM work_data "
            "WHERE employee = ? AND start_date = ? AND timetype = 1",
            {employee, day()});
    }
};

// The weeks must start on 1 January of the previous year, for example 2022-01-01 for the day
// 2023-01-01, and reach beyond 31 December of the day's own year.
TEST_P(DemoFacts, FiscalWeeksRunWithoutGapsOverLastAndThisYear) {
    // Both lists are sorted by start date, so the same index in each belongs to the same week.
    const QStringList starts = db().column("SELECT start_date FROM period WHERE category = 'WKS' ORDER BY start_date");
    const QStringList ends = db().column("SELECT end_date FROM period WHERE category = 'WKS' ORDER BY start_date");
    ASSERT_FALSE(starts.isEmpty());
    EXPECT_EQ(starts.first(), QDate(day().year() - 1, 1, 1).toString(Qt::ISODate));
    // ISO dates compare as text in the same order as dates, so strings are enough here.
    EXPECT_GT(ends.last(), QDate(day().year(), 12, 31).toString(Qt::ISODate));
    // Each week must begin the day after the one before it ends. A gap and an overlap both fail.
    for (qsizetype i = 1; i < starts.size(); ++i)
        EXPECT_EQ(QDate::fromString(starts[i], Qt::ISODate), QDate::fromString(ends[i - 1], Qt::ISODate).addDays(1))
            << starts[i].toStdString();

    const QStringList thisWeek = db().column(
        "SELECT fiscal_year FROM period WHERE category = 'WKS' AND start_date <= ? AND end_date >= ?", {day(), day()});
    // Comparing with a one-element list checks two things: exactly one week covers the day, and
    // its fiscal year is the calendar year, even on 31 December.
    EXPECT_EQ(thisWeek, QStringList{QString::number(day().year())});
    EXPECT_GT(db().count("SELECT COUNT(*) FROM path p JOIN period w ON w.fiscal_year = p.fiscal_year "
                         "AND w.week_number = p.week_number WHERE w.category = 'WKS' AND w.start_date <= ? "
                         "AND w.end_date >= ?",
                         {day(), day()}),
              0);
    // The self-join counts the greenhouses present in both years.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM greenhouse a JOIN greenhouse b ON b.greenhouse = a.greenhouse "
                         "WHERE a.fiscal_year = ? AND b.fiscal_year = ?",
                         {day().year(), day().year() - 1}),
              5);
}

// Each employee number stands for one case of the worker list. Rows with timetype 0 are live
// punches, negative ones are voided, and 1 marks a worked interval.
TEST_P(DemoFacts, TodaysPunchesCoverTheWorkerListCases) {
    EXPECT_EQ(workRows(1001, "timetype = 0"), 2);
    EXPECT_EQ(workRows(1001, "timetype < 0"), 1);
    // One row below 1 and, on the next line, none at 0 together mean that this employee's only
    // punch is a voided one.
    EXPECT_EQ(workRows(1002, "timetype < 1"), 1);
    EXPECT_EQ(workRows(1002, "timetype = 0"), 0);
    // 27060 seconds are 7 hours 31 minutes, one minute more than the 27000 seconds, or 7.5 hours,
    // of employee 1004.
    EXPECT_EQ(secondsWorked(1003), 27060);
    EXPECT_EQ(secondsWorked(1004), 27000);
    EXPECT_EQ(workRows(1010, "1 = 1"), 0);
    EXPECT_GT(workRows(1012, "timetype < 1"), 0);
    EXPECT_EQ(db().column("SELECT lookup FROM shared_lookup WHERE group_type = 204 ORDER BY lookup"),
              (QStringList{"1012", "1026"}));

    // The scout's latest live punch is today and a voided one follows it.
    const QStringList lastLive = db().column(
        "SELECT MAX(w.starting) FROM work_data w JOIN employee e ON e.employee = w.employee "
        "WHERE e.login_account = 'SCOUT' AND w.timetype = 0");
    // MAX without GROUP BY gives one row even when nothing matches, so it is the date check on the
    // next line that notices a missing punch.
    ASSERT_EQ(lastLive.size(), 1);
    EXPECT_TRUE(lastLive.first().startsWith(day().toString(Qt::ISODate))) << lastLive.first().toStdString();
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM work_data WHERE employee = 1045 AND timetype < 0 AND starting > ?",
                         {lastLive.first()}),
              1);
}

TEST_P(DemoFacts, AssignmentsNotesAndHistoryAroundToday) {
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM team_assignment WHERE employee = 1006 AND start_date > ?", {day()}), 1);
    // Exactly one assignment starts later than 30 days before the day.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM team_assignment WHERE employee = 1005 AND start_date > ?",
                         {day().addDays(-30)}),
              1);
    // From 29 February, addYears falls back to 28 February, so for 2028-02-29 this looks at
    // 2027-02-28 and the next check at 2027-02-27.
    EXPECT_GT(db().count("SELECT COUNT(*) FROM worker_note WHERE note_date = ?", {day().addYears(-1)}), 0);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM worker_note WHERE note_date = ? AND employee = 1001",
                         {day().addYears(-1).addDays(-1)}),
              1);
    // Notes reach back 13 months at the most. For 2026-12-31 the limit is 2025-11-30, since
    // November has no 31st.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM worker_note WHERE note_date < ?", {day().addMonths(-13)}), 0);
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM worker_note WHERE length(modifier) <> 8"), 0);
    // 900 seconds are a quarter of an hour, so some durations must not be whole quarters; 27060,
    // for one, leaves 60.
    EXPECT_GT(db().count("SELECT COUNT(*) FROM work_data WHERE timetype = 1 AND duration_secs % 900 <> 0"), 0);
    EXPECT_GT(db().count("SELECT COUNT(*) FROM work_data WHERE timetype = -11 AND start_date < ?", {day()}), 0);
    // Work history goes back 39 days, the 39th included: for 2026-12-31 the earliest date allowed
    // is 2026-11-22. Employee 1040, checked below, is the exception with much older work.
    EXPECT_EQ(
        db().count("SELECT COUNT(*) FROM work_data WHERE start_date < ? AND employee <> 1040", {day().addDays(-39)}),
        0);
    EXPECT_EQ(db().column("SELECT MAX(start_date) FROM work_data WHERE employee = 1020 AND timetype = 1"),
              QStringList{day().addDays(-10).toString(Qt::ISODate)});
    EXPECT_EQ(db().column("SELECT MAX(start_date) FROM work_data WHERE employee = 1040 AND timetype = 1"),
              QStringList{day().addDays(-400).toString(Qt::ISODate)});
    // Dates stored by the demo compare equal to dates a provider binds.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM work_data WHERE substr(starting, 1, 10) <> start_date"), 0);

    // Counts active workers whose latest assignment on or before the day is to a team SUPER may
    // see. Later assignments are ignored, so a planned move does not count yet. The bounds below
    // allow 26 to 39.
    const int visible = db().count(
        "SELECT COUNT(*) FROM worker w WHERE w.status = 1 AND (SELECT t.team FROM team_assignment t "
        "WHERE t.employee = w.employee AND t.start_date <= ? ORDER BY t.start_date DESC LIMIT 1) IN "
        "(SELECT submodule FROM module_access WHERE username = 'SUPER' AND module = -5)",
        {day()});
    EXPECT_GT(visible, 25);
    EXPECT_LT(visible, 40);
}

TEST_P(DemoFacts, MenuLookupsAndKeysAreWhole) {
    EXPECT_EQ(db().column("SELECT g.name FROM module m JOIN module_group mg ON mg.module = m.module "
                          "JOIN menu_group g ON g.mgroup = mg.mgroup WHERE m.client_module = 999"),
              QStringList{"System Information"});
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM module_access a JOIN module m ON m.module = a.module "
                         "WHERE a.username = 'SUPER' AND m.client_module BETWEEN 1000 AND 1005"),
              3);
    EXPECT_EQ(db().column("SELECT a.module FROM module_access a WHERE a.username = 'SCOUT'"), QStringList{"217"});
    EXPECT_EQ(db().column("SELECT login_account FROM employee WHERE login_account IS NOT NULL ORDER BY 1"),
              (QStringList{"SCOUT", "SUPER"}));

    // Sixteen distinct numbers within a range of sixteen means that none is missing.
    EXPECT_EQ(db().count("SELECT COUNT(DISTINCT lookup) FROM shared_lookup WHERE group_type = 197 "
                         "AND lookup BETWEEN 1 AND 16"),
              16);
    // Exactly one entry occurs more than once with all four columns equal, so readers of the table
    // meet a duplicate.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM (SELECT 1 FROM shared_lookup GROUP BY group_type, lookup, "
                         "sort_order, response HAVING COUNT(*) > 1) d"),
              1);
    EXPECT_EQ(db().count("SELECT COUNT(DISTINCT group_type) FROM shared_lookup WHERE lookup = -1 "
                         "AND group_type IN (194, 198, 201, 207)"),
              4);
    // Looks for entries of group 2 without a counterpart in group 34. There must be none.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM plant_lookup s WHERE s.group_type = 2 AND NOT EXISTS "
                         "(SELECT 1 FROM plant_lookup p WHERE p.group_type = 34 AND p.lookup = s.lookup)"),
              0);
    EXPECT_GT(db().count("SELECT COUNT(*) FROM activity WHERE status <> 1"), 0);
    // The first eight hex digits are the first four bytes, which in a PNG file are 89 50 4E 47.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM logo WHERE substr(hex(logo_data), 1, 8) <> '89504E47'"), 0);
    EXPECT_EQ(db().column("PRAGMA foreign_key_check"), QStringList{});
}

TEST_P(DemoFacts, IpmRecordsOfSeveralUsersOverTwelveWeeksInTheirOwnRanges) {
    // A bare ISO date sorts before any time stamp of that date. Asking for stamps from `tomorrow`
    // on therefore leaves the whole of today inside the allowed range.
    const QString twelveWeeksAgo = day().addDays(-7 * 12).toString(Qt::ISODate);
    const QString tomorrow = day().addDays(1).toString(Qt::ISODate);
    const QString sixtyDaysAgo = day().addDays(-60).toString(Qt::ISODate);
    struct Fact {
        const char* what;
        const char* count;
        QVariantList values;
        bool some;  // more than none; else none at all
    };
    // Record and photo numbers are the reporter's employee number times 100000 plus a running
    // part, so employee 1045 owns 104500000 to 104599999. The limit of 21474 keeps whole ranges
    // within 32 bits: 21473 ends at 2147399999, while 21474 would run past 2147483647. Subtracting
    // 2 from the user count makes "more than none" mean at least three users.
    const Fact facts[] = {
        {"stamped outside the twelve weeks",
         "SELECT COUNT(*) FROM ipm_record WHERE ipmstamp < ? OR ipmstamp >= ?",
         {twelveWeeksAgo, tomorrow},
         false},
        {"numbered outside the reporter's range",
         "SELECT COUNT(*) FROM ipm_record WHERE ipmid / 100000 <> reportedemployee OR reportedemployee >= 21474",
         {},
         false},
        {"photos outside the reporters' ranges",
         "SELECT COUNT(*) FROM ipm_photo WHERE photo_id / 100000 NOT IN (SELECT reportedemployee FROM ipm_record)",
         {},
         false},
        {"links to no record",
         "SELECT COUNT(*) FROM ipm_photo_link l WHERE NOT EXISTS (SELECT 1 FROM ipm_record r WHERE r.ipmid = l.ipm_id)",
         {},
         false},
        {"photos linked to nothing",
         "SELECT COUNT(*) FROM ipm_photo p WHERE NOT EXISTS (SELECT 1 FROM ipm_photo_link l WHERE l.photo_id = "
         "p.photo_id)",
         {},
         false},
        {"users beyond two", "SELECT COUNT(DISTINCT modifier) - 2 FROM ipm_record", {}, true},
        {"open issues for the To-Do List",
         "SELECT COUNT(*) FROM ipm_record WHERE data2 IS NOT NULL AND resolution = '' AND ipmstamp >= ?",
         {sixtyDaysAgo},
         true},
        {"the scout's sticky cards of today",
         "SELECT COUNT(*) FROM ipm_record WHERE data2 IS NULL AND modifier = 'SCOUT' AND ipmstamp >= ?",
         {day().toString(Qt::ISODate)},
         true},
    };
    for (const Fact& fact : facts) {
        const int found = db().count(QString::fromLatin1(fact.count), fact.values);
        if (fact.some)
            EXPECT_GT(found, 0) << fact.what;
        else
            EXPECT_EQ(found, 0) << fact.what;
    }
    // The reference is computed again from the number. Only the first slash divides the pair,
    // since the second section runs to the end, so a slash inside a reference would be kept.
    for (const QString& pair : db().column("SELECT ipmid || '/' || ipmref FROM ipm_record"))
        EXPECT_EQ(QString::fromStdString(MakeReferenceCode(pair.section('/', 0, 0).toInt())), pair.section('/', 1))
            << pair.toStdString();
}

TEST_P(DemoFacts, IpmPhotosAreJpegsWithThumbnailsWithin512) {
    QSqlQuery query(db().db());
    ASSERT_TRUE(query.exec("SELECT photo, photo_tn FROM ipm_photo"));
    int photos = 0;
    while (query.next()) {
        const QImage photo = QImage::fromData(query.value(0).toByteArray(), "JPG");
        const QImage thumbnail = QImage::fromData(query.value(1).toByteArray(), "JPG");
        EXPECT_FALSE(photo.isNull());
        // An image that cannot be decoded has width 0 and fails here. The height only has an upper
        // bound, since it depends on the photo's shape.
        EXPECT_EQ(thumbnail.width(), 512);
        EXPECT_LE(thumbnail.height(), 512);
        ++photos;
    }
    // With no photos the loop would check nothing and pass, so the count is checked as well.
    EXPECT_GT(photos, 5);
}

// The invalid date means today. The others are the first and last day of a year, a day in the
// first week of January and a leap day.
INSTANTIATE_TEST_SUITE_P(Days, DemoFacts,
                         testing::Values(QDate(), QDate(2023, 1, 1), QDate(2026, 12, 31), QDate(2027, 1, 4),
                                         QDate(2028, 2, 29)),
                         [](const testing::TestParamInfo<QDate>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the date is written without dashes, as 20230101.
                             return info.param.isValid() ? info.param.toString("yyyyMMdd").toStdString()
                                                         : std::string("today");
                         });

}  // namespace
