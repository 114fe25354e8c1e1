// The "Crew Day" tab: one of the user's teams on the chosen date, a row per
// worker with his shift and punches on one time axis and his exceptions. A
// tap on a worker asks for him on the punches tab, on a punch's mark for
// that punch, and on a gap in his day for a new punch at that time.
#pragma once

#include "modules/labour/crew_day.h"
#include "remote/row_set.h"

#include <QDate>
#include <QTime>
#include <QWidget>

class QComboBox;
class QTableView;
class ModuleServices;

namespace labour {

class LabourSelection;
class TabStatus;

class CrewTab : public QWidget {
    Q_OBJECT
public:
    CrewTab(ModuleServices& services, LabourSelection& selection, TabStatus& status);
    ~CrewTab() override;

    // Loads the team's day and says what it found on the status line.
    void TabCrewDayClick();
    // Loads it again when the chosen date is another than the one shown.
    void followSelection();
    void ComboBoxCrewTeamChange();
    void fitColumns();

signals:
    void workerChosen(int employee);
    void punchChosen(int employee, int workId);
    void gapChosen(int employee, const QTime& time);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* ComboBoxCrewTeam = nullptr;
    QTableView* stgCrew = nullptr;

    RowSet CDS_VisibleTeams;
    RowSet CDS_CrewDay;

    void buildControls();
    void fillTeams();
    void tapped(const QPoint& at);

    LabourSelection& selection_;
    TabStatus& status_;
    CrewDayModel crewModel_;
    QDate shownDay_;
    bool teamPicked_ = false;  // the user chose the team; else the chosen worker's
};

}  // namespace labour
