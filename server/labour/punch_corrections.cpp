// Corrections of punches that stay on record: every add, void, restore and
// change writes, in the same transaction, an audit row with the punch as it
// was and as it became, the session's user, the server's time and a reason
// from the list. The acting user is the session's, never a parameter.
#include "binding.h"
#include "labour/code_rows.h"
#include "labour/labour_parts.h"
#include "labour/labour_sql.h"

#include <QStringList>

#include <optional>

namespace server::labour {
namespace {

using wire::Type;
using wire::Value;

constexpr int kCommentLength = 500;
// A change made from a change made from ... is followed this far back.
constexpr int kLongestHistory = 100;

// What a correction reads from a work_data row and carries into a copy of it. A timetype of 0 is a
// live punch, one below 0 a voided one. The day must be the date of starting, since insertPunch
// writes both as they are given.
struct Punch {
    long long workId = 0;
    long long employee = 0;
    QDateTime starting;
    QDate day;
    long long activity = 0, greenhouse = 0, phase = 0, path = 0, station = 0, shift = 0, team = 0;
    long long timetype = 0;
};

// Rows with timetype 1 or more, the worked intervals, are left out here, so the number of such a
// row is answered like an unknown one and cannot be corrected.
std::optional<Punch> punchOf(db::Connection& db, long long workId) {
    db::StatementLease query =
        runSql(db,
               "SELECT employee, starting, start_date, activity, greenhouse, phase, path, station, shift, team, "
               "timetype FROM work_data WHERE work_id = :WORKID AND timetype < 1",
               {Value::integer(workId)});
    if (!query->next()) return std::nullopt;
    Punch punch;
    punch.workId = workId;
    punch.employee = query->cell(0).integer;
    punch.starting = stampOf(query->cell(1));
    punch.day = dayOf(query->cell(2));
    // The order of these pointers must follow the select list from its fourth column on: cell 3 is
    // activity and cell 10 is timetype. A column added to one must be added to the other, and to
    // the loop's count.
    long long* const numbers[] = {&punch.activity, &punch.greenhouse, &punch.phase, &punch.path,
                                  &punch.station,  &punch.shift,      &punch.team,  &punch.timetype};
    for (int i = 0; i < 8; ++i) *numbers[i] = query->cell(3 + i).integer;
    return punch;
}

// The punch is loaded first because the visibility check needs its worker and its day. The caller
// must be allowed to see the worker on the day of the punch, not today.
Punch requirePunch(db::Connection& db, const Caller& caller, const Value& workId) {
    const std::optional<Punch> punch = punchOf(db, workId.integer());
    if (!punch) throw RequestError(404, "There is no punch " + std::to_string(workId.integer()) + ".");
    requireVisibleWorker(db, caller.username, punch->employee, punch->day.toString(Qt::ISODate).toStdString());
    return *punch;
}

// The text is carried along with the number because the audit row stores both; a later rewording
// in the list leaves old audit rows as they were.
struct Reason {
    long long number;
    std::string text;
};

// The reason must not be null here; the three commands refuse a null one before they call this.
Reason requireReason(db::Connection& db, const Value& reason) {
    db::StatementLease query =
        runSql(db, "SELECT response FROM punch_reason WHERE reason = :REASON", {Value::integer(reason.integer())});
    if (!query->next())
        throw RequestError(400, "The reason " + std::to_string(reason.integer()) +
                                    " is not in the list of LM_PunchReasons.");
    return {reason.integer(), textOf(query->cell(0)).toStdString()};
}

// A worker's team or shift on a day; 0 when he has none.
long long assignedOn(db::Connection& db, const char* table, const char* column, long long employee,
                     const QDate& day) {
    // Table and column are pasted into the statement, so they must be literals from the code, as
    // they are in the calls below. MAX picks the latest assignment that starts on or before the
    // day: with starts on the 1st and the 10th, the 9th still gets the first one.
    const std::string sql = std::string("SELECT ") + column + " FROM " + table +
                            " a WHERE a.employee = :EMPLOYEE AND a.start_date = (SELECT MAX(d.start_date) FROM " +
                            table + " d WHERE d.employee = :EMPLOYEE AND d.start_date <= :DAY)";
    db::StatementLease query = runSql(db, sql, {Value::integer(employee), dayValue(day)});
    return query->next() ? query->cell(0).integer : 0;
}

// Inserts a live punch; returns its number. A day outside the fiscal weeks
// is refused before anything is written.
// The time a write is stamped with: its press, for a write kept on the tablet.
QDateTime pressedOrNow(const ProviderCall& call) { return call.now.isValid() ? call.now : QDateTime::currentDateTime(); }

// Both callers run this inside their AllOrNothing block, so that the punch and its audit row are
// committed together. The workId and timetype of the punch passed in are ignored: the row gets a
// new number and is live.
long long insertPunch(const ProviderCall& call, const Punch& punch) {
    db::Connection& db = call.db;
    const Caller& caller = call.caller;
    // A day belongs to the week whose first and last day enclose it, both included. The row must
    // carry its fiscal year, because the greenhouse name is later joined on it.
    db::StatementLease week = runSql(db,
                                     "SELECT fiscal_year, week_number FROM period WHERE category = 'WKS' "
                                     "AND start_date <= :DAY AND end_date >= :DAY",
                                     {dayValue(punch.day)});
    if (!week->next())
        throw RequestError(400, "No fiscal week holds " + punch.day.toString(Qt::ISODate).toStdString() + ".");
    const long long year = week->cell(0).integer, number = week->cell(1).integer;
    // Year and week are already copied into locals, so the lookup can be ended before the insert.
    week->reset();
    const Value starting = stampValue(punch.starting);
    // The values stand in the order in which their placeholders first appear, and a repeated one
    // is given once: STARTING and DAY also fill the ending and end date. The new punch therefore
    // has no length, with a duration of 0, and the literal 0 after TEAM is its live timetype.
    db::StatementLease insert = runSql(
        db,
        "INSERT INTO work_data (employee, starting, start_date, ending, end_date, fiscal_year, week_number, "
        "duration, duration_secs, activity, greenhouse, phase, path, station, shift, team, timetype, "
        "units, skill, sku, modifier, modified) VALUES (:EMPLOYEE, :STARTING, :DAY, :STARTING, :DAY, :YEAR, :WEEK, "
        "'00:00:00', 0, :ACTIVITY, :GREENHOUSE, :PHASE, :PATH, :STATION, :SHIFT, :TEAM, 0, 0, 1, '', :MODIFIER, "
        ":MODIFIED) RETURNING work_id",
        {Value::integer(punch.employee), starting, dayValue(punch.day), Value::integer(year), Value::integer(number),
         Value::integer(punch.activity), Value::integer(punch.greenhouse), Value::integer(punch.phase),
         Value::integer(punch.path), Value::integer(punch.station), Value::integer(punch.shift),
         Value::integer(punch.team), Value::string(caller.username.toStdString()),
         stampValue(pressedOrNow(call))});
    // This is no fault of the request, hence not a RequestError. The exception leaves before the
    // caller reaches commit().
    if (!insert->next()) throw std::runtime_error("the new punch's number was not returned");
    return insert->cell(0).integer;
}

// One audit row in the making. The entries are filled by position, so the order of the fields
// matters. Voiding punch 41 gives work 41, no new number, before 41 with type 0, and after 41;
// changing 41 into 57 gives work 41, new 57, before 41 and after 57.
struct AuditEntry {
    const char* action;
    long long workId;
    // Set by a change alone. It is the link that the history follows from a punch back to the one
    // it was made from.
    std::optional<long long> newWorkId;
    long long employee;
    std::optional<long long> beforeId;    // the row the before values are read from
    std::optional<long long> beforeType;  // its type before the change
    // The after values, timetype included, are read from this row while the audit row is written,
    // so the row must already be in its final state.
    long long afterId;
};

// As BEFOREID a null matches no row, so the before values of an added punch come out null as well.
Value optionalInteger(const std::optional<long long>& number) {
    return number ? Value::integer(*number) : Value::null(Type::Integer);
}

// Must run after the punch is updated or inserted and before commit(). The old start and activity
// can still be read from the table then, because voiding leaves them alone; the old timetype is
// already overwritten, so the caller passes in the one it read earlier.
void writeAudit(const ProviderCall& call, const AuditEntry& entry, const Reason& reason, const Value& comment) {
    db::Connection& db = call.db;
    const Caller& caller = call.caller;
    runSql(db,
           "INSERT INTO punch_audit (work_id, new_work_id, employee, action, username, stamp, reason, reason_text, "
           "comment, before_starting, before_activity, before_timetype, after_starting, after_activity, "
           "after_timetype) VALUES (:WORKID, :NEWWORKID, :EMPLOYEE, :ACTION, :USERNAME, :STAMP, :REASON, "
           ":REASONTEXT, :COMMENT, (SELECT starting FROM work_data WHERE work_id = :BEFOREID), "
           "(SELECT activity FROM work_data WHERE work_id = :BEFOREID), :BEFORETYPE, "
           "(SELECT starting FROM work_data WHERE work_id = :AFTERID), "
           "(SELECT activity FROM work_data WHERE work_id = :AFTERID), "
           "(SELECT timetype FROM work_data WHERE work_id = :AFTERID))",
           {Value::integer(entry.workId), optionalInteger(entry.newWorkId), Value::integer(entry.employee),
            Value::string(entry.action), Value::string(caller.username.toStdString()),
            stampValue(pressedOrNow(call)), Value::integer(reason.number), Value::string(reason.text),
            Value::string(comment.isNull() ? std::string() : comment.text()), optionalInteger(entry.beforeId),
            optionalInteger(entry.beforeType), Value::integer(entry.afterId)});
}

// The two go behind the command's own parameters, which fixes their index in call.values: with one
// own parameter, as in setType, REASON is 1 and COMMENT 2; with three, as in changePunch, they are
// 3 and 4.
std::vector<ProviderParam> withReason(std::vector<ProviderParam> params) {
    params.push_back({QStringLiteral("REASON"), Type::Integer});
    params.push_back({QStringLiteral("COMMENT"), Type::WideString, kCommentLength});
    return params;
}

// The code reads call.values by index, so the order of params is part of its contract: moving a
// parameter means renumbering the code that goes with it.
Provider command(std::vector<ProviderParam> params, std::function<int(const ProviderCall&)> code) {
    Provider provider;
    provider.kind = Provider::Kind::Execute;
    provider.params = withReason(std::move(params));
    provider.run = std::move(code);
    provider.module = kLabourModule;
    return provider;
}

// Checks first and writes last: the worker's visibility and the reason are settled before the
// transaction opens. The station, shift and team that the caller leaves open are then filled in
// from the worker's own data, and the punch and its audit row are written together.
Provider addPunch() {
    // Parameters: EMPLOYEE, STARTING, ACTIVITY, GREENHOUSE, PHASE, PATH, REASON, COMMENT, STATION (optional).
    Provider provider = command({{QStringLiteral("EMPLOYEE"), Type::Integer},
                    {QStringLiteral("STARTING"), Type::DateTime},
                    {QStringLiteral("ACTIVITY"), Type::Integer},
                    {QStringLiteral("GREENHOUSE"), Type::Integer},
                    {QStringLiteral("PHASE"), Type::Integer},
                    {QStringLiteral("PATH"), Type::Integer}},
                   [](const ProviderCall& call) {
                       const auto& v = call.values;
                       // The first seven values are the six parameters of the punch and REASON.
                       // COMMENT at 7 and STATION at 8 stay outside the loop and may be null.
                       for (std::size_t i = 0; i < 7; ++i)
                           if (v[i].isNull()) throw RequestError(400, "Only COMMENT may be null.");
                       Punch punch;
                       punch.employee = v[0].integer();
                       punch.starting = stampParam(v[1]);
                       // Taken from starting rather than from a parameter, so that the stored day
                       // cannot disagree with the time.
                       punch.day = punch.starting.date();
                       requireVisibleWorker(call.db, call.caller.username, punch.employee,
                                            punch.day.toString(Qt::ISODate).toStdString());
                       const Reason reason = requireReason(call.db, v[6]);
                       punch.activity = v[2].integer();
                       punch.greenhouse = v[3].integer();
                       punch.phase = v[4].integer();
                       punch.path = v[5].integer();
                       db::AllOrNothing writes(call.db);
                       // A station that is given wins, even 0. Otherwise the worker's default is
                       // used, and 0 when he has no default or no row.
                       if (!v[8].isNull()) {
                           punch.station = v[8].integer();
                       } else {
                           db::StatementLease station = runSql(
                               call.db, "SELECT COALESCE(def_station, 0) FROM worker WHERE employee = :EMPLOYEE",
                               {Value::integer(punch.employee)});
                           punch.station = station->next() ? station->cell(0).integer : 0;
                       }
                       // Shift and team are those of the punch's own day, so a punch added late
                       // gets the assignment that was in force then.
                       punch.shift = assignedOn(call.db, "shift_assignment", "shift", punch.employee, punch.day);
                       punch.team = assignedOn(call.db, "team_assignment", "team", punch.employee, punch.day);
                       const long long added = insertPunch(call, punch);
                       // An added punch has no earlier state: the before fields stay empty, and
                       // its own number serves both as the punch concerned and as the source of
                       // the after values.
                       writeAudit(call,
                                  {"ADD", added, std::nullopt, punch.employee, std::nullopt, std::nullopt, added},
                                  reason, v[7]);
                       writes.commit();
                       return 1;
                   });
    // Added after command() has appended REASON and COMMENT, which puts it at index 8 and leaves
    // the other indexes as they are.
    ProviderParam station{QStringLiteral("STATION"), Type::Integer};
    station.optional = true;
    provider.params.push_back(station);
    return provider;
}

// Void (to -11) or restore (to 0) one punch; 409 when it is not in the state
// the caller saw, so a repeated press changes nothing.
Provider setType(bool voiding) {
    // One body serves both directions; the flag picks the statement, the wording of the conflict
    // and the action in the audit row. Either way the row keeps its number, so no new punch
    // arises.
    return command({{QStringLiteral("WORKID"), Type::Integer}}, [voiding](const ProviderCall& call) {
        const auto& v = call.values;
        if (v[0].isNull() || v[1].isNull()) throw RequestError(400, "WORKID and REASON must be given.");
        const Punch punch = requirePunch(call.db, call.caller, v[0]);
        const Reason reason = requireReason(call.db, v[1]);
        db::AllOrNothing writes(call.db);
        // The WHERE clause tests the state again, because the punch was read before the
        // transaction began. If another request voided it in between, no row is hit and the count
        // below reveals it.
        db::StatementLease update =
            runSql(call.db,
                   voiding ? "UPDATE work_data SET timetype = -11 WHERE work_id = :WORKID AND timetype = 0"
                           : "UPDATE work_data SET timetype = 0 WHERE work_id = :WORKID AND timetype < 0",
                   {Value::integer(punch.workId)});
        if (update->affected() != 1)
            throw RequestError(409, std::string("The punch is ") + (voiding ? "voided" : "live") + " already.");
        update->reset();
        // punch.timetype still holds the value read before the update. A restore thus records -11
        // before and 0 after, the latter read from the updated row.
        writeAudit(call,
                   {voiding ? "VOID" : "RESTORE", punch.workId, std::nullopt, punch.employee, punch.workId,
                    punch.timetype, punch.workId},
                   reason, v[2]);
        writes.commit();
        return 1;
    });
}

// A new time or activity for a live punch: the punch is voided and a copy
// with the new values added, both in one audit row.
Provider changePunch() {
    // The old row is kept and voided instead of overwritten, so its time and activity stay
    // readable. The new values go into a row of their own, and the CHANGE entry ties the two
    // numbers together.
    return command({{QStringLiteral("WORKID"), Type::Integer},
                    {QStringLiteral("STARTING"), Type::DateTime},
                    {QStringLiteral("ACTIVITY"), Type::Integer}},
                   [](const ProviderCall& call) {
                       const auto& v = call.values;
                       // These are WORKID, STARTING, ACTIVITY and REASON; COMMENT follows at 4.
                       for (std::size_t i = 0; i < 4; ++i)
                           if (v[i].isNull()) throw RequestError(400, "Only COMMENT may be null.");
                       const Punch old = requirePunch(call.db, call.caller, v[0]);
                       if (old.timetype != 0) throw RequestError(409, "Only a live punch can be changed.");
                       // Starting from a full copy keeps the greenhouse, phase, path and station,
                       // which this command does not let the caller alter.
                       Punch changed = old;
                       changed.starting = stampParam(v[1]);
                       changed.day = changed.starting.date();
                       changed.activity = v[2].integer();
                       // On another day the caller may not be allowed to see the worker, and other
                       // assignments may be in force, so both are looked up afresh. The check of
                       // the old day was made by requirePunch. A move within the same day keeps
                       // shift and team as they were on the old punch.
                       if (changed.day != old.day) {
                           requireVisibleWorker(call.db, call.caller.username, old.employee,
                                                changed.day.toString(Qt::ISODate).toStdString());
                           changed.shift =
                               assignedOn(call.db, "shift_assignment", "shift", old.employee, changed.day);
                           changed.team = assignedOn(call.db, "team_assignment", "team", old.employee, changed.day);
                       }
                       const Reason reason = requireReason(call.db, v[3]);
                       db::AllOrNothing writes(call.db);
                       // The test above used a punch read outside the transaction. Requiring
                       // timetype 0 here as well keeps two changes sent at once from both making a
                       // copy: the second finds no live row and ends with 409.
                       db::StatementLease update = runSql(
                           call.db, "UPDATE work_data SET timetype = -11 WHERE work_id = :WORKID AND timetype = 0",
                           {Value::integer(old.workId)});
                       if (update->affected() != 1) throw RequestError(409, "The punch is voided already.");
                       update->reset();
                       const long long added = insertPunch(call, changed);
                       // Filed under the old number with the copy as the new one. The before
                       // values come from the old row, with the type it had before voiding, and
                       // the after values from the copy.
                       writeAudit(call,
                                  {"CHANGE", old.workId, added, old.employee, old.workId, old.timetype, added},
                                  reason, v[4]);
                       writes.commit();
                       return 1;
                   });
}

Provider reasons() {
    // Static, so the lambda below can use the list without capturing it, long after this function
    // has returned. Its order must match that of the select.
    static const std::vector<wire::Column> columns{
        {"REASON", Type::Integer}, {"SORTORDER", Type::Integer}, {"RESPONSE", Type::String}};
    return codeRows({}, columns, [](const ProviderCall& call, wire::RowsWriter& out) {
        db::StatementLease query =
            runSql(call.db, "SELECT reason, sort_order, response FROM punch_reason ORDER BY sort_order, response", {});
        writeAll(*query, columns, out);
    });
}

// The latest audit row of a punch: of its own, or the change that made it.
const char* const kLastChange =
    "(SELECT MAX(x.audit_id) FROM punch_audit x WHERE x.work_id = wd.work_id OR x.new_work_id = wd.work_id)";

// A day's punches, voided ones included, so that a caller can find the number of a punch to
// restore. Each row also tells who last corrected it, when and why.
Provider punches() {
    std::vector<wire::Column> columns = punchColumns();
    columns.insert(columns.end(), {{"WORKID", Type::Integer},
                                   {"CHANGEDBY", Type::String},
                                   {"CHANGED", Type::DateTime},
                                   {"CHANGEREASON", Type::String}});
    // The select list must follow punchColumns() and then the four columns added above. The
    // subquery for the latest audit row refers to wd, so that alias must stay. A punch that was
    // never corrected has no audit row, and the LEFT JOIN keeps it with nulls. After a change, the
    // voided punch and its copy can both show the same CHANGE entry.
    const std::string sql =
        QStringLiteral(
            "SELECT wd.starting, %1, wd.activity, a.name, g.short_name, ph.short_name, wd.path, wd.station, "
            "wd.modifier, wd.timetype, g.greenhouse, ph.phase, wd.work_id, la.username, la.stamp, la.reason_text "
            "FROM work_data wd %2 LEFT JOIN punch_audit la ON la.audit_id = %3 "
            "WHERE wd.employee = :EMPLOYEE AND wd.start_date = :DAY AND wd.timetype <= 0 "
            "ORDER BY wd.starting, wd.work_id")
            .arg(timeOfDay(QStringLiteral("wd.starting")), punchNameJoins(QStringLiteral("wd")),
                 QLatin1String(kLastChange))
            .toStdString();
    return codeRows({{QStringLiteral("EMPLOYEE"), Type::Integer}, {QStringLiteral("DAY"), Type::Date}}, columns,
                    [sql, columns](const ProviderCall& call, wire::RowsWriter& out) {
                        const auto& v = call.values;
                        // Checked before the visibility test, which takes both values as they are.
                        if (v[0].isNull() || v[1].isNull()) throw RequestError(400, "EMPLOYEE and DAY must be given.");
                        requireVisibleWorker(call.db, call.caller.username, v[0].integer(), v[1].text());
                        db::StatementLease query = runSql(call.db, sql, {v[0], v[1]});
                        writeAll(*query, columns, out);
                    });
}

// Works in two steps: it follows the changes back from the punch asked for, then reads the audit
// rows of all the punches found. It looks backwards only: asked for a punch that was later
// changed, it shows that change with the new number, but not what happened to the copy.
Provider history() {
    static const std::vector<wire::Column> columns{
        {"AUDITID", Type::Integer},        {"ACTION", Type::String},          {"STAMP", Type::DateTime},
        {"USERNAME", Type::String},        {"REASON", Type::String},          {"COMMENT", Type::WideString},
        {"WORKID", Type::Integer},         {"NEWWORKID", Type::Integer},      {"BEFORE_STARTING", Type::DateTime},
        {"BEFORE_ACTIVITY", Type::Integer}, {"BEFORE_TIMETYPE", Type::Integer}, {"AFTER_STARTING", Type::DateTime},
        {"AFTER_ACTIVITY", Type::Integer},  {"AFTER_TIMETYPE", Type::Integer}};
    return codeRows({{QStringLiteral("WORKID"), Type::Integer}}, columns, [](const ProviderCall& call,
                                                                            wire::RowsWriter& out) {
        if (call.values[0].isNull()) throw RequestError(400, "WORKID must be given.");
        const Punch punch = requirePunch(call.db, call.caller, call.values[0]);
        // The punch, and the punches it was changed from, newest first.
        std::vector<long long> line{punch.workId};
        // If 12 was changed into 15 and 15 into 20, asking for 20 builds 20, 15, 12 and stops
        // there, because no change produced 12. The limit also ends the walk if the links should
        // ever form a circle.
        while (int(line.size()) < kLongestHistory) {
            db::StatementLease from = runSql(call.db, "SELECT MIN(work_id) FROM punch_audit WHERE new_work_id = :WORKID",
                                             {Value::integer(line.back())});
            // MIN answers a row even when nothing matches, with a null in it, so the kind of the
            // cell has to be tested and not just next().
            if (!from->next() || from->cell(0).kind != db::Cell::Kind::Integer) break;
            line.push_back(from->cell(0).integer);
        }
        // One placeholder per punch of the line: at most kLongestHistory statements.
        QStringList places;
        std::vector<Value> ids;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Placeholder and value are added in the same pass, so :W0 belongs to the first number
            // and the two lists stay in step.
            places << QStringLiteral(":W%1").arg(i);
            ids.push_back(Value::integer(line[i]));
        }
        // Searching by work_id is enough, since a change is filed under the punch it replaced: the
        // one that made 20 is found through 15. Rows come oldest first by audit number, unlike the
        // line itself.
        db::StatementLease rows = runSql(
            call.db,
            QStringLiteral(
                "SELECT audit_id, action, stamp, username, reason_text, comment, work_id, new_work_id, "
                "before_starting, before_activity, before_timetype, after_starting, after_activity, after_timetype "
                "FROM punch_audit WHERE work_id IN (%1) ORDER BY audit_id")
                .arg(places.join(QStringLiteral(", ")))
                .toStdString(),
            std::move(ids));
        writeAll(*rows, columns, out);
    });
}

}  // namespace

ProviderRegistry correctionProviders() {
    // Voiding and restoring share one builder with opposite flags. The name LM_PunchReasons also
    // appears in the error text of requireReason, so the two must be renamed together.
    return {{"LM_PunchReasons", reasons()},        {"LM_Punches", punches()},
            {"LM_AddPunch", addPunch()},           {"LM_VoidPunch", setType(true)},
            {"LM_RestorePunch", setType(false)},   {"LM_ChangePunch", changePunch()},
            {"LM_PunchHistory", history()}};
}

}  // namespace server::labour
