// The Shift Exceptions tab's rows and their review, and a crew's day: one
// team's workers with their punches and exceptions on one date.
#include "binding.h"
#include "labour/code_rows.h"
#include "labour/labour_parts.h"
#include "labour/labour_sql.h"
#include "labour/shift_exceptions.h"
#include "sql_values.h"

#include <QDateTime>

#include <algorithm>
#include <map>
#include <tuple>

namespace server::labour {
namespace {

using wire::Type;
using wire::Value;

constexpr int kLongestSpan = 92;  // days at once
constexpr int kNoteLength = 500;

// The SQL must select an integer key first and the name second. The whole table is read at once,
// which spares a query for each row later; if a key repeats, the last row wins.
std::map<long long, std::string> namesOf(db::Connection& db, const std::string& sql) {
    std::map<long long, std::string> names;
    db::StatementLease query = runSql(db, sql, {});
    while (query->next()) names[query->cell(0).integer] = textOf(query->cell(1)).toStdString();
    return names;
}

struct Review {
    // `at` is already in wire form, and empty when the stored stamp could not be read.
    std::string by, at, note;
};
using ReviewKey = std::tuple<long long, long long, std::string>;  // worker, Julian day, kind

// Reads the reviews of every worker between the two days, both included. The caller looks up only
// the worker days it has, so reviews of other workers never reach its answer.
std::map<ReviewKey, Review> reviewsOf(db::Connection& db, const QDate& from, const QDate& to) {
    std::map<ReviewKey, Review> reviews;
    db::StatementLease query = runSql(db,
                                      "SELECT employee, work_day, kind, username, reviewed, note FROM exception_review "
                                      "WHERE work_day >= :FROM AND work_day <= :TO",
                                      {dayValue(from), dayValue(to)});
    while (query->next()) {
        // Reading the stamp and writing it again gives one form, with 'T' and ".000", whichever
        // way the database wrote it.
        const std::optional<WallSeconds> at = wallSecondsOf(query->cell(4));
        reviews[{query->cell(0).integer, dayOf(query->cell(1)).toJulianDay(), textOf(query->cell(2)).toStdString()}] =
            {textOf(query->cell(3)).toStdString(), at ? wallStampText(*at) : std::string(),
             textOf(query->cell(5)).toStdString()};
    }
    return reviews;
}

// For columns where an empty text means there is nothing to tell, so that the client gets a null.
void textOrNull(wire::RowsWriter& out, const std::string& text) {
    if (text.empty())
        out.null();
    else
        out.text(text);
}

// One row for each exception of each worker day, newest day first. The days come from workerDays,
// the kinds from exceptionsOf under the caller's own rules, and each kind is then matched with its
// review. REVIEWED 0 leaves out the exceptions already reviewed; another number sends them along
// with who reviewed them, when and with what note.
Provider shiftExceptions() {
    static const std::vector<wire::Column> columns{
        {"EMPLOYEE", Type::Integer},  {"NAME", Type::String},        {"TEAM", Type::Integer},
        {"TEAMNAME", Type::String},   {"WORKDAY", Type::Date},       {"KIND", Type::String},
        {"FIRSTPUNCH", Type::DateTime}, {"LASTPUNCH", Type::DateTime}, {"PUNCHES", Type::Integer},
        {"WORKED_SECS", Type::Integer}, {"SHIFTSTART", Type::Time},    {"SHIFTFINISH", Type::Time},
        {"REVIEWEDBY", Type::String}, {"REVIEWED", Type::DateTime},  {"NOTE", Type::WideString}};
    return codeRows(
        {{QStringLiteral("FROMDATE"), Type::Date},
         {QStringLiteral("TODATE"), Type::Date},
         {QStringLiteral("REVIEWED"), Type::Integer}},
        columns, [](const ProviderCall& call, wire::RowsWriter& out) {
            const auto& v = call.values;
            if (v[0].isNull() || v[1].isNull() || v[2].isNull())
                throw RequestError(400, "FROMDATE, TODATE and REVIEWED must be given.");
            const QDate from = dayParam(v[0]), to = dayParam(v[1]);
            // Both ends count as days: a TODATE 91 days after FROMDATE makes 92 days and passes,
            // one 92 days after it is refused.
            if (from > to || from.daysTo(to) >= kLongestSpan)
                throw RequestError(400, "FROMDATE must be on or before TODATE, at most " +
                                            std::to_string(kLongestSpan) + " days apart.");
            const bool withReviewed = v[2].integer() != 0;
            std::vector<WorkerDay> days = workerDays(call.db, call.caller.username, from, to);
            // Stable, so that workers within one day keep the order workerDays gave them.
            std::stable_sort(days.begin(), days.end(),
                             [](const WorkerDay& a, const WorkerDay& b) { return a.day > b.day; });
            const std::map<ReviewKey, Review> reviews = reviewsOf(call.db, from, to);
            std::map<long long, std::string> workers, teams;
            // Without days there is nothing to name, so both tables are left unread.
            if (!days.empty()) {
                workers = namesOf(call.db, "SELECT employee, " + workerName(QStringLiteral("employee")).toStdString() +
                                               " FROM employee");
                teams = namesOf(call.db, "SELECT team, long_name FROM team");
            }
            // Taken once, so that all days of one answer are judged against the same moment.
            const WallSeconds now = wallSecondsOf(QDateTime::currentDateTime());
            for (const WorkerDay& day : days) {
                const std::vector<ExceptionKind> kinds = exceptionsOf(day, call.caller.exceptionRules, now);
                if (kinds.empty()) continue;
                // The day's own cells, the same in each of its rows.
                const std::string workday = dayText(day.day), first = wallStampText(day.punches.front()),
                                  last = wallStampText(day.punches.back()), start = timeText(day.shiftStart),
                                  finish = timeText(day.shiftFinish);
                // An employee or team without a name row gets an empty name from [] and the row is
                // still sent. The references stay valid, as a map does not move its entries.
                const std::string& name = workers[day.employee];
                const std::string& team = teams[day.team];
                for (const ExceptionKind kind : kinds) {
                    // The key must be built just as reviewsOf builds it, from the Julian day and
                    // the kind's stored name, or a review would not be found.
                    const auto review = reviews.find({day.employee, day.day.toJulianDay(), kindName(kind)});
                    const bool reviewed = review != reviews.end();
                    // Reviews count per kind, not per day: with LATE reviewed and SHORT not,
                    // REVIEWED 0 still sends the SHORT row.
                    if (reviewed && !withReviewed) continue;
                    out.beginRow();
                    // From here on the cells must follow the order of `columns`, since each call
                    // fills the next one.
                    out.integer(day.employee);
                    out.text(name);
                    out.integer(day.team);
                    out.text(team);
                    out.plainText(workday);
                    out.plainText(kindName(kind));
                    out.plainText(first);
                    out.plainText(last);
                    out.integer(std::int64_t(day.punches.size()));
                    out.integer(day.workedSeconds);
                    out.plainText(start);
                    out.plainText(finish);
                    if (reviewed) {
                        out.text(review->second.by);
                        textOrNull(out, review->second.at);
                        out.text(review->second.note);
                    } else {
                        // Three nulls stand for REVIEWEDBY, REVIEWED and NOTE, so that each row
                        // has its fifteen cells.
                        out.null();
                        out.null();
                        out.null();
                    }
                    out.endRow();
                }
            }
        });
}

// Stores the caller's review of one exception, identified by worker, day and kind. Marking it
// again replaces the reviewer, the time and the note. It does not check that the worker has such
// an exception on that day.
Provider markReviewed() {
    Provider provider;
    provider.kind = Provider::Kind::Execute;
    provider.module = kLabourModule;
    provider.params = {{QStringLiteral("EMPLOYEE"), Type::Integer},
                       {QStringLiteral("WORKDAY"), Type::Date},
                       {QStringLiteral("KIND"), Type::String, 12, true},
                       {QStringLiteral("NOTE"), Type::WideString, kNoteLength}};
    provider.run = [](const ProviderCall& call) {
        const auto& v = call.values;
        if (v[0].isNull() || v[1].isNull() || v[2].isNull())
            throw RequestError(400, "EMPLOYEE, WORKDAY and KIND must be given.");
        // An unknown kind would be stored under a key that shiftExceptions never looks up.
        if (!kindNamed(v[2].text()))
            throw RequestError(400, "KIND must be one of MISSED, LATE, EARLY, OFFQUARTER, LONG, SHORT.");
        // Its result is not used, so it can refuse only by throwing; it has to stay ahead of the
        // first write.
        requireVisibleWorker(call.db, call.caller.username, v[0].integer(), v[1].text());
        // Delete and insert belong together: if the insert fails, commit() is not reached, and the
        // earlier review must not be lost.
        db::AllOrNothing writes(call.db);
        runSql(call.db, "DELETE FROM exception_review WHERE employee = :EMPLOYEE AND work_day = :DAY AND kind = :KIND",
               {v[0], v[1], v[2]});
        // A missing note is stored as an empty string, not as null. The values follow the order of
        // the names in VALUES.
        runSql(call.db,
               "INSERT INTO exception_review (employee, work_day, kind, username, reviewed, note) "
               "VALUES (:EMPLOYEE, :DAY, :KIND, :USERNAME, :REVIEWED, :NOTE)",
               {v[0], v[1], v[2], Value::string(call.caller.username.toStdString()),
                stampValue(QDateTime::currentDateTime()), Value::string(v[3].isNull() ? std::string() : v[3].text())});
        writes.commit();
        // One review stored, whether or not it replaced another; the deleted row is not counted.
        return 1;
    };
    return provider;
}

// Both users of this text add to its end, one an ORDER BY and the other a further AND, so it must
// end within the WHERE clause. The join drops access rows whose submodule is no existing team.
const char* const kVisibleTeams =
    "SELECT t.team, t.long_name FROM module_access ma JOIN team t ON t.team = ma.submodule "
    "WHERE ma.username = :USERNAME AND ma.module = -5";

Provider visibleTeams() {
    // Static, so the lambda can use it without a capture long after this function has returned.
    static const std::vector<wire::Column> columns{{"TEAM", Type::Integer}, {"NAME", Type::String}};
    return codeRows({}, columns, [](const ProviderCall& call, wire::RowsWriter& out) {
        db::StatementLease query = runSql(call.db, std::string(kVisibleTeams) + " ORDER BY t.team",
                                          {Value::string(call.caller.username.toStdString())});
        writeAll(*query, columns, out);
    });
}

// One row for each punch of each worker in the team on that day, or a single row with null punch
// cells for a worker without any. The punches come from one SQL statement; the exceptions are
// worked out beforehand and added as the last cell.
Provider crewDay() {
    static const std::vector<wire::Column> columns{
        {"EMPLOYEE", Type::Integer}, {"NAME", Type::String},       {"SHIFTSTART", Type::Time},
        {"SHIFTFINISH", Type::Time}, {"WORKID", Type::Integer},    {"STARTING", Type::DateTime},
        {"TIMETYPE", Type::Integer}, {"ACTIVITY", Type::Integer},  {"ACTIVITYNAME", Type::String},
        {"EXCEPTIONS", Type::String}};
    // Built once, when the provider is made, and copied into the lambda. The tests on work_data
    // stand in the ON clause on purpose: in WHERE they would drop the workers who have no punch.
    // The shift joins are LEFT joins for the same reason, while the inner join on team_assignment
    // limits the rows to the team.
    const std::string sql =
        QStringLiteral(
            "SELECT w.employee, %1, s.start_time, s.finish_time, wd.work_id, wd.starting, wd.timetype, "
            "wd.activity, a.name FROM worker w JOIN employee e ON e.employee = w.employee "
            "JOIN %2 AND ta.team = :TEAM "
            "LEFT JOIN %3 LEFT JOIN shift s ON s.shift = sa.shift "
            "LEFT JOIN work_data wd ON wd.employee = w.employee AND wd.start_date = :DAY AND wd.timetype < 1 "
            "LEFT JOIN activity a ON a.activity = wd.activity "
            "WHERE w.status = 1 AND NOT EXISTS "
            "(SELECT 1 FROM shared_lookup x WHERE x.group_type = 204 AND x.lookup = w.employee) "
            "ORDER BY w.employee, wd.starting, wd.work_id")
            .arg(workerName(QStringLiteral("e")),
                 assignmentOn(QStringLiteral("team_assignment"), QStringLiteral("ta"), QStringLiteral("w.employee"),
                              QStringLiteral("DAY")),
                 assignmentOn(QStringLiteral("shift_assignment"), QStringLiteral("sa"), QStringLiteral("w.employee"),
                              QStringLiteral("DAY")))
            .toStdString();
    return codeRows(
        {{QStringLiteral("TEAM"), Type::Integer}, {QStringLiteral("DAY"), Type::Date}}, columns,
        [sql](const ProviderCall& call, wire::RowsWriter& out) {
            const auto& v = call.values;
            if (v[0].isNull() || v[1].isNull()) throw RequestError(400, "TEAM and DAY must be given.");
            {
                // The right to see the team is settled before any worker data is read, by the same
                // rule that fills LM_VisibleTeams. The block gives the statement back before the
                // next ones run.
                db::StatementLease sees = runSql(call.db, std::string(kVisibleTeams) + " AND t.team = :TEAM",
                                                 {Value::string(call.caller.username.toStdString()), v[0]});
                if (!sees->next())
                    throw RequestError(403, "Team " + std::to_string(v[0].integer()) +
                                                " is not a team of the user of this session.");
            }
            const QDate day = dayParam(v[1]);
            std::map<long long, std::string> exceptions;
            const WallSeconds now = wallSecondsOf(QDateTime::currentDateTime());
            // The same day as both ends, and the team as a further limit.
            for (const WorkerDay& worker : workerDays(call.db, call.caller.username, day, day, v[0].integer())) {
                // [] starts an empty list for the worker, and each kind is appended with a comma
                // between, as in "LATE,SHORT". A list that stays empty is sent as null.
                std::string& kinds = exceptions[worker.employee];
                for (const ExceptionKind kind : exceptionsOf(worker, call.caller.exceptionRules, now))
                    kinds += (kinds.empty() ? "" : ",") + std::string(kindName(kind));
            }
            // DAY goes before TEAM, the reverse of the provider's parameters, because the
            // statement names :DAY first, in the team assignment join. DAY is used several times
            // but given once.
            db::StatementLease query = runSql(call.db, sql, {v[1], v[0]});
            while (query->next()) {
                out.beginRow();
                // Stops one short: the statement selects nine cells, and the tenth column,
                // EXCEPTIONS, is written below.
                for (std::size_t c = 0; c + 1 < columns.size(); ++c)
                    writeCell(out, columns[c].type, query->cell(int(c)));
                // A worker's list is repeated on each of their punch rows, so a client should not
                // add the rows up.
                const auto found = exceptions.find(query->cell(0).integer);
                textOrNull(out, found == exceptions.end() ? std::string() : found->second);
                out.endRow();
            }
        });
}

}  // namespace

// Each call makes new providers. The first two and LM_CrewDay share the rules of exceptionsOf or
// the kind names, so a new kind has to be known to all three.
ProviderRegistry exceptionProviders() {
    return {{"LM_ShiftExceptions", shiftExceptions()},
            {"LM_MarkReviewed", markReviewed()},
            {"LM_VisibleTeams", visibleTeams()},
            {"LM_CrewDay", crewDay()}};
}

}  // namespace server::labour
