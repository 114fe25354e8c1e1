/*
 * Fills a grid of paths by bays with one pest's count per card-day for one week, and charts the
 * trend of a tapped bay beside it. refresh() loads the pest list and then the map; a change of
 * pest or week runs showMap() alone, and a tap on a cell runs showBay(). These steps share day_,
 * the greenhouse from shownGreenhouse() and the pest selected in the combo box, so the list has to
 * be filled before the map is asked for. Each cell carries its path and bay numbers as item data,
 * from which showBay() builds its query.
 */
#include "modules/ipm/heat_map_tab.h"

#include "modules/ipm/greenhouse_lights.h"
#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/ipm_location.h"
#include "modules/ipm/pressure_chart.h"

#include "app/style.h"

#include "remote/providers.h"
#include "remote/remote_error.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A pest without levels: darker the higher its count, against the week's highest.
QColor scaleColour(double value, double highest) {
    // The test on highest keeps a week of nothing but zero counts from dividing by zero; its cells
    // get the palest shade. With a highest of 8, a value of 2 gives a share of 0.25, so saturation
    // 0.325 and brightness 0.8625.
    const double share = highest > 0 ? std::clamp(value / highest, 0.0, 1.0) : 0;
    return QColor::fromHsvF(0.58, 0.15 + 0.7 * share, 0.95 - 0.35 * share);
}

}  // namespace

// Builds and wires the widgets but opens no provider; the data comes with refresh(). The location
// is held by reference and must outlive the tab.
HeatMapTab::HeatMapTab(RemoteConnection& connection, const IpmLocation& location)
    : CDS_Pests(connection), CDS_HeatMap(connection), CDS_BayTrend(connection), location_(location) {
    setObjectName(QStringLiteral("TabHeatMap"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    auto* choices = new QHBoxLayout;
    lblHeatHouse = new QLabel(this);
    lblHeatHouse->setObjectName(QStringLiteral("lblHeatHouse"));
    lblHeatHouse->setStyleSheet(QStringLiteral("font-weight: bold;"));
    comboHeatPest = ipm_controls::comboBox(this, QStringLiteral("comboHeatPest"), QStringLiteral("Pest"));
    comboHeatPest->setMinimumWidth(180);
    btnHeatPrevious = new QPushButton(QStringLiteral("Previous Week"), this);
    btnHeatPrevious->setObjectName(QStringLiteral("btnHeatPrevious"));
    lblHeatWeek = new QLabel(this);
    lblHeatWeek->setObjectName(QStringLiteral("lblHeatWeek"));
    lblHeatWeek->setAlignment(Qt::AlignCenter);
    btnHeatNext = new QPushButton(QStringLiteral("Next Week"), this);
    btnHeatNext->setObjectName(QStringLiteral("btnHeatNext"));
    for (QPushButton* button : {btnHeatPrevious, btnHeatNext}) {
        button->setAccessibleName(button->text());
        button->setMinimumHeight(40);
        // Greyed when off: at the newest week Next Week must look it.
        style::setStyleLookup(button, QStringLiteral("btnBlueStyle2"));
    }
    choices->addWidget(ipm_controls::smallCaption(this, QStringLiteral("Pest"), comboHeatPest));
    choices->addWidget(comboHeatPest);
    choices->addStretch(1);
    choices->addWidget(btnHeatPrevious);
    choices->addWidget(lblHeatWeek, 1);
    choices->addWidget(btnHeatNext);
    // On a line of its own: a site's long names would squeeze the trend.
    left->addWidget(lblHeatHouse);
    left->addLayout(choices);
    gridHeatMap = new QTableWidget(this);
    gridHeatMap->setObjectName(QStringLiteral("gridHeatMap"));
    gridHeatMap->setAccessibleName(QStringLiteral("Count per card-day by path and bay"));
    gridHeatMap->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridHeatMap->setSelectionMode(QAbstractItemView::SingleSelection);
    gridHeatMap->verticalHeader()->setDefaultSectionSize(44);
    // The bays share the grid's width evenly however many there are, which is why showMap() breaks
    // their headers over two lines.
    gridHeatMap->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    left->addWidget(gridHeatMap, 1);
    layout->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    chartHeatTrend = new PressureChart(this, QStringLiteral("chartHeatTrend"), QStringLiteral("Trend of the bay"));
    right->addWidget(chartHeatTrend, 1);
    lblHeatPoint = new QLabel(this);
    lblHeatPoint->setObjectName(QStringLiteral("lblHeatPoint"));
    lblHeatPoint->setWordWrap(true);
    right->addWidget(lblHeatPoint);
    layout->addLayout(right, 2);

    // The signal also fires for changes made in code, so loadPests() has to block it while it
    // refills the list.
    connect(comboHeatPest, &QComboBox::currentIndexChanged, this, &HeatMapTab::showMap);
    connect(btnHeatPrevious, &QPushButton::clicked, this, [this] { moveWeek(-1); });
    connect(btnHeatNext, &QPushButton::clicked, this, [this] { moveWeek(1); });
    connect(gridHeatMap, &QTableWidget::cellClicked, this, &HeatMapTab::showBay);
    connect(chartHeatTrend, &PressureChart::pointTapped, lblHeatPoint, &QLabel::setText);
    // A new greenhouse in the location drops the one set by showGreenhouse(), even while the tab
    // is hidden. The queries run at once only if the tab is visible.
    connect(&location_, &IpmLocation::changed, this, [this](IpmLocation::Part part) {
        if (part != IpmLocation::Greenhouse) return;
        chosen_.reset();
        if (isVisible()) refresh();
    });
}

// Stores the choice without loading or drawing; the map follows at the next refresh().
void HeatMapTab::showGreenhouse(int greenhouse, const QString& name) {
    chosen_ = greenhouse;
    chosenName_ = name;
}

// Empty only when there is neither a stored choice nor a greenhouse in the location; the callers
// then skip their queries.
std::optional<int> HeatMapTab::shownGreenhouse() const {
    return chosen_ ? chosen_ : location_.value(IpmLocation::Greenhouse);
}

// showMap() reads the pest that loadPests() leaves selected, so the order matters. The list is
// refilled with its signal blocked, which makes this call the one that draws the map.
void HeatMapTab::refresh() {
    lblHeatHouse->setText(chosen_ ? chosenName_ : location_.name(IpmLocation::Greenhouse));
    loadPests();
    showMap();
}

void HeatMapTab::moveWeek(int weeks) {
    const QDate next = day_.addDays(7 * weeks);
    // A step past today is dropped, not shortened: from March 10, one week on is March 17, refused
    // while today is March 16. showMap() greys the Next Week button by the same test.
    if (next > QDate::currentDate()) return;
    day_ = next;
    showMap();
}

// The pests read in the greenhouse over the last weeks; the one chosen
// before stays chosen while it is among them.
void HeatMapTab::loadPests() {
    const QVariant chosen = comboHeatPest->currentData();
    // Without the blocker, clearing the list, adding its first entry and setting the index could
    // each run showMap() on a half-filled list.
    const QSignalBlocker quiet(comboHeatPest);
    comboHeatPest->clear();
    const std::optional<int> greenhouse = shownGreenhouse();
    if (!greenhouse) return;
    const QDate today = QDate::currentDate();
    // With kWeeks at 12 the span starts 83 days back, which makes 84 days when both ends are
    // counted.
    OpenProvider(CDS_Pests, QStringLiteral("D0050_IPMCardDayWeeks"),
                 {ProviderParam::Integer(QStringLiteral("GREENHOUSE"), *greenhouse),
                  ProviderParam::Integer(QStringLiteral("IPMTYPE"), 0),
                  ProviderParam::Integer(QStringLiteral("PATH"), 0), ProviderParam::Integer(QStringLiteral("BAY"), 0),
                  ProviderParam::Date(QStringLiteral("SINCE1"), today.addDays(-7 * kWeeks + 1)),
                  ProviderParam::Date(QStringLiteral("UNTIL1"), today)});
    for (CDS_Pests.First(); !CDS_Pests.Eof(); CDS_Pests.Next()) {
        const int pest = CDS_Pests.AsInteger("IPMTYPE");
        // A pest may come back in several rows; its number is kept as item data, so the first row
        // adds it and the others are skipped.
        if (comboHeatPest->findData(pest) >= 0) continue;
        QString name = CDS_Pests.AsString("TYPENAME");
        comboHeatPest->addItem(name.isEmpty() ? QStringLiteral("Type %1").arg(pest) : name, pest);
    }
    const int keep = comboHeatPest->findData(chosen);
    // A pest no longer listed falls back to the first entry. On an empty list the index stays -1,
    // which showMap() and showBay() check for.
    comboHeatPest->setCurrentIndex(keep >= 0 ? keep : 0);
}

// Draws the selected pest for the week around day_. Grid, chart and point text are emptied first,
// so an early return or a failed query leaves nothing of the previous choice on screen.
void HeatMapTab::showMap() {
    gridHeatMap->clear();
    gridHeatMap->setRowCount(0);
    gridHeatMap->setColumnCount(0);
    chartHeatTrend->showNothing(QStringLiteral("Tap a bay to see its trend"));
    lblHeatPoint->clear();
    btnHeatNext->setEnabled(day_.addDays(7) <= QDate::currentDate());
    // This names day_ itself for now; rows from the server replace it with the start of their
    // week, and an answer without rows leaves it standing.
    lblHeatWeek->setText(QStringLiteral("Week of ") + day_.toString(QStringLiteral("MMM d")));
    const std::optional<int> greenhouse = shownGreenhouse();
    if (!greenhouse || comboHeatPest->currentIndex() < 0) {
        lblHeatWeek->setText(greenhouse ? QStringLiteral("No sticky-card counts in the last %1 weeks").arg(kWeeks)
                                        : QStringLiteral("Choose a greenhouse"));
        return;
    }
    try {
        OpenProvider(CDS_HeatMap, QStringLiteral("D0052_IPMHeatMap"),
                     {ProviderParam::Integer(QStringLiteral("GREENHOUSE"), *greenhouse),
                      ProviderParam::Integer(QStringLiteral("IPMTYPE"), comboHeatPest->currentData().toInt()),
                      ProviderParam::Date(QStringLiteral("WEEKDAY"), day_)});
    } catch (const RemoteError& error) {
        // A 404 is an expected answer here and becomes a message in the week label. Other errors
        // go on to the caller.
        if (error.kind() != RemoteError::Kind::Server || error.status() != 404) throw;
        lblHeatWeek->setText(QStringLiteral("No week is set up around ") + day_.toString(QStringLiteral("MMM d")));
        return;
    }
    if (!CDS_HeatMap.IsEmpty())
        lblHeatWeek->setText(QStringLiteral("Week of ") +
                             CDS_HeatMap.AsDateTime("WEEKSTART").date().toString(QStringLiteral("MMM d")));
    // Paths down, bays across, in the order the server gives them.
    QStringList paths, bays;
    // A path's or bay's place in these lists is its row or column. Rows for path 3 bay 1, path 3
    // bay 2 and path 5 bay 1 give paths 3, 5 and bays 1, 2, so path 5 bay 1 lands in row 1, column
    // 0.
    QList<int> pathNumbers, bayNumbers;
    double highest = 0;
    for (CDS_HeatMap.First(); !CDS_HeatMap.Eof(); CDS_HeatMap.Next()) {
        if (!pathNumbers.contains(CDS_HeatMap.AsInteger("PATH"))) {
            pathNumbers << CDS_HeatMap.AsInteger("PATH");
            paths << CDS_HeatMap.AsString("PATHNAME");
        }
        if (!bayNumbers.contains(CDS_HeatMap.AsInteger("BAY"))) {
            bayNumbers << CDS_HeatMap.AsInteger("BAY");
            bays << CDS_HeatMap.AsString("BAYNAME");
        }
        // The highest count and the grid's size must be known before a cell can be coloured or
        // placed, hence two passes over the rows.
        if (!CDS_HeatMap.IsNull("PERCARDDAY")) highest = std::max(highest, CDS_HeatMap.AsFloat("PERCARDDAY"));
    }
    gridHeatMap->setRowCount(int(paths.size()));
    gridHeatMap->setColumnCount(int(bays.size()));
    gridHeatMap->setVerticalHeaderLabels(paths);
    for (int column = 0; column < bays.size(); ++column) {
        // Twelve bays share half a 1024-pixel screen: "Bay 01" fits only on two lines.
        QString shown = bays[column];
        const qsizetype lastSpace = shown.lastIndexOf(u' ');
        // Only the last space is broken, so "North Bay 01" becomes "North Bay" above "01". A name
        // without a space, or with just a leading one, stays whole.
        if (lastSpace > 0) shown[lastSpace] = u'\n';
        auto* header = new QTableWidgetItem(shown);
        // The unbroken name is kept for the title of the trend in showBay() and for screen
        // readers.
        header->setData(Qt::UserRole, bays[column]);
        header->setData(Qt::AccessibleTextRole, bays[column]);
        gridHeatMap->setHorizontalHeaderItem(column, header);
    }
    for (CDS_HeatMap.First(); !CDS_HeatMap.Eof(); CDS_HeatMap.Next()) {
        auto* cell = new QTableWidgetItem;
        cell->setData(Qt::UserRole, CDS_HeatMap.AsInteger("PATH"));
        cell->setData(Qt::UserRole + 1, CDS_HeatMap.AsInteger("BAY"));
        cell->setTextAlignment(Qt::AlignCenter);
        // A bay without a card or a count still gets an item, blank but tappable for its trend. A
        // count of zero is shown as "0.0", so it can be told from a bay that was not read.
        if (CDS_HeatMap.AsInteger("CARDS") > 0 && !CDS_HeatMap.IsNull("PERCARDDAY")) {
            const double value = CDS_HeatMap.AsFloat("PERCARDDAY");
            cell->setText(QString::number(value, 'f', 1));
            cell->setBackground(CDS_HeatMap.IsNull("LIGHT") ? scaleColour(value, highest)
                                                            : pressure_lights::colour(CDS_HeatMap.AsInteger("LIGHT")));
        }
        // The table takes ownership of the cell. indexOf() finds both numbers because the first
        // pass collected them from these same rows.
        gridHeatMap->setItem(int(pathNumbers.indexOf(CDS_HeatMap.AsInteger("PATH"))),
                             int(bayNumbers.indexOf(CDS_HeatMap.AsInteger("BAY"))), cell);
    }
}

void HeatMapTab::showBay(int row, int column) {
    // A path and bay for which the server sent no row has no item, so item() gives null and the
    // tap is ignored.
    const QTableWidgetItem* cell = gridHeatMap->item(row, column);
    const std::optional<int> greenhouse = shownGreenhouse();
    if (!cell || !greenhouse || comboHeatPest->currentIndex() < 0) return;
    lblHeatPoint->clear();
    const int pest = comboHeatPest->currentData().toInt();
    // The trend ends at day_ and not at today, so it leads up to the week on the map: with day_ at
    // May 31 it starts on March 9.
    OpenProvider(CDS_BayTrend, QStringLiteral("D0050_IPMCardDayWeeks"),
                 {ProviderParam::Integer(QStringLiteral("GREENHOUSE"), *greenhouse),
                  ProviderParam::Integer(QStringLiteral("IPMTYPE"), pest),
                  ProviderParam::Integer(QStringLiteral("PATH"), cell->data(Qt::UserRole).toInt()),
                  ProviderParam::Integer(QStringLiteral("BAY"), cell->data(Qt::UserRole + 1).toInt()),
                  ProviderParam::Date(QStringLiteral("SINCE1"), day_.addDays(-7 * kWeeks + 1)),
                  ProviderParam::Date(QStringLiteral("UNTIL1"), day_)});
    // The bay's name comes from the header's item data, since the header's visible text may hold a
    // line break.
    chartHeatTrend->showPressure(comboHeatPest->currentText() + QStringLiteral(" at ") +
                                     gridHeatMap->verticalHeaderItem(row)->text() + QStringLiteral(" / ") +
                                     gridHeatMap->horizontalHeaderItem(column)->data(Qt::UserRole).toString(),
                                 PressureChart::of(CDS_BayTrend, pest));
}
