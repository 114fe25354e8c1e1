#include "ipm_parts.h"
#include "row_cells.h"
#include "sql_values.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace server::ipm {
namespace {

using wire::Type;

constexpr int kLongestResolution = 2000;

// The first day any reading can have: alerts stay until resolved, however old.
const int kFirstDay = int(QDate(1900, 1, 1).toJulianDay());

// Sticky-card readings that took their place's count of a pest over red,
// and have not been resolved since. A place that stays over red raises
// one alert, at the reading that crossed.
std::set<int> openAlerts(db::Connection& db) {
    const std::vector<Reading> readings = loadReadings(db, {0, 0, 0, kFirstDay, int(QDate::currentDate().toJulianDay())});
    const Thresholds thresholds = Thresholds::load(db);
    std::map<std::tuple<int, int, int, int, int>, bool> overRed;  // place and pest: was the last reading red
    std::set<int> alerts;
    for (const Reading& r : readings) {  // by place, then day
        const Threshold* levels = thresholds.of(r.type, r.variety);
        const bool red = levels && lightOf(double(r.count) / r.days, *levels) == Light::Red;
        bool& before = overRed[{r.greenhouse, r.path, r.bay, r.post, r.type}];
        if (red && !before && r.open) alerts.insert(r.ipmid);
        before = red;
    }
    return alerts;
}

QString itemSelect() {
    const QString day = columnDay(QStringLiteral("r.ipmstamp"));
    return QStringLiteral(
               "SELECT r.ipmid, r.ipmref, r.ipmstamp, %1, r.greenhouse, "
               "(SELECT MIN(g.long_name) FROM greenhouse g WHERE g.greenhouse = r.greenhouse "
               "AND g.fiscal_year = CAST(SUBSTR(%2, 1, 4) AS INTEGER)), r.path, "
               "(SELECT MIN(p.name) FROM path p WHERE p.greenhouse = r.greenhouse AND p.path = r.path), r.bay, "
               "r.ipmtype, (SELECT MIN(l.response) FROM shared_lookup l WHERE l.group_type = 182 AND l.lookup = "
               "r.ipmtype), (SELECT MIN(l.response) FROM shared_lookup l WHERE l.group_type = 183 AND l.lookup = "
               "r.ipmseverity), r.comments, COALESCE((SELECT e.first_name || ' ' || e.last_name FROM employee e "
               "WHERE e.employee = r.reportedemployee), r.modifier), "
               "(SELECT MIN(k.photo_id) FROM ipm_photo_link k WHERE k.ipm_id = r.ipmid), "
               "(SELECT MIN(g.short_name) FROM greenhouse g WHERE g.greenhouse = r.greenhouse AND g.fiscal_year = "
               "CAST(SUBSTR(%2, 1, 4) AS INTEGER)) FROM ipm_record r ")
        .arg(recordKind(), day);
}

// A cell that outlives the statement's next row.
struct KeptCell {
    db::Cell cell;
    std::string bytes;
    explicit KeptCell(const db::Cell& from) : cell(from), bytes(from.bytes) {}
    db::Cell get() const {
        db::Cell copy = cell;
        copy.bytes = bytes;
        return copy;
    }
    std::string text() const { return cell.kind == db::Cell::Kind::Text ? bytes : std::string(); }
};

struct Item {
    std::vector<KeptCell> cells;  // as itemSelect() selects them
    bool alert = false;
};

const char* const kKindWords[] = {"", "Issue", "Sticky card", "Scouting", "Mapping", "Maintenance", "Application"};

// "Thrips over red at GH2 / 201", "Aphids at GH3 / 301", "Maintenance at GH1".
std::string titleOf(const Item& item) {
    std::string what = item.cells[10].text();
    const int kind = cellInteger(item.cells[3].get());
    if (what.empty() && kind >= 1 && kind <= 6) what = kKindWords[kind];
    std::string title = what + (item.alert ? " over red" : "");
    std::string house = item.cells[15].text();
    if (house.empty() && cellInteger(item.cells[4].get()) != 0) house = std::to_string(cellInteger(item.cells[4].get()));
    if (!house.empty()) title += " at " + house;
    const int path = cellInteger(item.cells[6].get());
    if (!house.empty() && path != 0) title += " / " + std::to_string(path);
    return title;
}

void readItems(db::StatementLease& query, bool alert, std::vector<Item>& items) {
    while (query->next()) {
        Item item;
        item.alert = alert;
        for (int c = 0; c < query->columnCount(); ++c) item.cells.emplace_back(query->cell(c));
        items.push_back(std::move(item));
    }
}

}  // namespace

Provider openItemsProvider() {
    Provider items;
    items.module = kIpmModule;
    items.columns = {{"IPMID", Type::Integer},      {"IPMREF", Type::String},   {"IPMSTAMP", Type::DateTime},
                     {"RECORDKIND", Type::Integer}, {"GREENHOUSE", Type::Integer},
                     {"GREENHOUSENAME", Type::String},
                     {"PATH", Type::Integer},       {"PATHNAME", Type::String}, {"BAY", Type::Integer},
                     {"IPMTYPE", Type::Integer},    {"TYPENAME", Type::String}, {"SEVERITYNAME", Type::String},
                     {"TITLE", Type::String},       {"COMMENTS", Type::WideString},
                     {"REPORTER", Type::String},    {"AGEDAYS", Type::Integer}, {"LIGHT", Type::Integer},
                     {"PHOTO_ID", Type::Integer}};
    items.rows = [columns = items.columns](db::Connection& db, const std::vector<wire::Value>&,
                                           wire::RowsWriter& out) {
        std::vector<Item> found;
        {
            db::StatementLease query = db.statement(
                (itemSelect() + QStringLiteral("WHERE %1 IN (1, 3, 4, 5) AND (r.resolution IS NULL OR "
                                               "TRIM(r.resolution) = '')")
                                    .arg(recordKind()))
                    .toStdString());
            query->run({});
            readItems(query, false, found);
        }
        const std::string oneRecord = (itemSelect() + QStringLiteral("WHERE r.ipmid = :IPMID")).toStdString();
        for (const int alert : openAlerts(db)) {
            db::StatementLease query = db.statement(oneRecord);
            query->run({wire::Value::integer(alert)});
            readItems(query, true, found);
        }
        std::sort(found.begin(), found.end(), [](const Item& a, const Item& b) {
            const std::string sa = a.cells[2].text(), sb = b.cells[2].text();
            return sa != sb ? sa > sb : cellInteger(a.cells[0].get()) > cellInteger(b.cells[0].get());
        });
        const int today = int(QDate::currentDate().toJulianDay());
        for (const Item& item : found) {
            out.beginRow();
            for (int c = 0; c <= 11; ++c) writeCell(out, columns[std::size_t(c)].type, item.cells[std::size_t(c)].get());
            out.text(titleOf(item));
            writeCell(out, Type::WideString, item.cells[12].get());
            writeCell(out, Type::String, item.cells[13].get());
            out.integer(std::max(0, today - julianDay(item.cells[2].text())));
            if (item.alert) out.integer(int(Light::Red));
            else out.null();
            writeCell(out, Type::Integer, item.cells[14].get());
            out.endRow();
        }
    };
    return items;
}

// The record's resolution and, beside it, who gave it and when. A record
// is resolved once; the key on ipm_resolution holds a second tablet that
// resolves it at the same moment.
Provider resolveProvider() {
    Provider resolve;
    resolve.kind = Provider::Kind::Execute;
    resolve.module = kIpmModule;
    resolve.params = {{QStringLiteral("IPMID"), Type::Integer},
                      {QStringLiteral("RESOLUTION"), Type::WideString, kLongestResolution},
                      {QStringLiteral("MODIFIER"), Type::String, 32, false, Binds::ActingUser}};
    resolve.run = [](db::Connection& db, const std::vector<wire::Value>& values) {
        if (values[0].isNull()) throw RequestError(400, "The parameter IPMID must name a record.");
        const QString text = values[1].isNull() ? QString() : QString::fromStdString(values[1].text()).trimmed();
        if (text.isEmpty()) throw RequestError(400, "The parameter RESOLUTION must say how the item was resolved.");
        {
            db::StatementLease query = db.statement("SELECT resolution FROM ipm_record WHERE ipmid = :IPMID");
            query->run({values[0]});
            if (!query->next()) throw RequestError(404, "There is no IPM record " + std::to_string(values[0].integer()) + ".");
            const db::Cell stored = query->cell(0);
            if (stored.kind == db::Cell::Kind::Text && !QString::fromUtf8(stored.bytes.data(), qsizetype(stored.bytes.size())).trimmed().isEmpty())
                throw RequestError(409, "The IPM record " + std::to_string(values[0].integer()) + " is resolved already.");
        }
        const wire::Value now = wire::Value::dateTime(
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString());
        const wire::Value resolution = wire::Value::string(text.toStdString(), Type::WideString);
        const wire::Value resolver =
            wire::Value::string(QString::fromStdString(values[2].text()).trimmed().toUpper().toStdString());
        db.statement(
              "INSERT INTO ipm_resolution (ipmid, resolution, resolved, resolver) "
              "VALUES (:IPMID, :RESOLUTION, :RESOLVED, :RESOLVER)")
            ->run({values[0], resolution, now, resolver});
        db::StatementLease update =
            db.statement("UPDATE ipm_record SET resolution = :RESOLUTION WHERE ipmid = :IPMID");
        update->run({resolution, values[0]});
        return int(update->affected());
    };
    return resolve;
}

Provider recordHistoryProvider() {
    Provider history;
    history.module = kIpmModule;
    history.sql = QStringLiteral(
                      "SELECT r.ipmid, r.ipmref, r.ipmstamp, %1, r.greenhouse, "
                      "(SELECT MIN(g.long_name) FROM greenhouse g WHERE g.greenhouse = r.greenhouse "
                      "AND g.fiscal_year = CAST(SUBSTR(%2, 1, 4) AS INTEGER)), r.path, r.bay, r.ipmtype, "
                      "(SELECT MIN(l.response) FROM shared_lookup l WHERE l.group_type = 182 AND l.lookup = "
                      "r.ipmtype), r.data1, r.comments, r.resolution, s.resolver, s.resolved, "
                      "COALESCE((SELECT e.first_name || ' ' || e.last_name FROM employee e "
                      "WHERE e.employee = r.reportedemployee), r.modifier), "
                      "(SELECT MIN(k.photo_id) FROM ipm_photo_link k WHERE k.ipm_id = r.ipmid) "
                      "FROM ipm_record r LEFT JOIN ipm_resolution s ON s.ipmid = r.ipmid "
                      "WHERE (:GREENHOUSE = 0 OR r.greenhouse = :GREENHOUSE) AND r.ipmstamp >= :SINCE1 "
                      "ORDER BY r.ipmstamp DESC, r.ipmid DESC")
                      .arg(recordKind(), columnDay(QStringLiteral("r.ipmstamp")));
    history.params = {{QStringLiteral("GREENHOUSE"), Type::Integer}, {QStringLiteral("SINCE1"), Type::Date}};
    history.columns = {{"IPMID", Type::Integer},      {"IPMREF", Type::String},     {"IPMSTAMP", Type::DateTime},
                       {"RECORDKIND", Type::Integer}, {"GREENHOUSE", Type::Integer}, {"GREENHOUSENAME", Type::String},
                       {"PATH", Type::Integer},       {"BAY", Type::Integer},       {"IPMTYPE", Type::Integer},
                       {"TYPENAME", Type::String},    {"DATA1", Type::Integer},     {"COMMENTS", Type::WideString},
                       {"RESOLUTION", Type::WideString}, {"RESOLVER", Type::String}, {"RESOLVED", Type::DateTime},
                       {"REPORTER", Type::String},    {"PHOTO_ID", Type::Integer}};
    return history;
}

}  // namespace server::ipm
