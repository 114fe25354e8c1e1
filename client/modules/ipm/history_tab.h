// The History tab: the user's own records of the last 30 days, and the count
// per card-day of one pest over the last 12 weeks in the greenhouse chosen
// in the location bar.
#pragma once

#include "modules/ipm/template_tab.h"

#include "remote/row_set.h"


class PressureChart;
class QComboBox;
class QLabel;
class QTableView;
class RemoteConnection;
class RowSetModel;
class IpmLocation;
struct Session;

class HistoryTab : public TemplateTab {
    Q_OBJECT
public:
    static constexpr int kDays = 30;
    static constexpr int kWeeks = 12;

    HistoryTab(RemoteConnection& connection, const Session& session, const IpmLocation& location);

    QString addCaption() const override { return QStringLiteral("Your IPM Records"); }
    QString resetCaption() const override { return QStringLiteral("Refresh"); }
    void refresh() override;
    // The chart of the location's greenhouse.
    void showGreenhouse();

private:
    void showPest();

    QLabel* lblHistoryCount = nullptr;
    QTableView* stgHistory = nullptr;
    QComboBox* comboHistoryPest = nullptr;
    PressureChart* chartHistory = nullptr;
    QLabel* lblHistoryPoint = nullptr;

    RowSet CDS_History;
    RowSet CDS_Weeks;
    RowSetModel* model_ = nullptr;
    const Session& session_;
    const IpmLocation& location_;
};
