#include "menu/main_menu.h"

#include "app/style.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMain::TfrmMain() {
    setObjectName(QStringLiteral("frmMain"));
    Panel_frmMain = new QFrame(this);
    Panel_frmMain->setObjectName(QStringLiteral("Panel_frmMain"));
    style::setStyleLookup(Panel_frmMain, QStringLiteral("Panel2Style1"));
    auto* layout = new QVBoxLayout(Panel_frmMain);
    btnLogout = new QPushButton(QStringLiteral("Logout"), Panel_frmMain);
    btnLogout->setObjectName(QStringLiteral("btnLogout"));
    style::setStyleLookup(btnLogout, QStringLiteral("btnRedStyle1"));
    layout->addStretch();
    layout->addWidget(btnLogout);
}

QWidget* TfrmMain::rootPanel() const { return Panel_frmMain; }

void TfrmMain::btnLogoutClick() {}
