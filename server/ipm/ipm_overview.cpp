/*
 * Builds the providers behind the issue list, the photo thumbnails, a user's history and the
 * weekly sticky-card totals, as SQL text with its parameters and result columns. The two record
 * lists share recordNames for the tail of their select list and recordColumns for the matching
 * tail of their columns, so those two must change together. Helpers splice column names and
 * conditions into the SQL while the provider is built; what a caller asks for comes in through
 * named parameters. The record queries alias ipm_record as r, which the spliced pieces rely on.
 */
#include "ipm_parts.h"

namespace server::ipm {
namespace {

using wire::Type;

// Names of a record's codes. Lookup rows may be stored twice, hence MIN; a
// greenhouse is named as it was in the year of the record.
QString lookupName(int groupType, const char* column) {
    // The column goes into the SQL as it stands, so pass only names written in the code. A code
    // without a lookup row gives null and the record keeps its row.
    return QStringLiteral("(SELECT MIN(l.response) FROM shared_lookup l WHERE l.group_type = %1 AND l.lookup = %2)")
        .arg(groupType)
        .arg(QLatin1String(column));
}

QString recordNames() {
    // Seven expressions in the order recordColumns lists them. The year is cut from the day text,
    // so a stamp on 2024-05-17 looks for the greenhouse of fiscal year 2024. The reporter falls
    // back to the modifier when no employee matches, and also when either name part is null, since
    // joining with null gives null. Of several linked photos the lowest id is given, of none null.
    return QStringLiteral(
               "(SELECT MIN(g.long_name) FROM greenhouse g WHERE g.greenhouse = r.greenhouse "
               "AND g.fiscal_year = CAST(SUBSTR(%1, 1, 4) AS INTEGER)), "
               "(SELECT MIN(h.short_name) FROM phase h WHERE h.phase = r.phase), %2, %3, "
               "COALESCE((SELECT e.first_name || ' ' || e.last_name FROM employee e "
               "WHERE e.employee = r.reportedemployee), r.modifier), r.comments, "
               "(SELECT MIN(k.photo_id) FROM ipm_photo_link k WHERE k.ipm_id = r.ipmid)")
        .arg(columnDay(QStringLiteral("r.ipmstamp")), lookupName(182, "r.ipmtype"), lookupName(183, "r.ipmseverity"));
}

std::vector<wire::Column> recordColumns(std::vector<wire::Column> leading) {
    // The expressions of recordNames carry no alias, so this order is what ties a name to its
    // value.
    for (wire::Column column : std::vector<wire::Column>{{"GREENHOUSENAME", Type::String},
                                                         {"PHASENAME", Type::String},
                                                         {"TYPENAME", Type::String},
                                                         {"SEVERITYNAME", Type::String},
                                                         {"REPORTER", Type::String},
                                                         {"COMMENTS", Type::WideString},
                                                         {"PHOTO_ID", Type::Integer}})
        leading.push_back(std::move(column));
    return leading;
}

}  // namespace

// Open issues: IPM Issue records without a resolution, from every user.
Provider toDoListProvider() {
    Provider toDo;
    // A resolution of blanks counts as none, like a null one. Records with the same stamp are
    // ordered by id, which keeps the order stable between calls.
    toDo.sql = QStringLiteral(
                   "SELECT r.ipmid, r.ipmref, r.ipmstamp, r.greenhouse, r.phase, r.ipmtype, r.ipmseverity, %1 "
                   "FROM ipm_record r WHERE %2 AND (r.resolution IS NULL OR TRIM(r.resolution) = '') "
                   "AND r.ipmstamp >= :SINCE1 ORDER BY r.ipmstamp DESC, r.ipmid DESC")
                   .arg(recordNames(), issueCondition());
    toDo.params = {{QStringLiteral("SINCE1"), Type::Date}};
    toDo.columns = recordColumns({{"IPMID", Type::Integer},
                                  {"IPMREF", Type::String},
                                  {"IPMSTAMP", Type::DateTime},
                                  {"GREENHOUSE", Type::Integer},
                                  {"PHASE", Type::Integer},
                                  {"IPMTYPE", Type::Integer},
                                  {"IPMSEVERITY", Type::Integer}});
    return toDo;
}

Provider photoThumbnailProvider() {
    Provider thumbnail;
    // An id that is not stored gives no row rather than an error.
    thumbnail.sql = QStringLiteral("SELECT photo_id, photo_tn FROM ipm_photo WHERE photo_id = :PHOTO_ID");
    thumbnail.params = {{QStringLiteral("PHOTO_ID"), Type::Integer}};
    thumbnail.columns = {{"PHOTO_ID", Type::Integer}, {"PHOTO_TN", Type::Blob}};
    return thumbnail;
}

// The user's own records of both kinds, newest first.
Provider historyProvider() {
    Provider history;
    // The modifier is raised to upper case before the comparison, so the bound account name has to
    // be upper case to match.
    history.sql = QStringLiteral(
                      "SELECT r.ipmid, r.ipmref, r.ipmstamp, %1, r.greenhouse, "
                      "r.ipmtype, r.data1, %2 "
                      "FROM ipm_record r WHERE UPPER(r.modifier) = :USERNAME AND r.ipmstamp >= :SINCE1 "
                      "ORDER BY r.ipmstamp DESC, r.ipmid DESC")
                      .arg(recordKind(), recordNames());
    history.params = {{QStringLiteral("USERNAME"), Type::String, 32, true, Binds::ActingUser},
                      {QStringLiteral("SINCE1"), Type::Date}};
    history.columns = recordColumns({{"IPMID", Type::Integer},
                                     {"IPMREF", Type::String},
                                     {"IPMSTAMP", Type::DateTime},
                                     {"RECORDKIND", Type::Integer},
                                     {"GREENHOUSE", Type::Integer},
                                     {"IPMTYPE", Type::Integer},
                                     {"DATA1", Type::Integer}});
    return history;
}

// Sticky-card counts of one greenhouse per week period and pest type.
Provider stickyCardWeeksProvider() {
    const QString day = columnDay(QStringLiteral("r.ipmstamp"));
    Provider weeks;
    // Both ends of the week and the stamp are compared as day text, so a card stamped 15:30 on the
    // last day still falls in that week. The inner join drops cards that no week period holds, and
    // a week without cards gives no row. A null DATA1 counts as a card but adds nothing: cards of
    // 4, null and 6 give CARDS 3 and TOTAL 10.
    weeks.sql = QStringLiteral(
                    "SELECT w.start_date, w.fiscal_year, w.week_number, r.ipmtype, %1, COUNT(*), "
                    "COALESCE(SUM(r.data1), 0) "
                    "FROM ipm_record r JOIN period w ON w.category = 'WKS' AND %2 <= %3 AND %4 >= %3 "
                    "WHERE %5 AND r.greenhouse = :GREENHOUSE AND r.ipmstamp >= :SINCE1 "
                    "GROUP BY w.start_date, w.fiscal_year, w.week_number, r.ipmtype "
                    "ORDER BY w.start_date, r.ipmtype")
                    .arg(lookupName(182, "r.ipmtype"), columnDay(QStringLiteral("w.start_date")), day,
                         columnDay(QStringLiteral("w.end_date")), stickyCardCondition());
    weeks.params = {{QStringLiteral("GREENHOUSE"), Type::Integer}, {QStringLiteral("SINCE1"), Type::Date}};
    weeks.columns = {{"WEEKSTART", Type::Date},  {"FISCALYEAR", Type::Integer}, {"WEEKNUMBER", Type::Integer},
                     {"IPMTYPE", Type::Integer}, {"TYPENAME", Type::String},    {"CARDS", Type::Integer},
                     {"TOTAL", Type::Integer}};
    return weeks;
}

}  // namespace server::ipm
