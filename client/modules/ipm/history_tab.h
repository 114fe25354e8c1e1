// The History tab: the user's own records of the last 30 days, and the
// sticky-card counts per week of the last 12 weeks in the greenhouse chosen
// in the location bar, one line per pest type.
#pragma once

#include "remote/row_set.h"

#include <QDate>
#include <QWidget>

#include <optional>

class QChartView;
class QLabel;
class QTableView;
class RemoteConnection;
class RowSetModel;

class HistoryTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDays = 30;
    static constexpr int kWeeks = 12;

    explicit HistoryTab(RemoteConnection& connection);

    void reload(const QString& username, std::optional<int> greenhouse);
    void showGreenhouse(std::optional<int> greenhouse);

private:
    QLabel* lblHistoryCount = nullptr;
    QTableView* stgHistory = nullptr;
    QChartView* chartHistory = nullptr;

    RowSet CDS_History;
    RowSet CDS_Weeks;
    RowSetModel* model_ = nullptr;
};
