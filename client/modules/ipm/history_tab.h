// The History tab: the user's own records of the last 30 days, and the count
// per card-day of one pest over the last 12 weeks in the greenhouse chosen
// in the location bar, with the treatments there as marks. A treatment's
// Before / After view opens from its mark or from the list below the chart.
#pragma once

#include "modules/ipm/template_tab.h"

#include "modules/ipm/treatment_effect_view.h"

#include "remote/row_set.h"

#include <vector>

class PressureChart;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QTableView;
class RemoteConnection;
class RowSetModel;
class SameTapShield;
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
    // The Before / After view of the treatment listed at `index`.
    void showEffect(int index);

private:
    void showPest();
    void loadTreatments(int greenhouse, const QDate& since, const QDate& until);
    void turnTo(QWidget* page);

    QLabel* lblHistoryCount = nullptr;
    QTableView* stgHistory = nullptr;
    QComboBox* comboHistoryPest = nullptr;
    PressureChart* chartHistory = nullptr;
    QLabel* lblHistoryPoint = nullptr;
    QComboBox* comboHistoryTreatment = nullptr;
    QPushButton* btnHistoryBeforeAfter = nullptr;
    QStackedLayout* pages_ = nullptr;
    SameTapShield* pagesShield_ = nullptr;
    TreatmentEffectView* effect_ = nullptr;

    RowSet CDS_History;
    RowSet CDS_Weeks;
    RowSet CDS_Treatments;
    std::vector<Treatment> treatments_;  // as listed
    RowSetModel* model_ = nullptr;
    const Session& session_;
    const IpmLocation& location_;
};
