// The IPM module (217): pest observations and sticky-card counts.
#pragma once

#include "menu/module_screens.h"

#include <QFrame>
#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;

class Tfrm217 : public QWidget, public IpmScreen {
    Q_OBJECT
public:
    Tfrm217();
    ~Tfrm217() override;

    QFrame* Panel_frm217 = nullptr;
    QLabel* lblTitle = nullptr;
    QPushButton* btnMainMenu = nullptr;
    QTabWidget* TabControlTemplates = nullptr;
    QWidget* Template00 = nullptr;
    QPushButton* btnAddIPMRecord = nullptr;

    void btnMainMenuClick() override;
    void btnResetIPMRecordClick();
    void openSequence() override;

    QPushButton* mainMenuButton() const override { return btnMainMenu; }
    QWidget* rootPanel() const override { return Panel_frm217; }

private:
    void buildControls();
};

extern Tfrm217* frm217;
