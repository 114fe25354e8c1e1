#include "modules/ipm/ipm_screen.h"

#include "app/controls.h"
#include "modules/module_frame.h"
#include "modules/module_services.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

Tfrm217* frm217 = nullptr;

Tfrm217::Tfrm217(ModuleServices& services) : services_(services) {
    frm217 = this;
    setObjectName(QStringLiteral("frm217"));
    setWindowTitle(QStringLiteral("Ulmira IPM"));
    buildControls();
}

Tfrm217::~Tfrm217() {
    if (frm217 == this) frm217 = nullptr;
}

void Tfrm217::buildControls() {
    const ModuleFrame frame = makeModuleFrame(this, QStringLiteral("Panel_frm217"), QStringLiteral("Ulmira IPM"));
    Panel_frm217 = frame.root;
    lblTitle = frame.title;
    btnMainMenu = frame.mainMenu;
    QVBoxLayout* layout = frame.layout;

    TabControlTemplates = new QTabWidget(Panel_frm217);
    TabControlTemplates->setObjectName(QStringLiteral("TabControlTemplates"));
    Template00 = new QWidget;
    Template00->setObjectName(QStringLiteral("Template00"));
    TabControlTemplates->addTab(Template00, QStringLiteral("IPM Issue"));
    layout->addWidget(TabControlTemplates, 1);

    btnAddIPMRecord = makeButton(Panel_frm217, QStringLiteral("btnAddIPMRecord"), QStringLiteral("Select To-Do Item"),
                                 QStringLiteral("btnGreenStyle1"));
    btnAddIPMRecord->setMinimumHeight(50);
    layout->addWidget(btnAddIPMRecord);

    connect(btnMainMenu, &QPushButton::clicked, this, &Tfrm217::btnMainMenuClick);
}

void Tfrm217::btnMainMenuClick() { services_.returnToMainMenu(btnMainMenu); }

void Tfrm217::btnResetIPMRecordClick() {}

void Tfrm217::openSequence() {
    TabControlTemplates->setCurrentWidget(Template00);
    btnAddIPMRecord->setText(QStringLiteral("Loading... Please Wait."));
    btnResetIPMRecordClick();
    btnAddIPMRecord->setText(QStringLiteral("Select To-Do Item"));
}
