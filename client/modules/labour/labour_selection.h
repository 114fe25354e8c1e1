// What the Labour Manager is looking at: the chosen date, the filter, and the
// chosen worker with his detail of that date (team, shift, defaults). The
// worker list sets it; the header and every tab read it and act on it, and
// it tells them when it changed.
#pragma once

#include "remote/row_set.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

class RemoteConnection;

namespace labour {

// The list's row of the chosen worker, as the list shows it.
struct ListedWorker {
    int row = -1;      // -1: no row is chosen
    int employee = 0;  // "0" put in front of the number cell: 0 without a row
    QString number;
    QString name;
    int punches = 0;
};

// The worker's detail on the chosen date; empty without a detail row.
struct WorkerDetail {
    int employee = 0;
    QString teamName, shiftName;
    QDateTime teamDate, shiftDate;
    int team = 0, shift = 0;
    double totalHours = 0, totalDays = 0;
    QDateTime firstPunch, lastPunch;
    int defActivity = 0;
    QString defActivityText, defActivityName;
    QString defClockText, defClockName, defClockPhase, defPathText;
    int defClock = 0, defPh = 0, defGh = 0, defPath = 0;
    std::optional<QTime> shiftStart, shiftFinish;
};

class LabourSelection : public QObject {
    Q_OBJECT
public:
    explicit LabourSelection(RemoteConnection& connection);
    ~LabourSelection() override;

    QDate date() const { return date_; }
    int filter() const { return filter_; }
    const ListedWorker& worker() const { return worker_; }
    // A row is chosen and its number is a worker's (1000 or more).
    bool validWorker() const;
    const std::optional<WorkerDetail>& detail() const { return detail_; }
    // How many workers the list shows for the date and filter.
    int listed() const { return listed_; }

    // Changes with every change of date, filter or worker: work that began
    // at another revision is for a choice no longer made, and its answers
    // are dropped.
    std::uint64_t revision() const { return revision_; }
    bool isCurrent(std::uint64_t revision) const { return revision == revision_; }

    // The list is about to show this date and filter.
    void beginList(const QDate& date, int filter);
    // The list shows this many rows and this one is chosen (none: employee
    // 0): his detail of the date is fetched unless it is already there, and
    // workerChanged tells everyone.
    void choose(const ListedWorker& worker, int listed);
    // A write changed the worker's day as the list counts it.
    void listOutdated() { emit listRefreshWanted(); }

signals:
    void workerChanged();
    void listRefreshWanted();

private:
    void fetchDetail();

    RowSet CDS_WorkerInfo;
    QDate date_;
    int filter_ = 0;
    ListedWorker worker_;
    int listed_ = 0;
    std::optional<WorkerDetail> detail_;
    QDate detailDate_;
    std::uint64_t revision_ = 0;
};

}  // namespace labour
