/*
 * Turns the crew day rows of one team into workers with their punches and answers a table view
 * from them. load groups the rows by worker, puts each time into minutes from the day's midnight
 * and, in the same pass, finds the axis that holds them all. CrewAxis then converts between
 * minutes and pixels in both directions, so drawing and tapping share one scale. load and clear
 * change the workers and the axis inside a model reset, since the header text depends on the axis
 * too.
 */
#include "modules/labour/crew_day.h"

#include "modules/labour/labour_texts.h"
#include "remote/row_set.h"

#include <QColor>
#include <QTime>

#include <algorithm>

namespace labour {
namespace {

constexpr int kDay = 24 * 60;
// Room at both ends of the axis, so that a mark at its edge is whole.
constexpr int kAxisPadding = 8;

int minuteOf(const QTime& time) { return time.hour() * 60 + time.minute(); }

// The remainder brings a time on the next day back to a clock time: 1500 minutes reads 01:00.
QString clockText(int minute) {
    return QTime(0, 0).addSecs((minute % kDay) * 60).toString(QStringLiteral("HH:mm"));
}

}  // namespace

// Both guards keep a divisor or width of zero out. With a cell 616 wide and an axis of 360 to
// 1080, minute 720 lies 360 * 600 / 720 = 300 pixels past the padding, at left + 308.
int CrewAxis::x(const QRect& cell, int minute) const {
    const int width = std::max(1, cell.width() - 2 * kAxisPadding);
    return cell.left() + kAxisPadding + (minute - from) * width / std::max(1, to - from);
}

// The inverse of x, but whole-number division drops fractions in both, so a minute sent there and
// back can come out slightly off.
int CrewAxis::minuteAt(const QRect& cell, int x) const {
    const int width = std::max(1, cell.width() - 2 * kAxisPadding);
    return from + (x - cell.left() - kAxisPadding) * (to - from) / width;
}

void CrewDayModel::load(RowSet& rows, const QDate& day) {
    beginResetModel();
    workers_.clear();
    std::optional<int> earliest, latest;
    const auto widen = [&](int minute) {
        earliest = std::min(earliest.value_or(minute), minute);
        latest = std::max(latest.value_or(minute), minute);
    };
    for (rows.First(); rows.Active() && !rows.IsEmpty() && !rows.Eof(); rows.Next()) {
        const int employee = rows.AsInteger("EMPLOYEE");
        // Comparing with the last worker alone is enough because the rows come ordered by worker;
        // unordered rows would give one worker several entries.
        if (workers_.empty() || workers_.back().employee != employee) {
            CrewWorker worker;
            worker.employee = employee;
            worker.name = rows.AsString("NAME");
            if (!rows.IsNull("SHIFTSTART") && !rows.IsNull("SHIFTFINISH")) {
                const int from = minuteOf(rows.AsDateTime("SHIFTSTART").time());
                int to = minuteOf(rows.AsDateTime("SHIFTFINISH").time());
                // A finish at or before the start belongs to the next day: 22:00 to 06:00 becomes
                // 1320 to 1800.
                if (to <= from) to += kDay;
                worker.shiftFrom = from;
                worker.shiftTo = to;
                widen(from);
                widen(to);
            }
            for (const QString& kind : rows.AsString("EXCEPTIONS").split(QLatin1Char(','), Qt::SkipEmptyParts))
                worker.exceptions << labour_texts::exceptionKindText(kind.trimmed());
            workers_.push_back(std::move(worker));
        }
        // A worker without punches still has a row, with no WORKID; he is kept, and shows as "no
        // punch".
        if (rows.IsNull("WORKID")) continue;
        const QDateTime at = rows.AsDateTime("STARTING");
        CrewPunch punch;
        punch.workId = rows.AsInteger("WORKID");
        // The date counts as well as the time: 01:30 on the day after gives 1440 + 90 = 1530.
        punch.minute = static_cast<int>(day.daysTo(at.date())) * kDay + minuteOf(at.time());
        punch.voided = rows.AsInteger("TIMETYPE") < 0;
        punch.activity = rows.AsString("ACTIVITYNAME");
        widen(punch.minute);
        workers_.back().punches.push_back(punch);
    }
    axis_ = {};
    // Rounds outwards to whole hours: 07:20 to 17:30 gives 420 to 1080. The axis is at least an
    // hour long, and without any shift or punch it keeps its default.
    if (earliest) {
        axis_.from = *earliest / 60 * 60;
        axis_.to = std::max((*latest + 59) / 60 * 60, axis_.from + 60);
    }
    endResetModel();
}

void CrewDayModel::clear() {
    beginResetModel();
    workers_.clear();
    axis_ = {};
    endResetModel();
}

int CrewDayModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(workers_.size());
}

int CrewDayModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant CrewDayModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const CrewWorker& shown = worker(index.row());
    if (role == Qt::ForegroundRole && index.column() == Exceptions) return QColor(0xb0, 0x10, 0x10);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    switch (index.column()) {
    case Number: return QString::number(shown.employee);
    case Name: return shown.name;
    case Day: {
        QStringList punches;
        for (const CrewPunch& punch : shown.punches)
            punches << clockText(punch.minute) + (punch.voided ? QStringLiteral(" voided") : QString());
        return punches.isEmpty() ? QStringLiteral("no punch") : punches.join(QStringLiteral(", "));
    }
    case Exceptions: return shown.exceptions.join(QStringLiteral(", "));
    default: return {};
    }
}

QVariant CrewDayModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case Number: return QStringLiteral("W#");
    case Name: return QStringLiteral("Name");
    case Day: return QStringLiteral("%1 to %2").arg(clockText(axis_.from), clockText(axis_.to));
    case Exceptions: return QStringLiteral("Exceptions");
    default: return {};
    }
}

}  // namespace labour
