// The Labour Manager (module 190): the workers of the supervisor's teams.
#pragma once

#include "menu/module_screens.h"

#include <QFrame>
#include <QWidget>

class QCalendarWidget;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

class Tfrm190 : public QWidget, public LabourScreen {
    Q_OBJECT
public:
    Tfrm190();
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
    void btnReloadListsClick() override;
    void DateEdit1Change() override;

    void showWorkerFilter(int filter) override;
    int workerFilter() const override;
    void showRawPunchesTab() override;
    void setCalendarToday() override;
    QPushButton* mainMenuButton() const override { return btnMainMenu; }
    QWidget* rootPanel() const override { return Panel_frm190; }

private:
    void buildControls();
};

extern Tfrm190* frm190;
