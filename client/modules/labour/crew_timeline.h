// How a crew's day is drawn: in the day's column of each worker his shift's
// hours shaded, an hour grid, and his punches as marks (voided ones in the
// voided yellow); over the column, the hours of the axis.
#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace labour {

class CrewDayModel;

class CrewTimeline : public QStyledItemDelegate {
public:
    CrewTimeline(const CrewDayModel& model, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A mark within this many pixels of a tap is what the tap is for.
    static constexpr int kReach = 14;

private:
    const CrewDayModel& model_;
};

class CrewAxisHeader : public QHeaderView {
public:
    CrewAxisHeader(const CrewDayModel& model, QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    const CrewDayModel& model_;
};

}  // namespace labour
