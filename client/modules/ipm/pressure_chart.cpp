#include "modules/ipm/pressure_chart.h"

#include "remote/row_set.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

PressureChart::Pressure PressureChart::of(RowSet& weeks, int pest) {
    Pressure pressure;
    for (weeks.First(); !weeks.Eof(); weeks.Next()) {
        if (weeks.AsInteger("IPMTYPE") != pest) continue;
        Week week{weeks.AsDateTime("WEEKSTART").date(), weeks.AsInteger("CARDS"), std::nullopt};
        if (!weeks.IsNull("PERCARDDAY")) week.perCardDay = weeks.AsFloat("PERCARDDAY");
        pressure.weeks.push_back(week);
        if (!pressure.levels && !weeks.IsNull("YELLOW") && !weeks.IsNull("RED"))
            pressure.levels = Levels{weeks.AsFloat("YELLOW"), weeks.AsFloat("RED")};
    }
    return pressure;
}

PressureChart::PressureChart(QWidget* parent, const QString& name, const QString& accessibleName)
    : QChartView(new QChart, parent) {
    setObjectName(name);
    setAccessibleName(accessibleName);
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignBottom);
}

QString PressureChart::pointText(const Week& week) {
    const QString cards = week.cards == 1 ? QStringLiteral("1 card") : QStringLiteral("%1 cards").arg(week.cards);
    if (!week.perCardDay) return QStringLiteral("Week of %1: no card read").arg(week.start.toString("MMM d"));
    return QStringLiteral("Week of %1: %2 per card-day from %3")
        .arg(week.start.toString(QStringLiteral("MMM d")), QString::number(*week.perCardDay, 'f', 2), cards);
}

void PressureChart::clear() {
    QChart* chart = this->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    weeks_.clear();
}

void PressureChart::showNothing(const QString& title) {
    clear();
    chart()->setTitle(title);
}

void PressureChart::showPressure(const QString& title, const Pressure& pressure) {
    clear();
    QChart* chart = this->chart();
    chart->setTitle(title);
    weeks_ = pressure.weeks;
    if (weeks_.empty()) return;

    auto* axisX = new QBarCategoryAxis;
    for (const Week& week : weeks_) axisX->append(week.start.toString(QStringLiteral("MMM d")));
    axisX->setLabelsAngle(-90);
    auto* axisY = new QValueAxis;
    axisY->setTitleText(QStringLiteral("per card-day"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);

    double highest = 0;
    for (const Week& week : weeks_) highest = std::max(highest, week.perCardDay.value_or(0));
    if (pressure.levels) highest = std::max(highest, pressure.levels->red);
    const double top = std::max(highest, 1.0) * 1.15;
    const double last = double(weeks_.size() - 1);

    const auto attach = [&](QAbstractSeries* series) {
        chart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    };
    if (pressure.levels) {
        const auto band = [&](const QString& name, double from, double to, QColor colour) {
            auto* lower = new QLineSeries;
            auto* upper = new QLineSeries;
            *lower << QPointF(0, from) << QPointF(std::max(last, 1.0), from);
            *upper << QPointF(0, to) << QPointF(std::max(last, 1.0), to);
            auto* area = new QAreaSeries(upper, lower);
            area->setName(name);
            colour.setAlpha(60);
            area->setBrush(colour);
            area->setPen(Qt::NoPen);
            attach(area);
        };
        band(QStringLiteral("Yellow from %1").arg(pressure.levels->yellow), pressure.levels->yellow,
             pressure.levels->red, QColor(230, 190, 0));
        band(QStringLiteral("Red from %1").arg(pressure.levels->red), pressure.levels->red, top, QColor(210, 40, 30));
    }

    // One line per run of weeks with a reading: a week without one is a gap.
    const QColor colour(20, 110, 180);
    QLineSeries* run = nullptr;
    for (std::size_t i = 0; i < weeks_.size(); ++i) {
        if (!weeks_[i].perCardDay) {
            run = nullptr;
            continue;
        }
        if (!run) {
            run = new QLineSeries;
            run->setColor(colour);
            attach(run);
            for (QLegendMarker* marker : chart->legend()->markers(run)) marker->setVisible(false);
        }
        run->append(double(i), *weeks_[i].perCardDay);
    }
    auto* points = new QScatterSeries;
    points->setName(QStringLiteral("per card-day"));
    points->setColor(colour);
    points->setMarkerSize(14);
    for (std::size_t i = 0; i < weeks_.size(); ++i)
        if (weeks_[i].perCardDay) points->append(double(i), *weeks_[i].perCardDay);
    attach(points);
    connect(points, &QScatterSeries::clicked, this, [this](const QPointF& point) {
        const long index = std::lround(point.x());
        if (index >= 0 && index < long(weeks_.size())) emit pointTapped(pointText(weeks_[std::size_t(index)]));
    });
    axisY->setRange(0, top);
    axisY->applyNiceNumbers();
}
