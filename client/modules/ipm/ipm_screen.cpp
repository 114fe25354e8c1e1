/*
 * Builds the IPM screen, with a location bar on top, the template tabs in the middle and a command
 * bar below, and runs what its buttons do. The screen handles the tabs through the TemplateTab
 * interface, and the active tab decides whether a press on the add button stores records or does
 * something else. A storing press turns the tab's entries, the location and the session into a
 * save, keeps it in pending_, hands it to the writer and then resets the tab. A save that stopped
 * after writing began stays in pending_ under its tab, so the next press resumes it and the
 * captions can tell. Tags mark which tabs have been visited or loaded. openSequence needs a
 * finished constructor and does the first load.
 */
#include "modules/ipm/ipm_screen.h"

#include "modules/ipm/application_tab.h"
#include "modules/ipm/camera_watch.h"
#include "modules/ipm/elided_controls.h"
#include "modules/ipm/heat_map_tab.h"
#include "modules/ipm/history_tab.h"
#include "modules/ipm/ipm_providers.h"
#include "modules/ipm/issue_tab.h"
#include "modules/ipm/location_bar.h"
#include "modules/ipm/lookup_rows.h"
#include "modules/ipm/maintenance_tab.h"
#include "modules/ipm/mapping_tab.h"
#include "modules/ipm/picture_box.h"
#include "modules/ipm/record_context.h"
#include "modules/ipm/scouting_tab.h"
#include "modules/ipm/sticky_cards_tab.h"
#include "modules/ipm/todo_tab.h"

#include "app/controls.h"
#include "app/message_dialog.h"
#include "app/session.h"
#include "app/style.h"
#include "app/tag.h"
#include "app/ui_helpers.h"
#include "base/build_settings.h"
#include "base/platform.h"
#include "modules/module_frame.h"
#include "modules/module_services.h"
#include "remote/providers.h"
#include "remote/remote_error.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One record left gets the singular text; two give "the 2 records left".
QString recordsLeftCaption(const RecordSave& save) {
    const int left = save.recordsLeft();
    return left == 1 ? QStringLiteral("Save stopped: press again to store the record left")
                     : QStringLiteral("Save stopped: press again to store the %1 records left").arg(left);
}

// The noun follows the total and the verb the stored count: three records with one left read "2 of
// 3 records are saved", and with two left "1 of 3 records is saved".
QString stoppedNotice(const RecordSave& save) {
    const int total = static_cast<int>(save.records.size());
    const int stored = total - save.recordsLeft();
    return QStringLiteral(
               "The server cannot be reached. %1 of %2 %3 %4 saved. Press the add button again once the "
               "server is back: it saves the rest, and nothing twice.")
        .arg(stored)
        .arg(total)
        .arg(total == 1 ? QStringLiteral("record") : QStringLiteral("records"))
        .arg(stored == 1 ? QStringLiteral("is") : QStringLiteral("are"));
}

}  // namespace

// The order in the body matters: connectHandlers and updateAddButton use the widgets and tabs that
// buildControls creates. The writer's callback paints the add button, so the writer must not run
// before that button exists.
Tfrm217::Tfrm217(ModuleServices& services)
    : services_(services),
      session_(services.session()),
      CDS_IPM_LOOKUPS(services.connection()),
      CDS_LastPunch(services.connection()),
      writer_(services, [this](const QString& caption) { setAddCaption(caption); }) {
    setObjectName(QStringLiteral("frm217"));
    setWindowTitle(QStringLiteral("Ulmira IPM"));
    buildControls();
    connectHandlers();
    updateAddButton();
}

Tfrm217::~Tfrm217() = default;

void Tfrm217::buildControls() {
    const ModuleFrame frame = makeModuleFrame(this, QStringLiteral("Panel_frm217"), QStringLiteral("Ulmira IPM"));
    Panel_frm217 = frame.root;
    lblTitle = frame.title;
    btnMainMenu = frame.mainMenu;
    // The location bar takes the header's place; the title stays for the
    // window caption only, and Main Menu moves into the command bar.
    lblTitle->hide();
    QVBoxLayout* layout = frame.layout;
    // removeWidget takes the button out of the header layout without deleting it; buildCommandBar
    // gives it its new parent. The test covers a frame whose first item is not a layout.
    if (QLayout* header = layout->itemAt(0)->layout()) header->removeWidget(btnMainMenu);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    PanelLocation = new LocationBar(location_, Panel_frm217);
    layout->addWidget(PanelLocation);
    buildTemplates(layout);
    buildCommandBar(layout);

    // The preview is in no layout, so it takes no room while hidden; preview() sets its size by
    // hand when it opens.
    Image1 = new PictureBox(Panel_frm217, QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Photo preview"));
    Image1->setStyleSheet(QStringLiteral("background: black;"));
    Image1->hide();

    camera_ = new CameraWatch(this);
}

void Tfrm217::buildTemplates(QVBoxLayout* layout) {
    PanelTemplates = makePanel(Panel_frm217, QStringLiteral("PanelTemplates"), QString());
    auto* templatesLayout = new QVBoxLayout(PanelTemplates);
    templatesLayout->setContentsMargins(0, 0, 0, 0);
    TabControlTemplates = new QTabWidget(PanelTemplates);
    TabControlTemplates->setObjectName(QStringLiteral("TabControlTemplates"));
    TabControlTemplates->setAccessibleName(QStringLiteral("Templates"));
    TabControlTemplates->setStyleSheet(QStringLiteral("QTabBar::tab { height: 40px; padding: 0 14px; }"));
    // The template pages are light; their captions need dark text.
    PanelTemplates->setStyleSheet(QStringLiteral("QLabel { color: #1d2b1d; }"));
    TabControlTemplates->tabBar()->setExpanding(false);
    TabControlTemplates->tabBar()->setUsesScrollButtons(true);

    // The tabs are made without a parent and get one from addTab below.
    Template00 = new ToDoTab(services_.connection(), session_);
    Template01 = new IssueTab;
    Template02 = new StickyCardsTab;
    Template03 = new ScoutingTab;
    Template04 = new MappingTab;
    Template05 = new MaintenanceTab;
    Template06 = new ApplicationTab(location_);
    TabItem1 = new HistoryTab(services_.connection(), session_, location_);
    TabHeatMap = new HeatMapTab(services_.connection(), location_);
    // This is the order on screen, and it differs from the numbering: Template01 stands seventh.
    // Find a tab's position with indexOf and do not work it out from its name.
    const std::pair<TemplateTab*, QString> tabs[] = {
        {Template00, QStringLiteral("To-Do List")},  {Template02, QStringLiteral("Sticky Cards")},
        {Template03, QStringLiteral("Scouting")},    {Template04, QStringLiteral("Mapping")},
        {Template05, QStringLiteral("Maintenance")}, {Template06, QStringLiteral("Application")},
        {Template01, QStringLiteral("IPM Issue")},   {TabItem1, QStringLiteral("History")},
        {TabHeatMap, QStringLiteral("Heat Map")},
    };
    for (const auto& [tab, text] : tabs) TabControlTemplates->addTab(tab, text);
    templatesLayout->addWidget(TabControlTemplates);
    // The stretch of 1 gives the templates the height that the location bar and the command bar
    // leave over.
    layout->addWidget(PanelTemplates, 1);
}

void Tfrm217::buildCommandBar(QVBoxLayout* layout) {
    Panel6 = makePanel(Panel_frm217, QStringLiteral("Panel6"), QString());
    Panel6->setFixedHeight(50);
    auto* row = new QHBoxLayout(Panel6);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    btnAddIPMRecord = new ElidedButton(QStringLiteral("Select To-Do Item"), Panel6);
    btnAddIPMRecord->setObjectName(QStringLiteral("btnAddIPMRecord"));
    style::setStyleLookup(btnAddIPMRecord, QStringLiteral("btnGreenStyle1"));
    btnResetIPMRecord = makeButton(Panel6, QStringLiteral("btnResetIPMRecord"), QStringLiteral("Reset"),
                                   QStringLiteral("btnDarkGreyStyle1"));
    btnCamera =
        makeButton(Panel6, QStringLiteral("btnCamera"), QStringLiteral("Camera"), QStringLiteral("btnBlueStyle1"));
    btnClearPhoto = makeButton(Panel6, QStringLiteral("btnClearPhoto"), QStringLiteral("Clear Photo"),
                               QStringLiteral("btnDarkGreyStyle1"));
    // There is no photo yet; showClearPhoto enables the button once the active tab holds one.
    btnClearPhoto->setEnabled(false);
    btnKeyboard =
        makeButton(Panel6, QStringLiteral("btnKeyboard"), QStringLiteral("Keyboard"), QStringLiteral("btnBlueStyle1"));
    btnAddIPMRecord->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The add button takes the width the fixed buttons leave, which its long captions need.
    row->addWidget(btnAddIPMRecord, 1);
    addTap_.attach(btnAddIPMRecord);
    // Main Menu comes from the module frame, so it is moved to this panel along with the others. A
    // caption 90 pixels wide gives a button of 118, one of 60 stays at 100. The width is set once,
    // from the caption the button has now.
    for (QPushButton* button : {btnResetIPMRecord, btnCamera, btnClearPhoto, btnKeyboard, btnMainMenu}) {
        button->setParent(Panel6);
        button->setMinimumHeight(0);
        // 100 wide, or wider where the caption needs it at the style's font.
        button->setFixedWidth(std::max(100, button->fontMetrics().horizontalAdvance(button->text()) + 28));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        row->addWidget(button);
    }
    layout->addWidget(Panel6);
}

// Runs after the tabs are in place. The currentChanged signal that the first addTab sends
// therefore does not reach TabControlTemplatesChange, which would start loading during
// construction.
void Tfrm217::connectHandlers() {
    connect(btnMainMenu, &QPushButton::clicked, this, &Tfrm217::btnMainMenuClick);
    connect(btnResetIPMRecord, &QPushButton::clicked, this, &Tfrm217::btnResetIPMRecordClick);
    connect(btnAddIPMRecord, &QPushButton::clicked, this, &Tfrm217::btnAddIPMRecordClick);
    connect(btnCamera, &QPushButton::clicked, this, &Tfrm217::btnCameraClick);
    connect(btnClearPhoto, &QPushButton::clicked, this, &Tfrm217::btnClearPhotoClick);
    connect(btnKeyboard, &QPushButton::clicked, this, &Tfrm217::btnKeyboardClick);
    connect(TabControlTemplates, &QTabWidget::currentChanged, this, &Tfrm217::TabControlTemplatesChange);
    connect(Template03, &ScoutingTab::cameraRequested, this, &Tfrm217::btnCameraClick);
    // The greenhouse is handed over before the switch, because setCurrentWidget runs
    // TabControlTemplatesChange at once, and that resets or refreshes the heat map.
    connect(Template00, &ToDoTab::greenhouseChosen, this, [this](int greenhouse, const QString& name) {
        TabHeatMap->showGreenhouse(greenhouse, name);
        TabControlTemplates->setCurrentWidget(TabHeatMap);
    });
    connect(camera_, &CameraWatch::stopped, this,
            [this] { style::setStyleLookup(btnCamera, QStringLiteral("btnBlueStyle1")); });
    connect(camera_, &CameraWatch::pictureTaken, this, &Tfrm217::takePicture);
    // The notice is shown when the tab has a picture box without a photo, so a bad picture does
    // not cover a good one taken earlier.
    connect(camera_, &CameraWatch::pictureUnusable, this, [this](const QString& problem) {
        if (PictureBox* box = activeTab()->pictureBox(); box && box->photoFlag() == 0) box->showNotice(problem);
    });
    for (int index = 0; index < TabControlTemplates->count(); ++index) {
        // The cast holds because buildTemplates adds nothing but TemplateTab objects; activeTab
        // relies on the same rule.
        auto* tab = static_cast<TemplateTab*>(TabControlTemplates->widget(index));
        connect(tab, &TemplateTab::addCaptionChanged, this, [this, tab] {
            // A tab in the background must not change the caption of the one in view; switching to
            // it shows its caption anyway. While a press is being handled, the button shows the
            // progress of that work.
            if (tab != activeTab() || addTap_.running()) return;
            showAddCaption();
            updateAddButton();
        });
        // Boxes at any depth inside the tab are found, but just those that exist now; a box
        // created later would have no preview.
        for (PictureBox* box : tab->findChildren<PictureBox*>())
            connect(box, &PictureBox::clicked, this, [this, box] { preview(box); });
    }
    connect(Image1, &PictureBox::clicked, this, &Tfrm217::Image1Click);
}

// currentWidget is null while there are no tabs, so this may be called once buildTemplates has
// run.
TemplateTab* Tfrm217::activeTab() const { return static_cast<TemplateTab*>(TabControlTemplates->currentWidget()); }

void Tfrm217::openSequence() {
    {
        // The reset below loads the To-Do List; its first visit is still to come.
        const QSignalBlocker quiet(TabControlTemplates);
        // With signals blocked, the switch does not run TabControlTemplatesChange; otherwise the
        // load would be done there and again by the reset below.
        TabControlTemplates->setCurrentWidget(Template00);
    }
    // Painted before the reset, which loads the lists; showAddCaption replaces the text
    // afterwards.
    setAddCaption(QStringLiteral("Loading... Please Wait."));
    btnResetIPMRecordClick();
    showAddCaption();
    updateAddButton();
}

void Tfrm217::btnMainMenuClick() { services_.returnToMainMenu(btnMainMenu); }

void Tfrm217::btnKeyboardClick() { ShowOnScreenKeyboard(); }

void Tfrm217::TabControlTemplatesChange() {
    services_.restartInactivityCount();
    // Stopped before the new tab is used, because takePicture puts a picture into whichever tab is
    // active when it arrives.
    camera_->stop();
    TemplateTab* tab = activeTab();
    btnResetIPMRecord->setText(tab->resetCaption());
    showAddCaption();
    // Tag 0 means the tab has not been opened yet, so the first visit does a full reset. Later
    // visits just refresh and keep the tab's photo and its stopped save, both of which a reset
    // throws away.
    if (tagOf(tab) == 0) {
        setTag(tab, 1);
        btnResetIPMRecordClick();
    } else {
        tab->refresh();
    }
    showClearPhoto();
    updateAddButton();
}

// Starts the active tab over. The two list blocks also run while their tag is 0, so the first
// reset, made with the To-Do List in front, loads the lists for the other tabs as well. After
// that, a reset on a tab such as History leaves those lists alone.
void Tfrm217::btnResetIPMRecordClick() {
    btnResetIPMRecord->setText(QStringLiteral("Wait"));
    btnResetIPMRecord->repaint();
    TemplateTab* active = activeTab();
    if (active == Template01 || tagOf(Template01) == 0) {
        setTag(Template01, 1);
        resetIssueBlock();
    }
    if (active == Template02 || tagOf(Template02) == 0) {
        setTag(Template02, 1);
        resetStickyCardsBlock();
    }
    // This comes before the age test below: for a new login it clears UserIDChecked, which makes
    // the prefill run. Both follow the list blocks, so a reloaded location bar has its lists
    // before it is prefilled.
    forgetPreviousLogin();
    const QDateTime now = QDateTime::currentDateTime();
    // The last punch is asked for at most once a minute. Checked at 10:00:00, a reset at 10:00:30
    // skips it and one at 10:01:01 asks again.
    if (!session_.UserIDChecked.isValid() || now.addSecs(-60) > session_.UserIDChecked) prefillFromLastPunch();
    // A save of this template that stopped half way is given up with it.
    pending_.erase(active);
    active->startOver();
    clearPhoto();
    active->refresh();
    btnResetIPMRecord->setText(active == Template00 ? QStringLiteral("Update") : active->resetCaption());
    // During a press the caption belongs to addOrAct, which sets it itself after this reset.
    if (!addTap_.running()) showAddCaption();
}

// Emptying a template starts it over: a save of it that stopped half way is
// given up. The lists load before anything is emptied, so a failed load
// leaves the template as it was.
void Tfrm217::resetIssueBlock() {
    // The rows are held in a local list that serves the issue, scouting and notes tabs and the
    // location bar, so one request fills them all.
    const std::vector<LookupRow> rows = openLookups(CDS_IPM_LOOKUPS);
    pending_.erase(Template01);
    Template01->reload(rows);
    Template03->reload(rows);
    for (NotesTab* tab : {Template04, Template05, Template06}) tab->reload(rows);
    PanelLocation->reload(rows);
    // The position in this array is the lookup number divided by 100, less one. Reordering it
    // would put captions on the wrong tabs.
    TemplateTab* const captioned[] = {Template01, Template02, Template03, Template04, Template05, Template06};
    for (const LookupRow& row : rows) {
        // Group 207 rows with lookup 100, 200 and so on up to 600 carry tab captions: 300 gives
        // index 2, Template03. A lookup of 350 is skipped by the remainder test, and the range
        // test rejects 0 and 700, which would fall outside the array.
        if (row.group == 207 && row.lookup % 100 == 0 && row.lookup >= 100 && row.lookup <= 600) {
            TabControlTemplates->setTabText(TabControlTemplates->indexOf(captioned[row.lookup / 100 - 1]),
                                            row.response);
        }
    }
}

void Tfrm217::resetStickyCardsBlock() {
    const std::vector<LookupRow> rows = openLookups(CDS_IPM_LOOKUPS);
    // Erased after the load, so a load that throws leaves a stopped save ready to be resumed.
    pending_.erase(Template02);
    Template02->reload(rows);
}

// A new login must not inherit the previous user's punch nor his place.
void Tfrm217::forgetPreviousLogin() {
    // Elapsed serves as the mark of a login: while it equals the value remembered at the last
    // call, the same login goes on and its punch and place are kept.
    if (session_.Elapsed == prefillLogin_) return;
    prefillLogin_ = session_.Elapsed;
    // An invalid time makes the reset that called this ask for the new user's last punch, however
    // recent the previous check was.
    session_.UserIDChecked = QDateTime();
    session_.UserStarting = QDateTime();
    session_.UserActivity = 0;
    session_.UserActivityName.clear();
    session_.UserGH = 0;
    session_.UserPH = 0;
    session_.UserPath = 0;
    location_.forgetChoices();
}

void Tfrm217::prefillFromLastPunch() {
    // Set before the request, so an empty answer or a failed request also counts as a check and is
    // not repeated within the minute.
    session_.UserIDChecked = QDateTime::currentDateTime();
    OpenProvider(CDS_LastPunch, ipm_providers::kLastPunch,
                 {ProviderParam::String(QStringLiteral("USERNAME"), session_.Username)});
    if (CDS_LastPunch.IsEmpty()) return;
    const QDateTime starting = CDS_LastPunch.AsDateTime("STARTING");
    // A punch from an earlier day says nothing about where the user is now, so the session and the
    // location bar stay as they are.
    if (!starting.isValid() || starting.date() != QDate::currentDate()) return;
    // From here on the employee of the punch is the user that recordContext puts into new records.
    session_.UserID = CDS_LastPunch.AsInteger("EMPLOYEE");
    session_.UserStarting = starting;
    session_.UserActivity = CDS_LastPunch.AsInteger("ACTIVITY");
    session_.UserActivityName = CDS_LastPunch.AsString("NAME");
    session_.UserGH = CDS_LastPunch.AsInteger("GREENHOUSE");
    session_.UserPH = CDS_LastPunch.AsInteger("PHASE");
    session_.UserPath = CDS_LastPunch.AsInteger("PATH");
    // A greenhouse below 1 becomes 1 before the bar is prefilled; phase and path are passed on as
    // they came.
    if (session_.UserGH < 1) session_.UserGH = 1;
    PanelLocation->prefill(session_.UserGH, session_.UserPH, session_.UserPath);
    if (session_.Debug) showPrefillCaption();
}

void Tfrm217::showPrefillCaption() {
    services_.showCaption(QStringLiteral("IPM   ") + session_.Username.trimmed() + QStringLiteral(" / ") +
                          location_.name(IpmLocation::Phase).trimmed() + QStringLiteral(" / ") +
                          session_.UserActivityName.trimmed() + QStringLiteral(" / ") +
                          session_.UserStarting.toString(QStringLiteral("HH:mm:ss")));
}

void Tfrm217::btnAddIPMRecordClick() {
    services_.restartInactivityCount();
    // Only a tab with something to store or resolve takes the press, judged now.
    updateAddButton();
    // The destructor sets the buttons right after the press, also when the tap throws. Reset,
    // which addOrAct disables, would otherwise stay disabled.
    struct Refresh {
        Tfrm217* screen;
        ~Refresh() { screen->updateAddButton(); }
    } refresh{this};
    // The active tab is looked up when the work runs, not when the handler is set up.
    addTap_.tap([this] { addOrAct(activeTab()); });
}

// Handles one press for the active tab, either its own action or a save. Which exceptions end here
// depends on how far the save got: refusals do, and so do transport errors once writing has begun.
// The rest go to the caller after the caption is put right for a stopped save.
void Tfrm217::addOrAct(TemplateTab* active) {
    // A reset erases the tab's entry in pending_, the very save the writer is working on, so Reset
    // is disabled meanwhile.
    btnResetIPMRecord->setEnabled(false);
    const QString captionBefore = btnAddIPMRecord->text();
    if (!active->stores()) {
        setAddCaption(QStringLiteral("Please Wait..."));
        // Puts the tab's caption back when act returns or throws.
        struct Caption {
            Tfrm217* screen;
            ~Caption() { screen->showAddCaption(); }
        } caption{this};
        active->act();
        return;
    }

    try {
        // A save already partly sent is resumed as it was built on its first press, and takeSave
        // is not asked again. Otherwise a new save replaces an unsent one. It is put in the map
        // before the writer runs, so a failure leaves it there for the next press.
        auto pending = pending_.find(active);
        if (pending == pending_.end() || !pending->second.writeSent)
            pending = pending_.insert_or_assign(active, active->takeSave(recordContext())).first;
        writer_.run(pending->second);
        // Erased as soon as the writer returns: if saved() or the reset below throws, the stored
        // records cannot be sent a second time.
        pending_.erase(active);
        active->saved();
        btnResetIPMRecordClick();
        // The reset leaves the caption alone while the press is being handled, so it is set here.
        showAddCaption();
    } catch (const SaveRefused& refused) {
        const auto pending = pending_.find(active);
        // A refusal can also come once records were sent; then the button shows what is left, not
        // its earlier caption.
        const bool stopped = pending != pending_.end() && pending->second.writeSent;
        btnAddIPMRecord->setText(stopped ? recordsLeftCaption(pending->second) : captionBefore);
        ShowMessageDialog(QStringLiteral("Cannot Save"), refused.message, false);
    } catch (const RemoteError& error) {
        const auto pending = pending_.find(active);
        // Without a started save there is nothing to resume, and the error goes to the caller
        // unchanged.
        if (pending == pending_.end() || !pending->second.writeSent) throw;
        btnAddIPMRecord->setText(recordsLeftCaption(pending->second));
        // "Nothing was saved" would not be true of a save that stored part of its records.
        if (error.kind() != RemoteError::Kind::Transport) throw;
        ShowMessageDialog(QStringLiteral("Save Stopped"), stoppedNotice(pending->second), false);
    } catch (...) {
        // The entry may be gone, for instance when the reset failed after a complete save; then
        // the caption is not touched.
        const auto pending = pending_.find(active);
        if (pending != pending_.end() && pending->second.writeSent)
            btnAddIPMRecord->setText(recordsLeftCaption(pending->second));
        throw;
    }
}

// Read for a new save, not for a resumed one, so moving the location bar after a stop does not ask
// for the records again with another place.
RecordContext Tfrm217::recordContext() const {
    return {.location = location_.values(),
            .user = session_.UserID,
            .activity = session_.UserActivity,
            .starting = session_.UserStarting,
            .username = session_.Username};
}

// A save that may have stored part of its records says so on its button.
void Tfrm217::showAddCaption() {
    TemplateTab* tab = activeTab();
    const auto pending = pending_.find(tab);
    // An entry with writeSent false does not count as stopped: the next press builds it anew, so
    // the tab's normal caption is right.
    btnAddIPMRecord->setText(pending != pending_.end() && pending->second.writeSent
                                 ? recordsLeftCaption(pending->second)
                                 : tab->addCaption());
}

// Only a tab with something to store or resolve takes a press; elsewhere a
// press would look like a save that never happens.
void Tfrm217::updateAddButton() {
    // acts() decides whether a press is taken at all; stores() then picks the branch in addOrAct.
    // Call this after whatever may change the active tab's answer, as the button does not follow
    // by itself.
    addTap_.allow(activeTab()->acts());
    btnResetIPMRecord->setEnabled(!addTap_.running());
}

// Shown at once: the save runs no events, so the button is painted here.
void Tfrm217::setAddCaption(const QString& caption) {
    btnAddIPMRecord->setText(caption);
    btnAddIPMRecord->repaint();
}

void Tfrm217::showClearPhoto() {
    // Null for a tab without a picture box, which counts as having no photo.
    const PictureBox* box = activeTab()->pictureBox();
    btnClearPhoto->setEnabled(box && box->photoFlag() > 0);
}

void Tfrm217::btnCameraClick() {
    // The red style stays until the camera watch reports that it stopped; the handler in
    // connectHandlers then turns the button blue again.
    style::setStyleLookup(btnCamera, QStringLiteral("btnRedStyle1"));
    platform::startDetached(build_settings::value("ULMIRA_CAMERA_PROGRAM"));
    camera_->start();
}

void Tfrm217::TimerCameraGrabTimer() { camera_->TimerCameraGrabTimer(); }

void Tfrm217::takePicture(const QImage& picture) {
    // On a tab without a picture box the picture is dropped.
    if (PictureBox* box = activeTab()->pictureBox()) box->setImage(picture);
    showClearPhoto();
}

void Tfrm217::btnClearPhotoClick() { clearPhoto(); }

void Tfrm217::clearPhoto() {
    // The watch is stopped first, so a picture still being waited for does not fill the box just
    // emptied. Resets come through here too, so they also end a running camera watch.
    camera_->stop();
    if (PictureBox* box = activeTab()->pictureBox()) box->clear();
    btnClearPhoto->setEnabled(false);
}

void Tfrm217::preview(const PictureBox* box) {
    if (box->photoFlag() < 1) return;
    // Covers the whole panel at its present size. No layout manages Image1, so the geometry is set
    // on every opening.
    Image1->setGeometry(Panel_frm217->rect());
    Image1->setImage(box->image());
    // Raised because the bars and tabs are children of the same panel and could lie above it.
    Image1->raise();
    Image1->show();
}

// Closes the preview; the photo in the tab's own box is not touched.
void Tfrm217::Image1Click() { Image1->hide(); }
