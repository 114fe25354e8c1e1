// One pest's count per card per day of exposure, week by week: a week
// without a card is a gap, the pest's yellow and red levels are bands, and
// a tap on a point says how many cards it stands on.
#pragma once

#include <QChartView>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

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
    // The weeks of one pest from the rows of D0050_IPMCardDayWeeks.
    static Pressure of(RowSet& weeks, int pest);

    PressureChart(QWidget* parent, const QString& name, const QString& accessibleName);

    void showPressure(const QString& title, const Pressure& pressure);
    void showNothing(const QString& title);
    // What a tap on the point of this week says.
    static QString pointText(const Week& week);

signals:
    void pointTapped(const QString& text);

private:
    void clear();

    std::vector<Week> weeks_;
};
