/*
 * Builds the labour screen and routes events between its parts, which share one LabourSelection. A
 * change of worker arrives through workerChanged and loads or updates the current tab; a tab
 * switch or a second tap goes through loadCurrentTab. The crew and exceptions tabs send their
 * choices back as signals, which move the worker list first and then, where wanted, open the
 * punches tab. Resizes are caught by an event filter and passed on as column and tab widths.
 */
#include "modules/labour/labour_screen.h"

#include "app/ui_helpers.h"
#include "modules/even_tabs.h"
#include "modules/labour/crew_tab.h"
#include "modules/labour/exceptions_tab.h"
#include "modules/labour/history_tab.h"
#include "modules/labour/labour_controls.h"
#include "modules/labour/labour_selection.h"
#include "modules/labour/notes_tab.h"
#include "modules/labour/punches_tab.h"
#include "modules/same_tap_shield.h"
#include "modules/labour/tab_status.h"
#include "modules/labour/worker_header.h"
#include "modules/labour/worker_list.h"
#include "modules/module_frame.h"
#include "modules/module_services.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

using namespace labour;

// The selection is made in the initializer list because buildScreen hands it by reference to the
// list, the header and tabs. Signals are connected once those exist, and FormCreate runs last
// because it sets the date through the worker list.
Tfrm190::Tfrm190(ModuleServices& services)
    : services_(services), selection_(std::make_unique<LabourSelection>(services.connection())) {
    setObjectName(QStringLiteral("frm190"));
    setWindowTitle(QStringLiteral("Ulmira Labour Manager"));
    buildScreen();
    connectTabs();
    FormCreate();
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and deleting them needs the complete types.
Tfrm190::~Tfrm190() = default;

void Tfrm190::FormCreate() { setCalendarToday(); }

void Tfrm190::buildScreen() {
    const ModuleFrame frame =
        makeModuleFrame(this, QStringLiteral("Panel_frm190"), QStringLiteral("Ulmira Labour Manager"));
    Panel_frm190 = frame.root;
    btnMainMenu = frame.mainMenu;
    btnMainMenu->setMinimumSize(0, kButtonHeight);
    btnMainMenu->setAccessibleName(btnMainMenu->text());

    auto* body = new QHBoxLayout;
    body->setSpacing(kPadding);
    workerList_ = new WorkerList(services_, *selection_, Panel_frm190);
    body->addWidget(workerList_);
    // The centre must be built before the right column, which takes buttons from the header and
    // the punches tab.
    body->addWidget(buildCentre(), 1);
    body->addWidget(buildRightColumn());
    frame.layout->addLayout(body, 1);
    // Installed last, since the resize handler uses the worker list, the header and the tabs
    // without checking for null.
    Panel_frm190->installEventFilter(this);
}

QFrame* Tfrm190::buildCentre() {
    Panel2 = plainPanel(Panel_frm190, "Panel2");
    auto* centre = new QVBoxLayout(Panel2);
    centre->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    header_ = new WorkerHeader(services_, *selection_, Panel_frm190, Panel2);
    centre->addWidget(header_);
    LabelWorkSearch = named(new QLabel(QStringLiteral("Searching..."), Panel2), "LabelWorkSearch");
    centre->addWidget(LabelWorkSearch);
    // Must exist before the tabs, which are each given a reference to it.
    status_ = std::make_unique<TabStatus>(LabelWorkSearch, services_.session());

    TabControl1 = named(new EvenTabWidget(Panel2), "TabControl1");
    // The bar itself has the font, so that the tabs are measured with the font they are drawn in.
    TabControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar { font-size: 14px; } QTabBar::tab { padding: 6px 2px; }"));
    // The tabs are made without a parent; addTab below passes their ownership to the tab widget.
    punches_ = new PunchesTab(services_, *selection_, *status_);
    history_ = new HistoryTab(services_, *selection_, *status_);
    notes_ = new NotesTab(services_, *selection_, *status_);
    exceptions_ = new ExceptionsTab(services_, *status_);
    crew_ = new CrewTab(services_, *selection_, *status_);
    TabControl1->addTab(punches_, QStringLiteral("Worker Punches"));
    TabControl1->addTab(history_, history_->caption());
    TabControl1->addTab(notes_, QStringLiteral("Notes"));
    TabControl1->addTab(exceptions_, exceptions_->caption());
    TabControl1->addTab(crew_, QStringLiteral("Crew Day"));
    tabsShield_ = new SameTapShield(TabControl1);
    centre->addWidget(TabControl1, 1);
    Panel2->installEventFilter(this);
    TabControl1->installEventFilter(this);
    return Panel2;
}

QFrame* Tfrm190::buildRightColumn() {
    PanelRight = plainPanel(Panel_frm190, "PanelRight");
    PanelRight->setFixedWidth(125);
    auto* column = new QVBoxLayout(PanelRight);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    btnCamera1 = tallButton(PanelRight, "btnCamera1", QStringLiteral("Camera 1"), "btnDarkGreyStyle1");
    btnCamera1->setEnabled(false);  // no camera is wired to this screen
    btnKeyboard = tallButton(PanelRight, "btnKeyboard", QStringLiteral("Keyboard"), "btnDarkGreyStyle1");
    // These two buttons are made by the header and the punches tab; adding them to this column's
    // layout makes PanelRight their parent.
    QPushButton* reloadPhoto = header_->reloadPhotoButton();
    QPushButton* reloadLists = punches_->reloadListsButton();
    for (QPushButton* button : {btnCamera1, reloadPhoto, reloadLists, btnKeyboard, btnMainMenu}) {
        // The Ignored policy drops the width a caption would ask for, so the buttons take the
        // width of the fixed column.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setStyleSheet(QStringLiteral("padding: 4px 2px; font-size: 15px;"));
    }
    column->addWidget(btnCamera1);
    column->addWidget(reloadPhoto);
    column->addStretch(1);
    column->addWidget(reloadLists);
    column->addWidget(btnKeyboard);
    column->addWidget(btnMainMenu);
    connect(btnKeyboard, &QPushButton::clicked, this, &Tfrm190::btnKeyboardClick);
    connect(btnMainMenu, &QPushButton::clicked, this, &Tfrm190::btnMainMenuClick);
    return PanelRight;
}

// Runs after the tabs are added: the first addTab makes its page current and emits currentChanged,
// which would otherwise start a load in the middle of construction.
void Tfrm190::connectTabs() {
    connect(selection_.get(), &LabourSelection::workerChanged, this, &Tfrm190::stgWorkersSelChanged);
    // A tab's load runs when it becomes current and again when its tab is tapped while current.
    connect(TabControl1, &QTabWidget::currentChanged, this, [this] {
        loadCurrentTab();
        Panel2Resize();
    });
    connect(TabControl1, &QTabWidget::tabBarClicked, this, [this](int index) {
        // A tap on another tab is reported before the switch, so the indexes differ and the load
        // is left to currentChanged. This keeps one tap from loading twice.
        if (index == TabControl1->currentIndex()) loadCurrentTab();
    });
    connect(TabControl1, &QTabWidget::tabBarDoubleClicked, this, [this](int index) {
        // A double click beside the tabs gives index -1, for which widget() returns null, so
        // neither branch runs.
        if (TabControl1->widget(index) == punches_) header_->TabRawPunchesDblClick();
        if (TabControl1->widget(index) == history_) history_->TabWorkHistoryDblClick();
    });
    connect(history_, &HistoryTab::captionChanged, this,
            [this](const QString& caption) { TabControl1->setTabText(TabControl1->indexOf(history_), caption); });
    connect(exceptions_, &ExceptionsTab::captionChanged, this,
            [this](const QString& caption) { TabControl1->setTabText(TabControl1->indexOf(exceptions_), caption); });
    // With punches false the list moves to the worker and day but the exceptions tab stays open.
    connect(exceptions_, &ExceptionsTab::workerDayChosen, this, [this](const QDate& day, int employee, bool punches) {
        if (punches)
            openPunchesOf(day, employee);
        else
            workerList_->showWorkerOn(day, employee);
    });
    connect(crew_, &CrewTab::workerChosen, this, [this](int employee) { openPunchesOf(selection_->date(), employee); });
    connect(crew_, &CrewTab::punchChosen, this, [this](int employee, int workId) {
        // The worker comes first because the work id is looked for among that worker's punches.
        openPunchesOf(selection_->date(), employee);
        punches_->choosePunch(workId);
    });
    connect(crew_, &CrewTab::gapChosen, this, [this](int employee, const QTime& time) {
        openPunchesOf(selection_->date(), employee);
        punches_->offerPunchAt(time);
    });
}

// The worker is chosen before the tab is switched, so the load started by currentChanged already
// uses the new selection. If the punches tab is current already, the switch emits nothing and
// loading rests on the selection change.
void Tfrm190::openPunchesOf(const QDate& day, int employee) {
    workerList_->showWorkerOn(day, employee);
    TabControl1->setCurrentWidget(punches_);
    tabsShield_->raise();
}

// The crew tab does its own load on a tap, whereas a selection change only makes it follow the
// worker.
void Tfrm190::loadCurrentTab() {
    if (TabControl1->currentWidget() == exceptions_)
        exceptions_->TabShiftExceptionsClick();
    else if (TabControl1->currentWidget() == crew_)
        crew_->TabCrewDayClick();
    else
        stgWorkersSelChanged();
}

void Tfrm190::refreshExceptionCount() { exceptions_->refreshCount(); }

bool Tfrm190::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == Panel_frm190) Panel_frm190Resize();
        if (watched == Panel2 || watched == TabControl1) Panel2Resize();
    }
    // Resizes are only observed; each event still goes on to the base class and its widget.
    return QWidget::eventFilter(watched, event);
}

// The exceptions tab is left out because it is built without the selection, so another worker does
// not alter its list.
void Tfrm190::stgWorkersSelChanged() {
    QWidget* tab = TabControl1->currentWidget();
    if (tab == punches_) punches_->TabRawPunchesClick();
    if (tab == history_) history_->TabWorkHistoryClick();
    if (tab == notes_) notes_->TabWorkerNotesClick();
    if (tab == crew_) crew_->followSelection();
}

void Tfrm190::DateEdit1Change() { workerList_->DateEdit1Change(); }

void Tfrm190::btnReloadListsClick() { punches_->btnReloadListsClick(); }

void Tfrm190::btnMainMenuClick() { services_.returnToMainMenu(btnMainMenu); }

void Tfrm190::btnKeyboardClick() { ShowOnScreenKeyboard(); }

// Only the current tab's columns are fitted, which is why a tab switch calls this too. The width
// is split in whole pixels: 1003 over five tabs gives 200 each and leaves 3 over.
void Tfrm190::Panel2Resize() {
    QWidget* tab = TabControl1->currentWidget();
    if (tab == punches_) punches_->fitColumns();
    if (tab == history_) history_->fitColumns();
    if (tab == notes_) notes_->fitColumns();
    if (tab == exceptions_) exceptions_->fitColumns();
    if (tab == crew_) crew_->fitColumns();
    TabControl1->setTabWidth(TabControl1->width() / TabControl1->count());
}

void Tfrm190::Panel_frm190Resize() {
    workerList_->Panel1Resize();
    Panel2Resize();
    header_->placeOverlay();
}

void Tfrm190::showWorkerFilter(int filter) { workerList_->showWorkerFilter(filter); }

int Tfrm190::workerFilter() const { return workerList_->workerFilter(); }

void Tfrm190::showRawPunchesTab() {
    // The page still switches, but currentChanged is held back, so no load starts before the
    // opening has set the date.
    const QSignalBlocker quiet(TabControl1);
    TabControl1->setCurrentWidget(punches_);
}

void Tfrm190::setCalendarToday() { workerList_->setCalendarToday(); }
