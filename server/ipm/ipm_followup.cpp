/*
 * Serves the To-Do list of open IPM records, the call that resolves one, and the history of
 * records with their resolutions. The list joins two sources: records that stay open until
 * resolved, and sticky-card readings that took a place over red, picked by openAlerts from the
 * loaded readings. It gathers only record numbers first, then fetches the full items in batches,
 * sorts them and adds names from SiteNames. Resolving writes ipm_resolution and then
 * ipm_record.resolution, and the latter is what takes an item off the list.
 */
#include "ipm_parts.h"
#include "row_cells.h"
#include "sql_values.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

namespace server::ipm {
namespace {

using wire::Type;

constexpr int kLongestResolution = 2000;

// Per place and pest, the reading that last took its count over red (the
// reading before was under red, or there was none), while it has no
// resolution. An earlier crossing there is taken in by the later one: a
// place raises one item at a time, and once that is resolved a new one only
// when it crosses red again.
std::set<int> openAlerts(db::Connection& db, const std::vector<Reading>& readings) {
    // The pass keeps one state per place and pest and needs the readings in day order, as
    // setExposure leaves them. `crossing` points into `readings`, so that vector must not change
    // during the pass; only record numbers are returned.
    const Thresholds thresholds = Thresholds::load(db);
    struct PlaceAndPest {
        bool red = false;  // its last reading so far
        const Reading* crossing = nullptr;
    };
    std::map<std::tuple<int, int, int, int, int>, PlaceAndPest> places;
    for (const Reading& r : readings) {  // by place, then day
        const Threshold* levels = thresholds.of(r.type, r.variety);
        // A pest without action levels can never raise an alert.
        if (!levels) continue;
        const bool red = lightOf(r.perCardDay(), *levels) == Light::Red;
        PlaceAndPest& place = places[{r.greenhouse, r.path, r.bay, r.post, r.type}];
        // Only a step from not red to red sets the crossing. Red, red, yellow, red on days 1, 8,
        // 15, 22 marks day 1 and then day 22; if day 22 is resolved there is no alert, even with
        // day 1 still open.
        if (red && !place.red) place.crossing = &r;
        place.red = red;
    }
    std::set<int> alerts;
    // The crossing is not dropped when later counts fall below red, so the alert stays until
    // someone resolves it.
    for (const auto& [key, place] : places)
        if (place.crossing && place.crossing->open) alerts.insert(place.crossing->ipmid);
    return alerts;
}

// Everything a To-Do item shows but the names, which come from SiteNames,
// of the records `which` picks.
std::string itemSelect(const QString& which) {
    // The column order must match ItemCell. The left join keeps records without a known employee;
    // if either half of the name is null, the joined name is null too and COALESCE falls back to
    // the modifier. MIN picks one photo, so a record with several still gives one row. `which`
    // goes into the SQL as it stands, so it must be built from fixed text and placeholders.
    return QStringLiteral(
               "SELECT r.ipmid, r.ipmref, r.ipmstamp, %1, r.greenhouse, r.path, r.bay, r.ipmtype, r.ipmseverity, "
               "r.comments, COALESCE(e.first_name || ' ' || e.last_name, r.modifier), "
               "(SELECT MIN(k.photo_id) FROM ipm_photo_link k WHERE k.ipm_id = r.ipmid) "
               "FROM ipm_record r LEFT JOIN employee e ON e.employee = r.reportedemployee WHERE %2")
        .arg(recordKind(), which)
        .toStdString();
}
// Positions in itemSelect's column list. ItemPhoto must stay last, because the provider copies
// cells 0 to ItemPhoto.
enum ItemCell { ItemId, ItemRef, ItemStamp, ItemKind, ItemHouse, ItemPath, ItemBay, ItemType, ItemSeverity, ItemComments, ItemReporter, ItemPhoto };

// Items are read by their numbers, this many to a statement.
constexpr std::size_t kItemsAtOnce = 64;

// Names a fixed 64 placeholders, :ITEM0 to :ITEM63, so the statement text is the same for each
// batch and can be run again with new values.
QString itemNumbers() {
    QStringList numbers;
    for (std::size_t n = 0; n < kItemsAtOnce; ++n) numbers << QStringLiteral(":ITEM%1").arg(n);
    return QStringLiteral("r.ipmid IN (%1)").arg(numbers.join(QStringLiteral(", ")));
}

// A cell that outlives the statement's next row.
struct KeptCell {
    db::Cell cell;
    std::string bytes;
    // Copies the bytes out, since those of `from` belong to the statement's current row.
    explicit KeptCell(const db::Cell& from) : cell(from), bytes(from.bytes) {}
    // Puts the kept bytes into the copy at each call, so the result is right even after a vector
    // has moved this object. Use the returned cell only while this KeptCell lives.
    db::Cell get() const {
        db::Cell copy = cell;
        copy.bytes = bytes;
        return copy;
    }
    bool null() const { return cell.kind == db::Cell::Kind::Null; }
    int integer() const { return cellInteger(get()); }
    std::string text() const { return cell.kind == db::Cell::Kind::Text ? bytes : std::string(); }
};

struct Item {
    std::vector<KeptCell> cells;  // by ItemCell
    bool alert = false;
    // Unchecked: an item must hold all its cells before it is read.
    const KeptCell& operator[](ItemCell c) const { return cells[std::size_t(c)]; }
};

// Indexed by record kind, 1 to 6; titleOf checks the range before it looks here.
const char* const kKindWords[] = {"", "Issue", "Sticky card", "Scouting", "Mapping", "Maintenance", "Application"};

// Null both for a null code and for a code without a name, so callers can write a null column or
// choose their own fallback. The pointer leads into `names`.
const std::string* named(const std::map<int, std::string>& names, const KeptCell& code) {
    if (code.null()) return nullptr;
    const auto found = names.find(code.integer());
    return found == names.end() ? nullptr : &found->second;
}

// The house's names in the year of the record.
const std::pair<std::string, std::string>* houseOf(const SiteNames& names, const Item& item) {
    if (item[ItemHouse].null()) return nullptr;
    const std::string stamp = item[ItemStamp].text();
    // "2024-05-03..." looks up 2024, so a renamed house shows the name it had then. There is no
    // fallback to another year: without a row for that year the result is null.
    const int year = stamp.size() >= 4 ? std::atoi(stamp.substr(0, 4).c_str()) : 0;
    const auto found = names.housesOfYear.find({year, item[ItemHouse].integer()});
    return found == names.housesOfYear.end() ? nullptr : &found->second;
}

// "Thrips over red at GH2 / 201", "Aphids at GH3 / 301", "Maintenance at GH1".
std::string titleOf(const Item& item, const SiteNames& names) {
    const std::string* type = named(names.types, item[ItemType]);
    const int kind = item[ItemKind].integer();
    // The pest's name comes first, then the word for the record kind, then nothing.
    std::string title = type ? *type : kind >= 1 && kind <= 6 ? kKindWords[kind] : "";
    if (item.alert) title += " over red";
    const auto* house = houseOf(names, item);
    // A record without a house ends here. One whose house has no name that year goes on and shows
    // the number instead, as in "Aphids at 3".
    if (!house && item[ItemHouse].null()) return title;
    title += " at " + (house ? house->first : std::to_string(item[ItemHouse].integer()));
    // Shows the path's number, not its name; 0 counts as no path.
    if (!item[ItemPath].null() && item[ItemPath].integer() != 0) title += " / " + std::to_string(item[ItemPath].integer());
    return title;
}

void writeName(wire::RowsWriter& out, const std::string* name) {
    if (name) out.text(*name);
    else out.null();
}

}  // namespace

Provider openItemsProvider() {
    Provider items;
    items.module = kIpmModule;
    // The rows function writes its values in exactly this order, so a column added, moved or
    // removed here needs the same change there.
    items.columns = {{"IPMID", Type::Integer},      {"IPMREF", Type::String},   {"IPMSTAMP", Type::DateTime},
                     {"RECORDKIND", Type::Integer}, {"GREENHOUSE", Type::Integer},
                     {"GREENHOUSENAME", Type::String},
                     {"PATH", Type::Integer},       {"PATHNAME", Type::String}, {"BAY", Type::Integer},
                     {"IPMTYPE", Type::Integer},    {"TYPENAME", Type::String}, {"SEVERITYNAME", Type::String},
                     {"TITLE", Type::String},       {"COMMENTS", Type::WideString},
                     {"REPORTER", Type::String},    {"AGEDAYS", Type::Integer}, {"LIGHT", Type::Integer},
                     {"PHOTO_ID", Type::Integer}};
    items.rows = [](const ProviderCall& call, wire::RowsWriter& out) {
        db::Connection& db = call.db;
        const int today = int(QDate::currentDate().toJulianDay());
        std::vector<int> numbers;
        // loadEveryReading also fills `numbers` with the open follow-ups, so this must run before
        // the alerts are appended. Follow-ups exclude kind 2 and alerts come only from kind 2, so
        // the two sets do not overlap.
        const std::set<int> alerts = openAlerts(db, loadEveryReading(db, today, numbers));
        numbers.insert(numbers.end(), alerts.begin(), alerts.end());
        std::vector<Item> found;
        db::StatementLease query = db.statement(itemSelect(itemNumbers()));
        // With 70 numbers there are two runs: the second binds numbers 64 to 69 and then the last
        // one 58 times more, which IN ignores. With no numbers the loop is skipped, so size() - 1
        // is never taken of an empty list.
        for (std::size_t first = 0; first < numbers.size(); first += kItemsAtOnce) {
            std::vector<wire::Value> some;
            for (std::size_t n = first; n < first + kItemsAtOnce; ++n)  // the last again to fill the statement
                some.push_back(wire::Value::integer(numbers[std::min(n, numbers.size() - 1)]));
            query->run(std::move(some));
            while (query->next()) {
                Item item;
                item.alert = alerts.count(cellInteger(query->cell(ItemId))) > 0;
                for (int c = 0; c <= ItemPhoto; ++c) item.cells.emplace_back(query->cell(c));
                found.push_back(std::move(item));
            }
        }
        // Batches arrive in no common order, so the whole list is sorted here, newest first. ISO
        // stamps sort correctly as text, and the record number settles equal stamps.
        std::sort(found.begin(), found.end(), [](const Item& a, const Item& b) {
            const std::string sa = a[ItemStamp].text(), sb = b[ItemStamp].text();
            return sa != sb ? sa > sb : a[ItemId].integer() > b[ItemId].integer();
        });
        // 0 asks for the paths of every house, since items may come from any of them.
        const SiteNames names = SiteNames::load(db, 0);
        for (const Item& item : found) {
            out.beginRow();
            writeCell(out, Type::Integer, item[ItemId].get());
            writeCell(out, Type::String, item[ItemRef].get());
            writeCell(out, Type::DateTime, item[ItemStamp].get());
            writeCell(out, Type::Integer, item[ItemKind].get());
            writeCell(out, Type::Integer, item[ItemHouse].get());
            const auto* house = houseOf(names, item);
            // The column takes the long name; the title uses the short one.
            writeName(out, house ? &house->second : nullptr);
            writeCell(out, Type::Integer, item[ItemPath].get());
            const auto path = names.paths.find({item[ItemHouse].integer(), item[ItemPath].integer()});
            // A null path reads as 0 in the lookup, so the null test keeps it from picking up the
            // name of a path 0.
            writeName(out, path == names.paths.end() || item[ItemPath].null() ? nullptr : &path->second);
            writeCell(out, Type::Integer, item[ItemBay].get());
            writeCell(out, Type::Integer, item[ItemType].get());
            writeName(out, named(names.types, item[ItemType]));
            writeName(out, named(names.severities, item[ItemSeverity]));
            out.text(titleOf(item, names));
            writeCell(out, Type::WideString, item[ItemComments].get());
            writeCell(out, Type::String, item[ItemReporter].get());
            // A stamp later than today counts as 0 days old.
            out.integer(std::max(0, today - julianDay(item[ItemStamp].text())));
            // Only alerts carry a light; other items leave it null rather than green.
            if (item.alert) out.integer(int(Light::Red));
            else out.null();
            writeCell(out, Type::Integer, item[ItemPhoto].get());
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
    // `run` reads its values by position in this list: 0 the record, 1 the resolution, 2 the
    // acting user.
    resolve.params = {{QStringLiteral("IPMID"), Type::Integer},
                      {QStringLiteral("RESOLUTION"), Type::WideString, kLongestResolution},
                      {QStringLiteral("MODIFIER"), Type::String, 32, false, Binds::ActingUser}};
    resolve.run = [](const ProviderCall& call) {
        db::Connection& db = call.db;
        const std::vector<wire::Value>& values = call.values;
        const QDateTime& pressed = call.now;
        if (values[0].isNull()) throw RequestError(400, "The parameter IPMID must name a record.");
        // Trimmed before the test, so a resolution of nothing but spaces is refused like a missing
        // one.
        const QString text = values[1].isNull() ? QString() : QString::fromStdString(values[1].text()).trimmed();
        if (text.isEmpty()) throw RequestError(400, "The parameter RESOLUTION must say how the item was resolved.");
        {
            // Tells an unknown record (404) from one already resolved (409) before anything is
            // written. The braces end this lease before the writes begin.
            db::StatementLease query = db.statement("SELECT resolution FROM ipm_record WHERE ipmid = :IPMID");
            query->run({values[0]});
            if (!query->next()) throw RequestError(404, "There is no IPM record " + std::to_string(values[0].integer()) + ".");
            const db::Cell stored = query->cell(0);
            // Null or blank text counts as unresolved, in line with the lists, which treat a blank
            // resolution as open.
            if (stored.kind == db::Cell::Kind::Text && !QString::fromUtf8(stored.bytes.data(), qsizetype(stored.bytes.size())).trimmed().isEmpty())
                throw RequestError(409, "The IPM record " + std::to_string(values[0].integer()) + " is resolved already.");
        }
        const wire::Value now =
            wire::Value::dateTime(pressed.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString());
        const wire::Value resolution = wire::Value::string(text.toStdString(), Type::WideString);
        // Trimmed and put in capitals, so " jdoe " and "JDOE" are stored as the same resolver.
        const wire::Value resolver =
            wire::Value::string(QString::fromStdString(values[2].text()).trimmed().toUpper().toStdString());
        // The insert goes first: when two tablets pass the check above together, the key refuses
        // the second here, before its text can replace the first one's in ipm_record.
        db.statement(
              "INSERT INTO ipm_resolution (ipmid, resolution, resolved, resolver) "
              "VALUES (:IPMID, :RESOLUTION, :RESOLVED, :RESOLVER)")
            ->run({values[0], resolution, now, resolver});
        db::StatementLease update =
            db.statement("UPDATE ipm_record SET resolution = :RESOLUTION WHERE ipmid = :IPMID");
        update->run({resolution, values[0]});
        // The number of records updated is the call's result.
        return int(update->affected());
    };
    return resolve;
}

Provider recordHistoryProvider() {
    Provider history;
    history.module = kIpmModule;
    // Names and photo come from subqueries with MIN rather than joins, so several matching rows
    // cannot repeat a record. The left join keeps unresolved records, with resolver and resolved
    // null. The house's name is the one for the year cut from the stamp, as in houseOf. The select
    // list must keep the order of `columns` below.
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
    // GREENHOUSE 0 means every house. SINCE1 is included in the range, which has no upper end.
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
