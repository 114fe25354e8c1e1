#include "modules/ipm/ipm_screen.h"

#include "app/master.h"
#include "app/style.h"
#include "menu/module_return.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

Tfrm217* frm217 = nullptr;

Tfrm217::Tfrm217() {
    frm217 = this;
    setObjectName(QStringLiteral("frm217"));
    setWindowTitle(QStringLiteral("Ulmira IPM"));
    buildControls();
}

Tfrm217::~Tfrm217() {
    if (frm217 == this) frm217 = nullptr;
}

void Tfrm217::buildControls() {
    Panel_frm217 = new QFrame(this);
    Panel_frm217->setObjectName(QStringLiteral("Panel_frm217"));
    style::setStyleLookup(Panel_frm217, QStringLiteral("Panel2Style1"));
    auto* layout = new QVBoxLayout(Panel_frm217);
    layout->setContentsMargins(10, 10, 10, 10);

    auto* header = new QHBoxLayout;
    lblTitle = new QLabel(QStringLiteral("Ulmira IPM"), Panel_frm217);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    btnMainMenu = new QPushButton(QStringLiteral("Main Menu"), Panel_frm217);
    btnMainMenu->setObjectName(QStringLiteral("btnMainMenu"));
    style::setStyleLookup(btnMainMenu, QStringLiteral("btnRedStyle1"));
    btnMainMenu->setMinimumSize(140, 46);
    header->addWidget(lblTitle, 1);
    header->addWidget(btnMainMenu);
    layout->addLayout(header);

    TabControlTemplates = new QTabWidget(Panel_frm217);
    TabControlTemplates->setObjectName(QStringLiteral("TabControlTemplates"));
    Template00 = new QWidget;
    Template00->setObjectName(QStringLiteral("Template00"));
    TabControlTemplates->addTab(Template00, QStringLiteral("IPM Issue"));
    layout->addWidget(TabControlTemplates, 1);

    btnAddIPMRecord = new QPushButton(QStringLiteral("Select To-Do Item"), Panel_frm217);
    btnAddIPMRecord->setObjectName(QStringLiteral("btnAddIPMRecord"));
    style::setStyleLookup(btnAddIPMRecord, QStringLiteral("btnGreenStyle1"));
    btnAddIPMRecord->setMinimumHeight(50);
    layout->addWidget(btnAddIPMRecord);

    connect(btnMainMenu, &QPushButton::clicked, this, &Tfrm217::btnMainMenuClick);
}

void Tfrm217::btnMainMenuClick() { returnToMainMenu(btnMainMenu, Master->Master217); }

void Tfrm217::btnResetIPMRecordClick() {}

void Tfrm217::openSequence() {
    TabControlTemplates->setCurrentWidget(Template00);
    btnAddIPMRecord->setText(QStringLiteral("Loading... Please Wait."));
    btnResetIPMRecordClick();
    btnAddIPMRecord->setText(QStringLiteral("Select To-Do Item"));
}
