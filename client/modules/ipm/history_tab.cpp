#include "modules/ipm/history_tab.h"

#include "modules/ipm/ipm_location.h"
#include "modules/ipm/record_columns.h"

#include "app/session.h"

#include "remote/providers.h"
#include "remote/row_set_model.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <map>

HistoryTab::HistoryTab(RemoteConnection& connection, const Session& session, const IpmLocation& location)
    : CDS_History(connection), CDS_Weeks(connection), session_(session), location_(location) {
    setObjectName(QStringLiteral("TabItem1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    lblHistoryCount = new QLabel(this);
    lblHistoryCount->setObjectName(QStringLiteral("lblHistoryCount"));
    stgHistory = record_columns::grid(this, QStringLiteral("stgHistory"), QStringLiteral("Your IPM records"));
    model_ = new RowSetModel(this);
    model_->setColumns({record_columns::entered(),
                        record_columns::reference(),
                        {QStringLiteral("RECORDKIND"), QStringLiteral("Kind"),
                         [](const wire::Rows& rows, std::size_t row, std::size_t column) {
                             return rows.integer(row, column) == 2 ? QStringLiteral("Sticky card")
                                                                   : QStringLiteral("Issue");
                         }},
                        record_columns::text("GREENHOUSENAME", "Greenhouse"),
                        record_columns::text("TYPENAME", "Type"),
                        {QStringLiteral("DATA1"), QStringLiteral("Count"),
                         [](const wire::Rows& rows, std::size_t row, std::size_t column) {
                             const int kind = rows.columnIndex("RECORDKIND");
                             return kind >= 0 && rows.integer(row, static_cast<std::size_t>(kind)) == 2
                                        ? QString::number(rows.integer(row, column))
                                        : QString();
                         }}});
    stgHistory->setModel(model_);
    left->addWidget(lblHistoryCount);
    left->addWidget(stgHistory, 1);
    layout->addLayout(left, 3);

    chartHistory = new QChartView(new QChart, this);
    chartHistory->setObjectName(QStringLiteral("chartHistory"));
    chartHistory->setAccessibleName(QStringLiteral("Sticky-card counts per week"));
    chartHistory->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(chartHistory, 2);
    connect(&location_, &IpmLocation::changed, this, [this](IpmLocation::Part part) {
        if (part == IpmLocation::Greenhouse && isVisible()) showGreenhouse();
    });
}

void HistoryTab::refresh() {
    lblHistoryCount->setText(QStringLiteral("Searching..."));
    OpenProvider(CDS_History, QStringLiteral("D0023_IPMHistory"),
                 {ProviderParam::String(QStringLiteral("USERNAME"), session_.Username),
                  ProviderParam::Date(QStringLiteral("SINCE1"), QDate::currentDate().addDays(-kDays))});
    model_->load(CDS_History);
    record_columns::stretch(stgHistory, 3);
    const int count = CDS_History.RecordCount();
    lblHistoryCount->setText(count == 1 ? QStringLiteral("1 record in the last %1 days").arg(kDays)
                                        : QStringLiteral("%1 records in the last %2 days").arg(count).arg(kDays));
    showGreenhouse();
}

void HistoryTab::showGreenhouse() {
    const std::optional<int> greenhouse = location_.value(IpmLocation::Greenhouse);
    QChart* chart = chartHistory->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    if (!greenhouse) {
        chart->setTitle(QStringLiteral("Choose a greenhouse to see its sticky-card counts"));
        return;
    }
    const QDate today = QDate::currentDate();
    OpenProvider(CDS_Weeks, QStringLiteral("D0024_IPMStickyCardWeeks"),
                 {ProviderParam::Integer(QStringLiteral("GREENHOUSE"), *greenhouse),
                  ProviderParam::Date(QStringLiteral("SINCE1"), today.addDays(-7 * kWeeks + 1))});
    if (CDS_Weeks.IsEmpty()) {
        chart->setTitle(QStringLiteral("No sticky-card counts in the last %1 weeks in ").arg(kWeeks) +
                        location_.name(IpmLocation::Greenhouse));
        return;
    }
    // The axis runs back from this week in steps of the weeks the counts
    // fall in, so a week without cards shows as zero instead of vanishing.
    QDate latest;
    for (CDS_Weeks.First(); !CDS_Weeks.Eof(); CDS_Weeks.Next())
        latest = std::max(latest, CDS_Weeks.AsDateTime("WEEKSTART").date());
    while (latest.addDays(7) <= today) latest = latest.addDays(7);
    std::vector<QDate> weeks;
    for (int w = kWeeks - 1; w >= 0; --w) weeks.push_back(latest.addDays(-7 * w));

    std::map<QString, std::vector<qint64>> totals;  // per pest type, per week
    for (CDS_Weeks.First(); !CDS_Weeks.Eof(); CDS_Weeks.Next()) {
        const auto week = std::find(weeks.begin(), weeks.end(), CDS_Weeks.AsDateTime("WEEKSTART").date());
        if (week == weeks.end()) continue;
        QString type = CDS_Weeks.AsString("TYPENAME");
        if (type.isEmpty()) type = QStringLiteral("Type %1").arg(CDS_Weeks.AsInteger("IPMTYPE"));
        auto& series = totals[type];
        series.resize(weeks.size());
        series[week - weeks.begin()] += CDS_Weeks.AsInteger("TOTAL");
    }

    auto* axisX = new QBarCategoryAxis;
    for (const QDate& week : weeks) axisX->append(week.toString(QStringLiteral("MMM d")));
    axisX->setLabelsAngle(-90);
    auto* axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    qint64 highest = 0;
    for (const auto& [type, counts] : totals) {
        auto* line = new QLineSeries;
        line->setName(type);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            line->append(static_cast<double>(i), static_cast<double>(counts[i]));
            highest = std::max(highest, counts[i]);
        }
        chart->addSeries(line);
        line->attachAxis(axisX);
        line->attachAxis(axisY);
    }
    axisY->setRange(0, std::max<qint64>(highest, 1) * 1.1);
    axisY->applyNiceNumbers();
    chart->setTitle(QStringLiteral("Sticky-card counts per week in ") + location_.name(IpmLocation::Greenhouse));
}
