// The IPM module (217): pest observations and sticky-card counts.
#pragma once

#include "modules/module_screen.h"

#include <QFrame>
#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;
class ModuleServices;

class Tfrm217 : public QWidget, public ModuleScreen {
    Q_OBJECT
public:
    explicit Tfrm217(ModuleServices& services);
    ~Tfrm217() override;

    QFrame* Panel_frm217 = nullptr;
    QLabel* lblTitle = nullptr;
    QPushButton* btnMainMenu = nullptr;
    QTabWidget* TabControlTemplates = nullptr;
    QWidget* Template00 = nullptr;
    QPushButton* btnAddIPMRecord = nullptr;

    void btnMainMenuClick() override;
    void btnResetIPMRecordClick();
    // First template, reset record, ready texts.
    void openSequence();

    QPushButton* mainMenuButton() const override { return btnMainMenu; }
    QWidget* rootPanel() const override { return Panel_frm217; }

private:
    void buildControls();

    ModuleServices& services_;
};

extern Tfrm217* frm217;
