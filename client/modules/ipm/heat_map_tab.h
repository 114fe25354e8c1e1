// The Heat Map tab: the bays of the location's greenhouse for one week, path
// by bay as the site's tables lay them out, each coloured by one pest's count
// per card-day (the light of its levels where the pest has them), empty where
// no card was read. A tap on a bay shows its trend over the last 12 weeks.
#pragma once

#include "modules/ipm/template_tab.h"

#include "remote/row_set.h"

#include <QDate>
#include <QString>

#include <optional>

class IpmLocation;
class PressureChart;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class RemoteConnection;

class HeatMapTab : public TemplateTab {
    Q_OBJECT
public:
    static constexpr int kWeeks = 12;

    HeatMapTab(RemoteConnection& connection, const IpmLocation& location);

    QString addCaption() const override { return QStringLiteral("Greenhouse Heat Map"); }
    QString resetCaption() const override { return QStringLiteral("Refresh"); }
    void refresh() override;
    // A step of whole weeks from the week shown.
    void moveWeek(int weeks);
    void showBay(int row, int column);
    // The greenhouse shown, other than the location's, until the location's
    // greenhouse changes; the tab loads it when it is shown.
    void showGreenhouse(int greenhouse, const QString& name);

private:
    void loadPests();
    void showMap();
    std::optional<int> shownGreenhouse() const;

    QLabel* lblHeatHouse = nullptr;
    QComboBox* comboHeatPest = nullptr;
    QPushButton* btnHeatPrevious = nullptr;
    QLabel* lblHeatWeek = nullptr;
    QPushButton* btnHeatNext = nullptr;
    QTableWidget* gridHeatMap = nullptr;
    PressureChart* chartHeatTrend = nullptr;
    QLabel* lblHeatPoint = nullptr;

    RowSet CDS_Pests;
    RowSet CDS_HeatMap;
    RowSet CDS_BayTrend;
    const IpmLocation& location_;
    QDate day_ = QDate::currentDate();  // a day of the week shown
    std::optional<int> chosen_;         // a greenhouse tapped on the To-Do List
    QString chosenName_;
};
