/*
 * Inserts single rows straight into the test plant's database with positional SQL, without going
 * through the server. Each helper binds what a case varies and fixes the other columns, so the
 * bound values must keep the order of the column list. Photos and links are separate rows joined
 * by number: linkPhoto takes the number given to addPhoto.
 */
#include "ipm_rows.h"

namespace server_test {

void addLookup(IpmPlant& plant, int groupType, int lookup, int sortOrder, const QString& response) {
    plant.exec(
        QStringLiteral("INSERT INTO shared_lookup (group_type, lookup, sort_order, response) VALUES (?, ?, ?, ?)"),
        {groupType, lookup, sortOrder, response});
}

void addActivity(IpmPlant& plant, int activity, const QString& name) {
    plant.exec(QStringLiteral("INSERT INTO activity (activity, name) VALUES (?, ?)"), {activity, name});
}

// The punch has no length: ending equals starting and the duration is 0:00. The week is fixed at 1
// and the fiscal year is the calendar year of starting, so 2026-12-19 gives 2026, week 1.
void addPunch(IpmPlant& plant, int employee, const QDateTime& starting, int activity, int timetype, int greenhouse,
              int phase, int path) {
    plant.exec(QStringLiteral("INSERT INTO work_data (employee, starting, start_date, ending, end_date, fiscal_year, "
                              "week_number, duration, activity, greenhouse, phase, path, timetype, modifier, modified) "
                              "VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, 'CLOCK', ?)"),
               {employee, starting, starting.date(), starting, starting.date(), starting.date().year(), QTime(0, 0),
                activity, greenhouse, phase, path, timetype, starting});
}

void addRecord(IpmPlant& plant, const RecordRow& record) {
    // Typed null for integer columns, used for DATA2 on a sticky card and for a reporter of 0. A
    // null resolution is stored as NULL too, while an empty but non-null one goes in as empty
    // text.
    const QVariant noInteger(QMetaType(QMetaType::Int));
    plant.exec(
        QStringLiteral("INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, ipmtype, ipmseverity, greenhouse, phase, "
                       "comments, resolution, data1, data2, reportedemployee, modified, modifier) "
                       "VALUES (?, 'REF', ?, ?, 2, ?, 3, ?, ?, ?, ?, ?, ?, ?)"),
        {record.ipmid, record.stamp, record.type, record.greenhouse, record.comments,
         record.resolution.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(record.resolution),
         record.count, record.stickyCard ? noInteger : QVariant(0),
         record.reporter ? QVariant(record.reporter) : noInteger, record.stamp, record.modifier});
}

void addPhoto(IpmPlant& plant, int photoId, const QByteArray& thumbnail) {
    plant.exec(QStringLiteral("INSERT INTO ipm_photo (photo_id, photo, photo_tn, modified, modifier) "
                              "VALUES (?, ?, ?, ?, 'FIXTURE')"),
               {photoId, QByteArray("photo", 5), thumbnail, QDateTime::currentDateTime()});
}

void linkPhoto(IpmPlant& plant, int photoId, int ipmId) {
    plant.exec(QStringLiteral("INSERT INTO ipm_photo_link (photo_id, ipm_id, modified, modifier) "
                              "VALUES (?, ?, ?, 'FIXTURE')"),
               {photoId, ipmId, QDateTime::currentDateTime()});
}

}  // namespace server_test
