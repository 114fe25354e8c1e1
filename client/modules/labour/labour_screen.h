// The Labour Manager (module 190): the workers of the supervisor's teams on a
// chosen date, a worker's punches, history and notes, the shift exceptions
// and a crew's day. The screen composes the worker list, the worker header
// and the tabs around one selection; each of them owns its controls and
// handlers.
#pragma once

#include "modules/module_screen.h"

#include <QFrame>
#include <QWidget>

#include <memory>

class EvenTabWidget;
class ModuleServices;
class QLabel;
class QPushButton;
class SameTapShield;

namespace labour {
class CrewTab;
class ExceptionsTab;
class HistoryTab;
class LabourSelection;
class NotesTab;
class PunchesTab;
class TabStatus;
class WorkerHeader;
class WorkerList;
}  // namespace labour

class Tfrm190 : public QWidget, public ModuleScreen {
    Q_OBJECT
public:
    explicit Tfrm190(ModuleServices& services);
    ~Tfrm190() override;

    void FormCreate();
    // Refreshes the worker list, and so the header and the active tab.
    void DateEdit1Change();
    void btnReloadListsClick();
    // Runs the active tab's load for the selection.
    void stgWorkersSelChanged();
    // The open shift exceptions counted on their tab's caption.
    void refreshExceptionCount();
    void btnMainMenuClick() override;
    void btnKeyboardClick();
    void Panel2Resize();
    void Panel_frm190Resize();

    // The launcher's part.
    void showWorkerFilter(int filter);
    int workerFilter() const;
    void showRawPunchesTab();
    void setCalendarToday();
    QPushButton* mainMenuButton() const override { return btnMainMenu; }
    QWidget* rootPanel() const override { return Panel_frm190; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* Panel_frm190 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* LabelWorkSearch = nullptr;
    EvenTabWidget* TabControl1 = nullptr;
    QFrame* PanelRight = nullptr;
    QPushButton* btnCamera1 = nullptr;
    QPushButton* btnKeyboard = nullptr;
    QPushButton* btnMainMenu = nullptr;

    void buildScreen();
    QFrame* buildCentre();
    QFrame* buildRightColumn();
    void connectTabs();
    // Loads the active tab: the selection's for the worker's tabs, the list for the exceptions.
    void loadCurrentTab();
    // The worker on that day on the punches tab; the rest of the tap that asked for it acts on nothing there.
    void openPunchesOf(const QDate& day, int employee);

    ModuleServices& services_;
    std::unique_ptr<labour::LabourSelection> selection_;
    std::unique_ptr<labour::TabStatus> status_;
    labour::WorkerList* workerList_ = nullptr;
    labour::WorkerHeader* header_ = nullptr;
    labour::PunchesTab* punches_ = nullptr;
    labour::HistoryTab* history_ = nullptr;
    labour::NotesTab* notes_ = nullptr;
    labour::ExceptionsTab* exceptions_ = nullptr;
    labour::CrewTab* crew_ = nullptr;
    SameTapShield* tabsShield_ = nullptr;
};
