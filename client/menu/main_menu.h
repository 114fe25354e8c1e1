// The user's menu of modules, the launcher and logout.
#pragma once

#include "app/hosted_screen.h"

#include <QWidget>

class QFrame;
class QPushButton;

class TfrmMain : public QWidget, public HostedScreen {
    Q_OBJECT
public:
    TfrmMain();

    QFrame* Panel_frmMain = nullptr;
    QPushButton* btnLogout = nullptr;

    void btnLogoutClick();

    QWidget* rootPanel() const override;
    void escapePressed() override { btnLogoutClick(); }
};
