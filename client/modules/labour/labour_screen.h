// The Labour Manager (module 190): the workers of the supervisor's teams.
#pragma once

#include "modules/module_screen.h"

#include <QFrame>
#include <QWidget>

class QCalendarWidget;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class ModuleServices;

class Tfrm190 : public QWidget, public ModuleScreen {
    Q_OBJECT
public:
    explicit Tfrm190(ModuleServices& services);
    ~Tfrm190() override;

    QFrame* Panel_frm190 = nullptr;
    QLabel* lblTitle = nullptr;
    QPushButton* btnMainMenu = nullptr;
    QPushButton* btnAllWorkers = nullptr;
    QPushButton* btnPresentWorkers = nullptr;
    QPushButton* btnAbsentWorkers = nullptr;
    QPushButton* btnCheckWorkers = nullptr;
    QTableView* stgWorkers = nullptr;
    QTabWidget* TabControl1 = nullptr;
    QWidget* TabRawPunches = nullptr;
    QCalendarWidget* Calendar1 = nullptr;
    QDateEdit* DateEdit1 = nullptr;

    void btnMainMenuClick() override;
    void btnReloadListsClick();
    void DateEdit1Change();

    // Stores the worker-list filter (0 all, 1 present, 2 absent, 3 to check)
    // and lights its filter button.
    void showWorkerFilter(int filter);
    int workerFilter() const;
    void showRawPunchesTab();
    void setCalendarToday();
    QPushButton* mainMenuButton() const override { return btnMainMenu; }
    QWidget* rootPanel() const override { return Panel_frm190; }

private:
    void buildControls();

    ModuleServices& services_;
};

extern Tfrm190* frm190;
