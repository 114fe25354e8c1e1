// The "Worker Punches" tab: the chosen worker's punches on the chosen date
// with who changed each one last, voiding and restoring one, changing its
// time or activity, adding one at a time between the shift's start and end
// with an activity and a place, each for a reason; a punch's record of
// changes on a long press; and "Reload Lists", which fills the place and
// reason lists.
#pragma once

#include "modules/one_tap.h"
#include "modules/repeatable_write.h"
#include "remote/row_set.h"
#include "remote/row_set_model.h"

#include <QDate>
#include <QTime>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLayout;
class QPushButton;
class QSlider;
class QTableView;
class QTimeEdit;
class ModuleServices;

namespace labour {

class LabourSelection;
class PunchHistoryDialog;
class PunchReasons;
class TabStatus;

class PunchesTab : public QWidget {
    Q_OBJECT
public:
    PunchesTab(ModuleServices& services, LabourSelection& selection, TabStatus& status);
    ~PunchesTab() override;

    QPushButton* reloadListsButton() const { return btnReloadLists; }

    void TabRawPunchesClick();
    void stgWorkSelChanged();
    void ComboBoxActivityListChange();
    void TrackBar1Change();
    void TimeEdit1Enter();
    void AddPunchClick();
    void btnToggleClick();
    void stgWorkCellDblClick() { btnToggleClick(); }
    void btnChangePunchClick();
    void btnPunchHistoryClick();
    void btnReloadListsClick();
    void fitColumns();

    // Another view's offers, once this tab shows the worker: his punch of
    // that number chosen, or a new punch at that time with his defaults.
    void choosePunch(int workId);
    void offerPunchAt(const QTime& time);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* stgWork = nullptr;
    QFrame* GridPanelLayout3 = nullptr;
    QFrame* AddPunchTimeSlider = nullptr;
    QLabel* lblStartShift = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* lblEndShift = nullptr;
    QComboBox* ComboBoxActivityList = nullptr;
    QTimeEdit* TimeEdit1 = nullptr;
    QPushButton* btnToggle = nullptr;
    QPushButton* btnChangePunch = nullptr;
    QPushButton* AddPunch = nullptr;
    QPushButton* btnPunchHistory = nullptr;
    QComboBox* ComboBoxPH = nullptr;
    QComboBox* ComboBoxPT = nullptr;
    QComboBox* ComboBoxGH = nullptr;
    QComboBox* ComboBoxTC = nullptr;
    QPushButton* btnReloadLists = nullptr;

    RowSet CDS_RawPunches;
    RowSet CDS_ActivityList;
    RowSet CDS_Labour_Lookups;
    RowSet CDS_Commands;

    void buildControls();
    QLayout* buildReasonRow();
    QFrame* buildAddPanel();
    // The row set stands on the highlighted punch; false without one.
    bool onPunch();
    // Which write buttons the present choice allows.
    void updateWriteRules();
    void showPunchRows();
    void fillActivities(bool allOfThem);
    bool addingOffered() const;
    void refetchPunches();
    void showCount(std::int64_t start);

    ModuleServices& services_;
    LabourSelection& selection_;
    TabStatus& status_;
    RowSetModel punchesModel_;
    // The day whose punches the grid shows.
    QDate punchesDay_;
    OneTap addTap_;
    OneTap toggleTap_;
    OneTap changeTap_;
    RepeatableWrite addWrite_;
    RepeatableWrite toggleWrite_;
    RepeatableWrite changeWrite_;
    PunchReasons* reasons_ = nullptr;
    PunchHistoryDialog* history_ = nullptr;
};

}  // namespace labour
