// One pest's count per card per day of exposure, week by week: a week
// without a card is a gap, the pest's yellow and red levels are bands, and
// a tap on a point says how many cards it stands on. Treatments are marks
// at their day; a tap on one says which it was.
#pragma once

#include <QChartView>
#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAbstractSeries;
class RowSet;

class PressureChart : public QChartView {
    Q_OBJECT
public:
    struct Week {
        QDate start;
        int cards = 0;
        std::optional<double> perCardDay;  // none: no card read that week
    };
    struct Levels {
        double yellow = 0;
        double red = 0;
    };
    struct Pressure {
        std::vector<Week> weeks;
        std::optional<Levels> levels;
    };
    struct Mark {
        QDate day;
        QString name;  // heard and shown for the mark
    };
    // The weeks of one pest from the rows of D0050_IPMCardDayWeeks.
    static Pressure of(RowSet& weeks, int pest);

    PressureChart(QWidget* parent, const QString& name, const QString& accessibleName);

    // A mark outside the weeks shown is left out.
    void showPressure(const QString& title, const Pressure& pressure, const std::vector<Mark>& marks = {});
    void showNothing(const QString& title);
    // What a tap on the point of this week says.
    static QString pointText(const Week& week);
    // Where a day falls on the week axis: the week's index and the share of
    // it gone by; none outside the weeks.
    static std::optional<double> position(const std::vector<Week>& weeks, const QDate& day);

signals:
    void pointTapped(const QString& text);
    // The index of the mark in the list shown.
    void markTapped(int mark);

private:
    void clear();
    void drawMarks(const std::vector<Mark>& marks, double top, const std::function<void(QAbstractSeries*)>& attach);

    std::vector<Week> weeks_;
    std::vector<std::pair<double, int>> marks_;  // position, index of the mark
};
