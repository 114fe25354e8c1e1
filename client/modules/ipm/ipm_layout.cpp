// The screen frame: location bar, template tabs, command bar and preview.
#include "modules/ipm/history_tab.h"
#include "modules/ipm/ipm_controls.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/picture_box.h"
#include "modules/ipm/todo_tab.h"

#include "app/controls.h"
#include "modules/module_frame.h"
#include "modules/module_services.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// Builds the screen from top to bottom: location bar, template tabs, command bar, and then the
// preview that lies over them. The frame comes first, because its root is the parent of the panels
// and its Main Menu button is needed by buildCommandBar.
void Tfrm217::buildControls() {
    const ModuleFrame frame = makeModuleFrame(this, QStringLiteral("Panel_frm217"), QStringLiteral("Ulmira IPM"));
    Panel_frm217 = frame.root;
    lblTitle = frame.title;
    btnMainMenu = frame.mainMenu;
    // The location bar takes the header's place; the title stays for the
    // window caption only, and Main Menu moves into the command bar.
    lblTitle->hide();
    QVBoxLayout* layout = frame.layout;
    // The first item of the frame's layout is expected to be the header row. Taking the button out
    // of that row does not change its parent; buildCommandBar does that later.
    if (QLayout* header = layout->itemAt(0)->layout()) header->removeWidget(btnMainMenu);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    buildLocationBar(layout);

    PanelTemplates = makePanel(Panel_frm217, QStringLiteral("PanelTemplates"), QString());
    auto* templatesLayout = new QVBoxLayout(PanelTemplates);
    templatesLayout->setContentsMargins(0, 0, 0, 0);
    TabControlTemplates = new QTabWidget(PanelTemplates);
    TabControlTemplates->setObjectName(QStringLiteral("TabControlTemplates"));
    TabControlTemplates->setAccessibleName(QStringLiteral("Templates"));
    TabControlTemplates->setStyleSheet(QStringLiteral("QTabBar::tab { height: 40px; padding: 0 14px; }"));
    // The template pages are light; their captions need dark text.
    PanelTemplates->setStyleSheet(QStringLiteral("QLabel { color: #1d2b1d; }"));
    // Each tab keeps the width its caption needs, and scroll buttons appear when the eight
    // together are wider than the panel.
    TabControlTemplates->tabBar()->setExpanding(false);
    TabControlTemplates->tabBar()->setUsesScrollButtons(true);

    // Made without a parent; addTab below hands the page to the tab widget, which then owns it.
    // The history page is handled the same way.
    toDo = new ToDoTab(services_.connection());
    Template00 = toDo;
    Template00->setObjectName(QStringLiteral("Template00"));
    Template01 = buildIssueTemplate();
    Template02 = buildStickyCardsTemplate();
    Template03 = buildScoutingTemplate();
    Template04 = buildNotesTemplate(QStringLiteral("Template04"), Memo3, Memo4, T4Image);
    Template05 = buildNotesTemplate(QStringLiteral("Template05"), Memo5, Memo6, T5Image);
    Template06 = buildNotesTemplate(QStringLiteral("Template06"), Memo7, Memo8, T6Image);
    history = new HistoryTab(services_.connection());
    TabItem1 = history;
    TabItem1->setObjectName(QStringLiteral("TabItem1"));

    // The order on screen is not the order of the template numbers: Template01 stands seventh.
    // Code that looks for a page must therefore compare widgets or use indexOf, not count from the
    // number. The captions of Template01 to Template06 are only starting values, which a lookup
    // row of group 207 can replace.
    const std::pair<QWidget*, QString> tabs[] = {
        {Template00, QStringLiteral("To-Do List")},  {Template02, QStringLiteral("Sticky Cards")},
        {Template03, QStringLiteral("Scouting")},    {Template04, QStringLiteral("Mapping")},
        {Template05, QStringLiteral("Maintenance")}, {Template06, QStringLiteral("Application")},
        {Template01, QStringLiteral("IPM Issue")},   {TabItem1, QStringLiteral("History")},
    };
    for (const auto& [tab, text] : tabs) TabControlTemplates->addTab(tab, text);
    templatesLayout->addWidget(TabControlTemplates);
    // The stretch of 1 gives this panel all spare height, as the bars above and below it are fixed
    // at 60 and 50 pixels.
    layout->addWidget(PanelTemplates, 1);

    buildCommandBar(layout);

    // Belongs to no layout, so it can cover the whole screen; preview() gives it its size and
    // raises it above the panels.
    Image1 = new PictureBox(Panel_frm217, QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Photo preview"));
    Image1->setStyleSheet(QStringLiteral("background: black;"));
    Image1->hide();

    // Only prepared here; btnCameraClick starts it. The interval also sets the length of the
    // watch, since TimerCameraGrabTimer multiplies it by the number of ticks.
    TimerCameraGrab = new QTimer(this);
    TimerCameraGrab->setObjectName(QStringLiteral("TimerCameraGrab"));
    TimerCameraGrab->setInterval(3000);
}

void Tfrm217::buildLocationBar(QVBoxLayout* layout) {
    PanelLocation = makePanel(Panel_frm217, QStringLiteral("PanelLocation"), QString());
    PanelLocation->setFixedHeight(60);
    auto* row = new QHBoxLayout(PanelLocation);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(4);
    // Shares of the width in tenths of a per cent.
    const struct {
        // A reference to the screen's own member pointer, so the assignment in the loop below
        // fills IPMGreenhouse and the others although the table is const.
        QComboBox*& box;
        const char* name;
        const char* accessibleName;
        // The nine shares add up to 1000 (4 x 80 + 5 x 136); keep that sum when a box is added. In
        // a row 1032 pixels wide the eight gaps of 4 leave 1000, so Greenhouse gets 80 pixels and
        // Phase 136.
        int share;
    } boxes[] = {
        {IPMGreenhouse, "IPMGreenhouse", "Greenhouse", 80},
        {IPMPhase, "IPMPhase", "Phase", 136},
        {IPMPMU, "IPMPMU", "Zone", 80},
        {IPMPath, "IPMPath", "Path", 80},
        {IPMSector, "IPMSector", "Post", 80},
        {IPMBay, "IPMBay", "Bay", 136},
        {IPMSection, "IPMSection", "Section", 136},
        {IPMVariety, "IPMVariety", "Variety", 136},
        {IPMSupervisor, "IPMSupervisor", "Supervisor", 136},
    };
    for (const auto& entry : boxes) {
        entry.box = ipm_controls::comboBox(PanelLocation, QString::fromLatin1(entry.name),
                                           QString::fromLatin1(entry.accessibleName));
        entry.box->setMinimumContentsLength(1);
        // Ignored keeps the text out of the width calculation, so a long variety name cannot widen
        // its box and the shares alone decide.
        entry.box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        entry.box->setStyleSheet(QStringLiteral("QComboBox { font-size: 14px; padding-left: 4px; }"));
        // The bar has no captions, so the tooltip is what tells a sighted person which box is
        // which.
        entry.box->setToolTip(QString::fromLatin1(entry.accessibleName));
        row->addWidget(entry.box, entry.share);
    }
    layout->addWidget(PanelLocation);
}

// Needs btnMainMenu from the module frame, so it can only run after buildControls has taken the
// frame's members.
void Tfrm217::buildCommandBar(QVBoxLayout* layout) {
    Panel6 = makePanel(Panel_frm217, QStringLiteral("Panel6"), QString());
    Panel6->setFixedHeight(50);
    auto* row = new QHBoxLayout(Panel6);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    btnAddIPMRecord = makeButton(Panel6, QStringLiteral("btnAddIPMRecord"), QStringLiteral("Select To-Do Item"),
                                 QStringLiteral("btnGreenStyle1"));
    btnResetIPMRecord = makeButton(Panel6, QStringLiteral("btnResetIPMRecord"), QStringLiteral("Reset"),
                                   QStringLiteral("btnDarkGreyStyle1"));
    btnCamera =
        makeButton(Panel6, QStringLiteral("btnCamera"), QStringLiteral("Camera"), QStringLiteral("btnBlueStyle1"));
    btnClearPhoto = makeButton(Panel6, QStringLiteral("btnClearPhoto"), QStringLiteral("Clear Photo"),
                               QStringLiteral("btnDarkGreyStyle1"));
    // There is nothing to clear until the camera watch finds a picture.
    btnClearPhoto->setEnabled(false);
    btnKeyboard =
        makeButton(Panel6, QStringLiteral("btnKeyboard"), QStringLiteral("Keyboard"), QStringLiteral("btnBlueStyle1"));
    btnAddIPMRecord->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addWidget(btnAddIPMRecord, 1);
    // A caption 60 pixels wide gives 60 + 28 = 88 and so the least width of 100; one of 90 gives
    // 118. The width is worked out once, from the caption set at this point, and does not follow
    // later texts such as "Wait" or "Update".
    for (QPushButton* button : {btnResetIPMRecord, btnCamera, btnClearPhoto, btnKeyboard, btnMainMenu}) {
        // Matters for Main Menu, which still belongs to the module frame; the other four were made
        // for Panel6.
        button->setParent(Panel6);
        button->setMinimumHeight(0);
        // 100 wide, or wider where the caption needs it at the style's font.
        button->setFixedWidth(std::max(100, button->fontMetrics().horizontalAdvance(button->text()) + 28));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        row->addWidget(button);
    }
    layout->addWidget(Panel6);
}
