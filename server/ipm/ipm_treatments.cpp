/*
 * Lists the Application records and measures what each did to the pests around it. The list is one
 * SQL statement. The effect runs as code: treatmentOf reads the day, the target and the places of
 * one record, then the readings of those greenhouses are filtered by place, split at the treatment
 * day and summed per pest type. Both take the applied day from the same SQL expression, so they
 * agree on when a treatment happened.
 */
#include "ipm_parts.h"
#include "row_cells.h"

#include <algorithm>
#include <map>
#include <set>

namespace server::ipm {
namespace {

using wire::Type;

constexpr int kApplication = 6;
// Also bounds the readings loaded: 8 weeks reach 56 days to each side of the treatment.
constexpr int kMostWeeks = 8;

// The day in data13, or the day of the record's stamp when data13 is null. The text names the
// alias r, so a statement using it must read ipm_record as r.
QString appliedDay() {
    return QStringLiteral("COALESCE(%1, %2)")
        .arg(columnDay(QStringLiteral("r.data13")), columnDay(QStringLiteral("r.ipmstamp")));
}

struct Place {
    int greenhouse = 0;
    int path = 0;  // 0: every path of the house
    int bay = 0;   // 0: every bay of the path
    // The greenhouse must match exactly, while a 0 in path or bay matches whatever the reading
    // has. {3, 0, 0} holds every reading of house 3; {3, 2, 0} only those on its path 2.
    bool holds(const Reading& r) const {
        return r.greenhouse == greenhouse && (path == 0 || r.path == path) && (bay == 0 || r.bay == bay);
    }
};

struct Treatment {
    int day = 0;
    int target = 0;
    std::vector<Place> places;
};

Treatment treatmentOf(db::Connection& db, const wire::Value& ipmid) {
    Treatment treatment;
    {
        // The inner block gives this statement back before the next one is taken.
        db::StatementLease query = db.statement(
            (QStringLiteral("SELECT %1, r.greenhouse, r.path, r.bay, r.ipmtype FROM ipm_record r "
                            "WHERE r.ipmid = :IPMID AND r.ipmtemplate = %2")
                 .arg(appliedDay())
                 .arg(kApplication))
                .toStdString());
        query->run({ipmid});
        if (!query->next())
            throw RequestError(404, "There is no Application record " + std::to_string(ipmid.integer()) + ".");
        treatment.day = julianDay(query->cell(0));
        treatment.places.push_back(
            {cellInteger(query->cell(1)), cellInteger(query->cell(2)), cellInteger(query->cell(3))});
        treatment.target = cellInteger(query->cell(4));
    }
    db::StatementLease query =
        db.statement("SELECT greenhouse, path, bay FROM ipm_record_place WHERE ipm_id = :IPMID");
    query->run({ipmid});
    std::vector<Place> covered;
    while (query->next())
        covered.push_back({cellInteger(query->cell(0)), cellInteger(query->cell(1)), cellInteger(query->cell(2))});
    // Listed places replace the record's own place and are not added to it. A record of house 3
    // with rows for houses 4 and 5 is measured in 4 and 5 only.
    if (!covered.empty()) treatment.places = std::move(covered);  // else the record's own place
    return treatment;
}

}  // namespace

// MIN in the lookup subqueries keeps each to a single value even if a code is listed twice.
// GREENHOUSE 0 lists all houses. The period is tested on the day of the stamp, while rows show and
// sort by the applied day. PLACES 0 means the record has no listed places, so its own place
// counts.
Provider treatmentsProvider() {
    Provider treatments;
    treatments.module = kIpmModule;
    const QString day = columnDay(QStringLiteral("r.ipmstamp"));
    treatments.sql =
        QStringLiteral(
            "SELECT r.ipmid, r.ipmref, %1, r.greenhouse, r.ipmtype, (SELECT MIN(l.response) FROM shared_lookup l "
            "WHERE l.group_type = 182 AND l.lookup = r.ipmtype), r.data15, r.data5, (SELECT MIN(l.response) FROM "
            "shared_lookup l WHERE l.group_type = 201 AND l.lookup = r.dataunits5), r.data16, "
            "(SELECT COUNT(*) FROM ipm_record_place p WHERE p.ipm_id = r.ipmid), r.comments "
            "FROM ipm_record r WHERE r.ipmtemplate = %2 AND (:GREENHOUSE = 0 OR r.greenhouse = :GREENHOUSE) "
            "AND %3 >= :SINCE1 AND %3 <= :UNTIL1 ORDER BY %1, r.ipmid")
            .arg(appliedDay())
            .arg(kApplication)
            .arg(day);
    treatments.params = {{QStringLiteral("GREENHOUSE"), Type::Integer},
                         {QStringLiteral("SINCE1"), Type::Date},
                         {QStringLiteral("UNTIL1"), Type::Date}};
    treatments.columns = {{"IPMID", Type::Integer},   {"IPMREF", Type::String},     {"APPLIED", Type::Date},
                          {"GREENHOUSE", Type::Integer}, {"IPMTYPE", Type::Integer}, {"TYPENAME", Type::String},
                          {"PRODUCT", Type::String},  {"RATE", Type::Float},        {"RATEUNIT", Type::String},
                          {"METHOD", Type::String},   {"PLACES", Type::Integer},    {"COMMENTS", Type::WideString}};
    return treatments;
}

// The count per card-day at the treatment's places in the weeks before it
// (its own day included: a card read then was exposed before it) and after.
Provider treatmentEffectProvider() {
    Provider effect;
    effect.module = kIpmModule;
    effect.params = {{QStringLiteral("IPMID"), Type::Integer}, {QStringLiteral("WEEKS"), Type::Integer}};
    effect.columns = {{"IPMTYPE", Type::Integer},     {"TYPENAME", Type::String}, {"TARGET", Type::Integer},
                      {"BEFORECARDS", Type::Integer}, {"BEFORE", Type::Float},    {"AFTERCARDS", Type::Integer},
                      {"AFTER", Type::Float}};
    effect.rows = [](const ProviderCall& call, wire::RowsWriter& out) {
        db::Connection& db = call.db;
        const std::vector<wire::Value>& values = call.values;
        if (values[0].isNull()) throw RequestError(400, "The parameter IPMID must name an Application record.");
        // A missing WEEKS becomes 0 and so fails the range check below.
        const int weeks = values[1].isNull() ? 0 : int(values[1].integer());
        if (weeks < 1 || weeks > kMostWeeks)
            throw RequestError(400, "The parameter WEEKS must be 1 to " + std::to_string(kMostWeeks) + ".");
        const Treatment treatment = treatmentOf(db, values[0]);
        // For day 1000 and 2 weeks the span is 986 to 1014: before takes 986 to 1000, after takes
        // 1001 to 1014.
        const int first = treatment.day - 7 * weeks, last = treatment.day + 7 * weeks;
        std::map<int, std::pair<Pressure, Pressure>> byType;  // before, after
        // A set, so that two places in one house load its readings once; loading them twice would
        // double the counts.
        std::set<int> houses;
        for (const Place& place : treatment.places) houses.insert(place.greenhouse);
        for (const int house : houses)
            for (const Reading& r : loadReadings(db, {house, 0, 0, first, last})) {
                if (r.day < first || r.day > last) continue;
                // One matching place is enough, so a reading covered by overlapping places is
                // still added once.
                if (std::none_of(treatment.places.begin(), treatment.places.end(),
                                 [&r](const Place& place) { return place.holds(r); }))
                    continue;
                auto& [before, after] = byType[r.type];
                (r.day <= treatment.day ? before : after).add(r);
            }
        std::vector<int> order;
        // The target comes first and gets a row even without readings; the other types follow in
        // ascending order, as the map keeps them.
        if (treatment.target != 0) order.push_back(treatment.target);
        for (const auto& [type, pressure] : byType)
            if (type != treatment.target) order.push_back(type);
        const SiteNames names = SiteNames::load(db, -1);
        for (const int type : order) {
            const auto found = byType.find(type);
            // A target without readings takes two default Pressures. find is used rather than []
            // so that the lookup adds no entry.
            const auto pressure = found == byType.end() ? std::pair<Pressure, Pressure>{} : found->second;
            out.beginRow();
            out.integer(type);
            out.text(names.type(type));
            out.integer(type == treatment.target ? 1 : 0);
            out.integer(pressure.first.cards);
            // Null when there is no count per card-day to give, which keeps "not measured" apart
            // from a count of zero.
            writeReal(out, pressure.first.perCardDay());
            out.integer(pressure.second.cards);
            writeReal(out, pressure.second.perCardDay());
            out.endRow();
        }
    };
    return effect;
}

}  // namespace server::ipm
