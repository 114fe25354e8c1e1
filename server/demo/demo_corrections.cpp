/*
 * Reads back the punches in work_data and adds the traces of a supervisor's work: audit rows,
 * reviews, a few deleted punches and a few moved ones. writeCorrections makes four passes, each
 * reading through selected, and needs work_data to be filled first; with no matching punches it
 * writes nothing. The pass that audits added and voided punches must come first, because the later
 * ones change the same table. The pass over late starts comes last and so sees the moved punches
 * at their corrected times.
 */
#include "demo/demo_corrections.h"

#include "demo/demo_workforce.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {

constexpr int kForgot = 1, kClockFault = 3, kSupervisorCorrection = 4;
constexpr int kLateGraceSeconds = 5 * 60;

const char* reasonText(int reason) {
    switch (reason) {
    case kForgot: return "Forgot to punch";
    case 2: return "Wrong activity";
    case kClockFault: return "Clock fault";
    default: return "Supervisor correction";
    }
}

// Returns a query that has run but stands before its first row, so callers must call next() before
// reading values. Forward-only mode has to be set before the query runs, and it means that rows
// can be read only once, in order.
QSqlQuery selected(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) throw DemoError(QStringLiteral("Cannot prepare %1: %2").arg(sql, query.lastError().text()));
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw DemoError(QStringLiteral("Cannot read %1: %2").arg(sql, query.lastError().text()));
    return query;
}

// One row of punch_audit. The before values are null for an added punch, and newWorkId is set only
// when a change made a second work_data row. Callers fill it by position, so the order of the
// fields matters.
struct Audit {
    QString action;
    qlonglong workId;
    QVariant newWorkId;
    int employee;
    QDateTime stamp;
    int reason;
    QString comment;
    QVariant beforeStarting, beforeActivity, beforeType;
    QVariant afterStarting, afterActivity, afterType;
};

// The list follows the column order of the audits writer, which is not the field order of Audit:
// the action comes first in the struct but fourth in the table.
void writeAudit(TableWriter& writer, const Audit& a) {
    writer.add({a.workId, a.newWorkId, a.employee, a.action, QStringLiteral("SUPER"), a.stamp, a.reason,
                QString::fromLatin1(reasonText(a.reason)), a.comment, a.beforeStarting, a.beforeActivity,
                a.beforeType, a.afterStarting, a.afterActivity, a.afterType});
}

// A null QVariant is bound as SQL NULL.
const QVariant kNone = QVariant();

}  // namespace

void writeCorrections(DemoContext& context) {
    const QSqlDatabase& db = context.db;
    const QDate since = context.today.addDays(-21);
    // Used for the four placeholders below in this order. The upper date is exclusive, so today's
    // punches get no audit row.
    const QVariantList range{since, context.today, demo_worker::First, demo_worker::Last};
    TableWriter audits(db, QStringLiteral("punch_audit"),
                       {"work_id", "new_work_id", "employee", "action", "username", "stamp", "reason", "reason_text",
                        "comment", "before_starting", "before_activity", "before_timetype", "after_starting",
                        "after_activity", "after_timetype"});
    // The supervisor's own punches were added with a reason; the voided
    // double taps were voided for a clock fault.
    QSqlQuery added = selected(db,
                               QStringLiteral("SELECT work_id, employee, starting, activity, modified, timetype "
                                              "FROM work_data WHERE timetype < 1 AND start_date >= ? "
                                              "AND start_date < ? AND employee BETWEEN ? AND ? ORDER BY work_id"),
                               range);
    // Must run before punches are moved further down. A move leaves an old row with timetype -11
    // and a new row whose modified time differs from its start, which this loop would take for one
    // more VOID and one more ADD.
    while (added.next()) {
        const qlonglong workId = added.value(0).toLongLong();
        const int employee = added.value(1).toInt();
        const QDateTime starting = added.value(2).toDateTime();
        const QVariant activity = added.value(3);
        // A negative timetype marks a voided punch. The audit shows it going from 0 to -11 with
        // time and activity unchanged, half an hour after the punch.
        if (added.value(5).toInt() < 0)
            writeAudit(audits, {"VOID", workId, kNone, employee, starting.addSecs(1800), kClockFault,
                                QStringLiteral("Double tap"), starting, activity, 0, starting, activity, -11});
        else if (added.value(4).toDateTime() != starting)
            writeAudit(audits, {"ADD", workId, kNone, employee, added.value(4).toDateTime(),
                                workId % 2 ? kForgot : kSupervisorCorrection, QStringLiteral(""), kNone, kNone, kNone,
                                starting, activity, 0});
    }

    // Missed punches: the last punch of a few days is gone; the supervisor
    // has seen half of them.
    const int missed[][2] = {{1013, 2}, {1021, 4}, {1030, 6}, {1033, 9}, {1047, 12}, {1052, 15}};
    TableWriter reviews(db, QStringLiteral("exception_review"),
                        {"employee", "work_day", "kind", "username", "reviewed", "note"});
    for (std::size_t i = 0; i < std::size(missed); ++i) {
        const int employee = missed[i][0];
        const QDate day = context.today.addDays(-missed[i][1]);
        // The window count repeats the day's number of punches on each row, so the first row gives
        // both the latest punch and the total.
        QSqlQuery last = selected(db,
                                  QStringLiteral("SELECT work_id, COUNT(*) OVER () FROM work_data WHERE employee = ? "
                                                 "AND start_date = ? AND timetype = 0 ORDER BY starting DESC"),
                                  {employee, day});
        // Only a day with an even number of punches is used, so that removing the last one leaves
        // an odd number: 4 punches become 3. A day without punches, or with an odd number already,
        // is left as it is.
        if (!last.next() || last.value(1).toInt() % 2 != 0) continue;
        const qlonglong workId = last.value(0).toLongLong();
        // Ends the read before the row it stands on is deleted.
        last.finish();
        execDemo(db, QStringLiteral("DELETE FROM work_data WHERE work_id = ?"), {workId});
        // Entries 0, 2 and 4 of the list are reviewed on the next morning; the others stay open.
        // The shortest distance is 2 days, so no review falls later than yesterday.
        if (i % 2 == 0)
            reviews.add({employee, day, QStringLiteral("MISSED"), QStringLiteral("SUPER"),
                         QDateTime(day.addDays(1), QTime(7, 30)), QStringLiteral("Left by the back gate")});
    }

    // Punches moved to the right time: voided and added again, linked.
    const int changed[][2] = {{1014, 3}, {1027, 5}, {1041, 8}};
    for (const auto& [employee, back] : changed) {
        const QDate day = context.today.addDays(-back);
        QSqlQuery first = selected(db,
                                   QStringLiteral("SELECT work_id, starting, activity FROM work_data WHERE employee = ? "
                                                  "AND start_date = ? AND timetype = 0 ORDER BY starting"),
                                   {employee, day});
        if (!first.next()) continue;
        const qlonglong old = first.value(0).toLongLong();
        const QDateTime starting = first.value(1).toDateTime();
        const QVariant activity = first.value(2);
        first.finish();
        // The first punch of the day moves ten minutes earlier, for example from 07:00 to 06:50.
        const QDateTime corrected = starting.addSecs(-10 * 60);
        const QDateTime when(day, QTime(16, 5));
        // The old row stays in the table with timetype -11, and the copy below takes its place.
        // The audit row links the two through work_id and new_work_id.
        execDemo(db, QStringLiteral("UPDATE work_data SET timetype = -11 WHERE work_id = ?"), {old});
        QSqlQuery copy(db);
        // The source row is voided by now, so timetype is written as a literal 0 and not copied.
        // The placeholders are, in order, the new start, the new end, the modified time and the
        // old work id; start and end get the same corrected time.
        copy.prepare(QStringLiteral(
            "INSERT INTO work_data (employee, starting, start_date, ending, end_date, fiscal_year, week_number, "
            "duration, duration_secs, activity, greenhouse, phase, path, station, shift, team, timetype, units, skill, "
            "sku, modifier, modified) SELECT employee, ?, start_date, ?, end_date, fiscal_year, week_number, "
            "duration, 0, activity, greenhouse, phase, path, station, shift, team, 0, 0, 1, '', 'SUPER', ? "
            "FROM work_data WHERE work_id = ?"));
        for (const QVariant& value : QVariantList{corrected, corrected, when, old}) copy.addBindValue(value);
        if (!copy.exec()) throw DemoError(QStringLiteral("Cannot correct a punch: %1").arg(copy.lastError().text()));
        writeAudit(audits, {"CHANGE", old, copy.lastInsertId(), employee, when, kSupervisorCorrection,
                            QStringLiteral("Clocked in at the far gate"), starting, activity, 0, corrected, activity,
                            0});
    }

    // Some late starts of the last two weeks were looked at.
    QSqlQuery starts = selected(db,
                                QStringLiteral("SELECT employee, start_date, MIN(starting), MIN(shift) FROM work_data "
                                               "WHERE timetype = 0 AND start_date >= ? AND start_date < ? "
                                               "AND employee BETWEEN ? AND ? GROUP BY employee, start_date "
                                               "ORDER BY start_date, employee"),
                                {context.today.addDays(-14), context.today, demo_worker::First, demo_worker::Last});
    while (starts.next()) {
        const QDateTime first = starts.value(2).toDateTime();
        const QDateTime due(first.date(), demoShift(starts.value(3).toInt()).start);
        // With a shift start of 07:00, an arrival at 07:05:00 is still in time and one at 07:05:01
        // is late. Early arrivals give a negative difference and are skipped too. The draw is made
        // only for late starts, and about 40 in 100 of them get a review.
        if (due.secsTo(first) <= kLateGraceSeconds || !context.random.chance(40)) continue;
        reviews.add({starts.value(0), starts.value(1), QStringLiteral("LATE"), QStringLiteral("SUPER"),
                     first.addSecs(3600), QStringLiteral("Bus was late")});
    }
}
