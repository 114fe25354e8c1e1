/*
 * Keeps the chosen date, filter and worker together and reads that worker's detail from the
 * server. A list first calls beginList and then, once its rows are known, choose, which keeps or
 * refetches the detail and normally ends with workerChanged. Both raise revision_, so work that
 * remembered an earlier number learns from isCurrent that its answer is stale.
 */
#include "modules/labour/labour_selection.h"

#include "modules/labour/labour_providers.h"
#include "remote/providers.h"

namespace labour {

LabourSelection::LabourSelection(RemoteConnection& connection)
    : CDS_WorkerInfo(connection), date_(QDate::currentDate()) {}

LabourSelection::~LabourSelection() = default;

bool LabourSelection::validWorker() const { return worker_.employee >= labour_providers::kFirstWorker; }

void LabourSelection::beginList(const QDate& date, int filter) {
    date_ = date;
    filter_ = filter;
    ++revision_;
}

void LabourSelection::choose(const ListedWorker& worker, int listed) {
    // The detail is reused only for the same employee on the day it was read for. After beginList
    // moves date_ to another day, choosing the same worker reads him again.
    const bool sameDetail = detail_ && worker.employee == worker_.employee && detailDate_ == date_;
    worker_ = worker;
    listed_ = listed;
    const std::uint64_t asked = ++revision_;
    if (!validWorker()) {
        detail_.reset();
    } else if (!sameDetail) {
        // The old detail goes before the fetch starts, so nobody reads it beside the new worker,
        // and it stays empty if the server has no row.
        detail_.reset();
        fetchDetail();
        if (!isCurrent(asked)) return;  // another choice was made meanwhile and has told everyone
    }
    emit workerChanged();
}

void LabourSelection::fetchDetail() {
    // The day is copied because date_ can change while the provider runs; detailDate_ must name
    // the day that was asked for.
    const QDate day = date_;
    OpenProvider(CDS_WorkerInfo, labour_providers::WorkerInfo,
                 labour_providers::workerInfoParams(day, worker_.employee));
    detailDate_ = day;
    if (CDS_WorkerInfo.IsEmpty()) return;
    const RowSet& info = CDS_WorkerInfo;
    WorkerDetail detail;
    detail.employee = info.AsInteger("EMPLOYEE");
    detail.teamName = info.AsString("TEAMNAME");
    detail.teamDate = info.AsDateTime("TEAMDATE");
    detail.shiftName = info.AsString("SHIFTNAME");
    detail.shiftDate = info.AsDateTime("SHIFTDATE");
    detail.team = info.AsInteger("TEAM");
    detail.shift = info.AsInteger("SHIFT");
    detail.totalHours = info.AsFloat("TOTAL_HOURS");
    detail.totalDays = info.AsFloat("TOTAL_DAYS");
    detail.firstPunch = info.AsDateTime("FIRST_PUNCH");
    detail.lastPunch = info.AsDateTime("LAST_PUNCH");
    detail.defActivity = info.AsInteger("DEF_ACTIVITY");
    detail.defActivityText = info.AsString("DEF_ACTIVITY");
    detail.defActivityName = info.AsString("DEF_ACTIVITYNAME");
    detail.defClock = info.AsInteger("DEF_CLOCK");
    detail.defClockText = info.AsString("DEF_CLOCK");
    detail.defClockName = info.AsString("DEF_CLOCK_NAME");
    detail.defClockPhase = info.AsString("DEF_CLOCK_PHASE");
    detail.defPh = info.AsInteger("DEF_PH");
    detail.defGh = info.AsInteger("DEF_GH");
    detail.defPath = info.AsInteger("DEF_PATH");
    detail.defPathText = info.AsString("DEF_PATH");
    // Both ends or neither: a row with only START or only FINISH leaves both times empty.
    if (!info.IsNull("START") && !info.IsNull("FINISH")) {
        detail.shiftStart = info.AsDateTime("START").time();
        detail.shiftFinish = info.AsDateTime("FINISH").time();
    }
    detail_ = std::move(detail);
}

}  // namespace labour
