/*
 * Turns weekly rows into a chart with level bands, a broken line of readings and tappable
 * treatment marks. of() gathers one pest's weeks, and showPressure rebuilds the chart from them,
 * calling drawMarks last. On the x axis week i sits at i, and position() maps a date onto the same
 * scale. weeks_ and marks_ hold what is on show, so the click handlers can turn a tapped point
 * back into a week or a mark.
 */
#include "modules/ipm/pressure_chart.h"

#include "remote/row_set.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

PressureChart::Pressure PressureChart::of(RowSet& weeks, int pest) {
    Pressure pressure;
    for (weeks.First(); !weeks.Eof(); weeks.Next()) {
        if (weeks.AsInteger("IPMTYPE") != pest) continue;
        Week week{weeks.AsDateTime("WEEKSTART").date(), weeks.AsInteger("CARDS"), std::nullopt};
        // A null reading stays unset and becomes a gap in the line, whereas a stored 0 is drawn as
        // a point.
        if (!weeks.IsNull("PERCARDDAY")) week.perCardDay = weeks.AsFloat("PERCARDDAY");
        pressure.weeks.push_back(week);
        // The levels come from the pest's first row that has both; later rows do not change them.
        if (!pressure.levels && !weeks.IsNull("YELLOW") && !weeks.IsNull("RED"))
            pressure.levels = Levels{weeks.AsFloat("YELLOW"), weeks.AsFloat("RED")};
    }
    return pressure;
}

// Twelve weeks and four legend entries across a third of a 1024-pixel
// screen: at the chart's own text size every date and name is cut short.
namespace {
QFont smallerText(QFont font) {
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}
}  // namespace

PressureChart::PressureChart(QWidget* parent, const QString& name, const QString& accessibleName)
    : QChartView(new QChart, parent) {
    setObjectName(name);
    setAccessibleName(accessibleName);
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->legend()->setFont(smallerText(chart()->legend()->font()));
}

QString PressureChart::pointText(const Week& week) {
    const QString cards = week.cards == 1 ? QStringLiteral("1 card") : QStringLiteral("%1 cards").arg(week.cards);
    if (!week.perCardDay) return QStringLiteral("Week of %1: no card read").arg(week.start.toString("MMM d"));
    return QStringLiteral("Week of %1: %2 per card-day from %3")
        .arg(week.start.toString(QStringLiteral("MMM d")), QString::number(*week.perCardDay, 'f', 2), cards);
}

// The weeks have to be in ascending order, since each one ends where the next starts and the last
// lasts seven days. With weeks starting on March 3 and March 10, March 12 gives 1 + 2/7, about
// 1.29. If a week is absent from the list, the slot before it covers the longer span: with starts
// on March 3 and March 17, March 10 gives 0.5.
std::optional<double> PressureChart::position(const std::vector<Week>& weeks, const QDate& day) {
    for (std::size_t i = 0; i < weeks.size(); ++i) {
        const QDate end = i + 1 < weeks.size() ? weeks[i + 1].start : weeks[i].start.addDays(7);
        if (day >= weeks[i].start && day < end)
            return double(i) + double(weeks[i].start.daysTo(day)) / double(weeks[i].start.daysTo(end));
    }
    return std::nullopt;
}

void PressureChart::clear() {
    QChart* chart = this->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        // removeAxis hands ownership back to the caller, so the axis has to be deleted here.
        chart->removeAxis(axis);
        delete axis;
    }
    weeks_.clear();
    marks_.clear();
    setAccessibleDescription(QString());
}

void PressureChart::showNothing(const QString& title) {
    clear();
    chart()->setTitle(title);
}

void PressureChart::showPressure(const QString& title, const Pressure& pressure, const std::vector<Mark>& marks) {
    clear();
    QChart* chart = this->chart();
    chart->setTitle(title);
    weeks_ = pressure.weeks;
    // Without weeks the chart keeps just its title; going on would also make the week count minus
    // one below wrap around, as the size is unsigned.
    if (weeks_.empty()) return;

    auto* axisX = new QBarCategoryAxis;
    for (const Week& week : weeks_) axisX->append(week.start.toString(QStringLiteral("MMM d")));
    axisX->setLabelsAngle(-90);
    axisX->setLabelsFont(smallerText(axisX->labelsFont()));
    auto* axisY = new QValueAxis;
    axisY->setTitleText(QStringLiteral("per card-day"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);

    double highest = 0;
    for (const Week& week : weeks_) highest = std::max(highest, week.perCardDay.value_or(0));
    if (pressure.levels) highest = std::max(highest, pressure.levels->red);
    // The 15% leaves room above the highest reading or the red level: a highest reading of 4 with
    // red at 10 gives 11.5. The floor of 1.0 gives the axis some height when there are no levels
    // and the readings are zero or absent.
    const double top = std::max(highest, 1.0) * 1.15;
    const double last = double(weeks_.size() - 1);

    // A series can be attached to an axis only once both belong to the chart, so the axes are
    // added above and addSeries comes first here.
    const auto attach = [&](QAbstractSeries* series) {
        chart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    };
    if (pressure.levels) {
        // With a single week last is 0, so the bands run to 1 to have any width. For levels 5 and
        // 10 and a top of 11.5, yellow fills 5 to 10 and red fills 10 to 11.5.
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
            // Dropping the pointer makes the next reading start a new line: readings in weeks 0, 1
            // and 3 give one line over 0 and 1 and another that holds week 3 alone. The scatter
            // points below keep such a lone week visible.
            run = nullptr;
            continue;
        }
        if (!run) {
            run = new QLineSeries;
            run->setColor(colour);
            attach(run);
            // The legend markers exist only after the series has joined the chart. Hiding them
            // leaves one "per card-day" entry, that of the points, however many runs there are.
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
        // The point's x is the week index stored as a double, so rounding recovers it; the range
        // check guards the lookup in weeks_.
        const long index = std::lround(point.x());
        if (index >= 0 && index < long(weeks_.size())) emit pointTapped(pointText(weeks_[std::size_t(index)]));
    });
    drawMarks(marks, top, attach);
    axisY->setRange(0, top);
    axisY->applyNiceNumbers();
}

// A dashed line up the chart at each mark's day, and a triangle near its top
// to tap; the chart's description names them for a screen reader.
void PressureChart::drawMarks(const std::vector<Mark>& marks, double top,
                              const std::function<void(QAbstractSeries*)>& attach) {
    QStringList names;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const std::optional<double> x = position(weeks_, marks[i].day);
        if (!x) continue;
        // The index in the caller's list is kept, because marks outside the weeks are skipped: if
        // the first of three is left out, marks_ holds 1 and 2, and markTapped still names the
        // right ones.
        marks_.emplace_back(*x, int(i));
        names << marks[i].name;
    }
    if (marks_.empty()) return;
    const QColor colour(120, 60, 160);
    for (const auto& [x, index] : marks_) {
        auto* line = new QLineSeries;
        line->setPen(QPen(colour, 2, Qt::DashLine));
        *line << QPointF(x, 0) << QPointF(x, top * 0.92);
        attach(line);
        for (QLegendMarker* marker : chart()->legend()->markers(line)) marker->setVisible(false);
    }
    // One series holds the triangles for the marks, so the legend shows a single "treatment" entry
    // while the dashed lines stay out of it.
    auto* tips = new QScatterSeries;
    tips->setName(QStringLiteral("treatment"));
    tips->setColor(colour);
    tips->setBorderColor(colour);
    tips->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    tips->setMarkerSize(22);
    for (const auto& [x, index] : marks_) tips->append(x, top * 0.92);
    attach(tips);
    connect(tips, &QScatterSeries::clicked, this, [this](const QPointF& point) {
        // The tapped point carries a position and no index, so the mark with the closest x is
        // looked up. marks_ has at least one entry here, as the method returned earlier otherwise.
        const auto nearest = std::min_element(marks_.begin(), marks_.end(), [&point](const auto& a, const auto& b) {
            return std::abs(a.first - point.x()) < std::abs(b.first - point.x());
        });
        emit markTapped(nearest->second);
    });
    setAccessibleDescription((names.size() == 1 ? QStringLiteral("1 treatment marked: ")
                                                : QStringLiteral("%1 treatments marked: ").arg(names.size())) +
                             names.join(QStringLiteral("; ")));
}
