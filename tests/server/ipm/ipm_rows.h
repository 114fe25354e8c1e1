// Plant rows that the IPM tests build their cases from, written straight
// into the test's database.
#pragma once

#include "ipm_plant.h"

#include <QDateTime>

namespace server_test {

void addLookup(IpmPlant& plant, int groupType, int lookup, int sortOrder, const QString& response);
void addPunch(IpmPlant& plant, int employee, const QDateTime& starting, int activity, int timetype, int greenhouse = 0,
              int phase = 0, int path = 0);
void addActivity(IpmPlant& plant, int activity, const QString& name);

// A record with what the overview reads; sticky-card records leave DATA2 null.
struct RecordRow {
    int ipmid = 0;
    QDateTime stamp;
    QString modifier;
    bool stickyCard = false;
    int greenhouse = 3;
    int type = 1;
    int count = 0;
    QString resolution;
    QString comments;
    int reporter = 0;
};
void addRecord(IpmPlant& plant, const RecordRow& record);
void addPhoto(IpmPlant& plant, int photoId, const QByteArray& thumbnail = QByteArray("tn", 2));
void linkPhoto(IpmPlant& plant, int photoId, int ipmId);

}  // namespace server_test
