// A team's day as the crew view shows it: one row per worker with his shift,
// his punches (live and voided) and his exceptions of the day, on a time
// axis of whole hours from the earliest shift start to the latest finish,
// widened to any punch outside them.
#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class RowSet;

namespace labour {

struct CrewPunch {
    int workId = 0;
    int minute = 0;  // from the day's midnight; past 1440 on the next day
    bool voided = false;
    QString activity;
};

struct CrewWorker {
    int employee = 0;
    QString name;
    std::optional<int> shiftFrom, shiftTo;  // minutes; a shift over midnight ends past 1440
    std::vector<CrewPunch> punches;
    QStringList exceptions;  // as a person reads them
};

// Minutes from the day's midnight, whole hours at both ends.
struct CrewAxis {
    int from = 6 * 60;
    int to = 18 * 60;

    // Where a minute is across `cell`, and the minute at a point of it.
    int x(const QRect& cell, int minute) const;
    int minuteAt(const QRect& cell, int x) const;
};

class CrewDayModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Name, Day, Exceptions, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // The rows of LM_CrewDay for `day`: one per punch, ordered by worker and time.
    void load(RowSet& rows, const QDate& day);
    void clear();

    const CrewWorker& worker(int row) const { return workers_[static_cast<std::size_t>(row)]; }
    const CrewAxis& axis() const { return axis_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // The day's cell reads as its punches, so that a screen reader hears them.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<CrewWorker> workers_;
    CrewAxis axis_;
};

}  // namespace labour
