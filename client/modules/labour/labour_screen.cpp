#include "modules/labour/labour_screen.h"

#include "app/controls.h"
#include "app/style.h"
#include "app/tag.h"
#include "modules/module_frame.h"
#include "modules/module_services.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

Tfrm190* frm190 = nullptr;

namespace {

QPushButton* makeTallButton(QWidget* parent, const char* name, const QString& text, const char* styleName) {
    QPushButton* button = makeButton(parent, QLatin1String(name), text, QLatin1String(styleName));
    button->setMinimumHeight(46);
    return button;
}

}  // namespace

Tfrm190::Tfrm190(ModuleServices& services) : services_(services) {
    frm190 = this;
    setObjectName(QStringLiteral("frm190"));
    setWindowTitle(QStringLiteral("Ulmira Labour Manager"));
    buildControls();
}

Tfrm190::~Tfrm190() {
    if (frm190 == this) frm190 = nullptr;
}

void Tfrm190::buildControls() {
    const ModuleFrame frame =
        makeModuleFrame(this, QStringLiteral("Panel_frm190"), QStringLiteral("Ulmira Labour Manager"));
    Panel_frm190 = frame.root;
    lblTitle = frame.title;
    btnMainMenu = frame.mainMenu;
    QVBoxLayout* layout = frame.layout;

    auto* filters = new QHBoxLayout;
    btnAllWorkers = makeTallButton(Panel_frm190, "btnAllWorkers", QStringLiteral("All"), "btnDarkGreyStyle1");
    btnPresentWorkers = makeTallButton(Panel_frm190, "btnPresentWorkers", QStringLiteral("Here"), "btnDarkGreyStyle1");
    btnAbsentWorkers = makeTallButton(Panel_frm190, "btnAbsentWorkers", QStringLiteral("Away"), "btnDarkGreyStyle1");
    btnCheckWorkers = makeTallButton(Panel_frm190, "btnCheckWorkers", QStringLiteral("Check"), "btnDarkGreyStyle1");
    for (QPushButton* button : {btnAllWorkers, btnPresentWorkers, btnAbsentWorkers, btnCheckWorkers}) filters->addWidget(button);
    DateEdit1 = new QDateEdit(QDate::currentDate(), Panel_frm190);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setDisplayFormat(QStringLiteral("yyyy-MMM-dd"));
    filters->addWidget(DateEdit1);
    layout->addLayout(filters);

    auto* body = new QHBoxLayout;
    stgWorkers = new QTableView(Panel_frm190);
    stgWorkers->setObjectName(QStringLiteral("stgWorkers"));
    body->addWidget(stgWorkers, 2);
    TabControl1 = new QTabWidget(Panel_frm190);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabRawPunches = new QWidget;
    TabRawPunches->setObjectName(QStringLiteral("TabRawPunches"));
    TabControl1->addTab(TabRawPunches, QStringLiteral("Punches"));
    body->addWidget(TabControl1, 3);
    Calendar1 = new QCalendarWidget(Panel_frm190);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->hide();
    layout->addLayout(body, 1);

    connect(btnMainMenu, &QPushButton::clicked, this, &Tfrm190::btnMainMenuClick);
}

void Tfrm190::btnMainMenuClick() { services_.returnToMainMenu(btnMainMenu); }

void Tfrm190::btnReloadListsClick() {}

void Tfrm190::DateEdit1Change() {}

void Tfrm190::showWorkerFilter(int filter) {
    setTag(stgWorkers, filter);
    const std::array buttons{btnAllWorkers, btnPresentWorkers, btnAbsentWorkers, btnCheckWorkers};
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        style::setStyleLookup(buttons[i], i == filter ? QStringLiteral("btnGreenStyle1") : QStringLiteral("btnDarkGreyStyle1"));
    }
}

int Tfrm190::workerFilter() const { return tagOf(stgWorkers); }

void Tfrm190::showRawPunchesTab() { TabControl1->setCurrentWidget(TabRawPunches); }

void Tfrm190::setCalendarToday() { Calendar1->setSelectedDate(QDate::currentDate()); }
