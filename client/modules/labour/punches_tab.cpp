/*
 * Ties a grid of punches and a set of pick lists to buttons that add, void, restore or change a
 * punch. TabRawPunchesClick loads both and ends in stgWorkSelChanged, which copies the highlighted
 * punch, or else the worker's defaults, into the boxes. From those boxes and the reason,
 * updateWriteRules decides which buttons take a tap. A write gathers its parameters before the tap
 * and reads the punches again only if the selection's revision has not moved meanwhile. The punch
 * row set's cursor is shared, so onPunch must place it before fields of the highlighted punch are
 * read.
 */
#include "modules/labour/punches_tab.h"

#include "app/session.h"
#include "modules/busy_caption.h"
#include "modules/labour/labour_columns.h"
#include "modules/labour/labour_controls.h"
#include "modules/labour/labour_providers.h"
#include "modules/labour/labour_selection.h"
#include "modules/labour/labour_texts.h"
#include "modules/labour/long_press.h"
#include "modules/labour/punch_history_dialog.h"
#include "modules/labour/punch_reasons.h"
#include "modules/labour/row_tints.h"
#include "modules/labour/tab_status.h"
#include "modules/module_services.h"
#include "modules/pick_list.h"
#include "modules/row_grid.h"
#include "remote/providers.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace labour {
namespace {

// Value of the entry that fillActivities appends to the short list. The add and change handlers
// return on it, and updateWriteRules does not count it as a chosen activity.
constexpr int kViewAllActivities = 9999;
// Punches with a lower activity are not copied into the boxes: at 99 stgWorkSelChanged falls back
// to the worker's defaults, at 100 it takes the punch.
constexpr int kFirstBookableActivity = 100;
// GROUPTYPE values by which btnReloadListsClick sorts one set of lookup rows into four pick lists.
constexpr int kStations = 2, kGreenhouses = 1001, kPhases = 1002, kPaths = 1007;
// Stations and paths numbered below this are kept for the clocks' own use.
constexpr int kFirstOffered = 100;
// Appended by the reload itself behind the server's paths, so it is on offer without a lookup row
// of its own.
constexpr int kSpillPath = 900;

// Punches may be added for today and the three days before.
bool addingAllowed(const QDate& day) {
    // Both ends count, by this computer's date: on the 10th, the 7th to the 10th are allowed,
    // while the 6th and the 11th are not.
    const QDate today = QDate::currentDate();
    return day >= today.addDays(-3) && day <= today;
}

// Selects the greenhouse, and the first one when the wanted one is not offered.
void selectGreenhouse(QComboBox* box, int greenhouse) {
    // May leave the box without a selection, which the next line turns into the first entry; a box
    // with no entries keeps index -1.
    selectPickValue(box, greenhouse);
    if (box->currentIndex() < 0 && box->count() > 0) box->setCurrentIndex(0);
}

}  // namespace

PunchesTab::PunchesTab(ModuleServices& services, LabourSelection& selection, TabStatus& status)
    : CDS_RawPunches(services.connection()),
      CDS_ActivityList(services.connection()),
      CDS_Labour_Lookups(services.connection()),
      CDS_Commands(services.connection()),
      services_(services),
      selection_(selection),
      status_(status) {
    setObjectName(QStringLiteral("TabRawPunches"));
    // Must exist before buildControls, because buildReasonRow places the reason and comment boxes
    // that this object owns the pointers to.
    reasons_ = new PunchReasons(services.connection(), services.session(), this);
    buildControls();
    // The taps can be attached only now: the three buttons are created in buildControls.
    addTap_.attach(AddPunch);
    toggleTap_.attach(btnToggle);
    changeTap_.attach(btnChangePunch);
    connect(reasons_, &PunchReasons::choiceChanged, this, &PunchesTab::updateWriteRules);
    connect(TimeEdit1, &QTimeEdit::timeChanged, this, &PunchesTab::updateWriteRules);
    // Listens on the viewport because indexAt expects viewport coordinates. The pressed row is
    // highlighted first, since btnPunchHistoryClick works on the highlighted punch; a press beside
    // the rows does nothing.
    new LongPress(stgWork->viewport(), [this](QPoint at) {
        const QModelIndex index = stgWork->indexAt(at);
        if (!index.isValid()) return;
        selectGridRow(stgWork, index.row());
        btnPunchHistoryClick();
    });
    // A view gets a new selection model along with its model, so this connection has to come after
    // the grid is set up.
    connect(stgWork->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &PunchesTab::stgWorkSelChanged);
    connect(stgWork, &QTableView::doubleClicked, this, &PunchesTab::stgWorkCellDblClick);
    // For the place boxes the shared handler comes down to a fresh run of updateWriteRules, unless
    // the activity box stands on "View All Activities".
    for (QComboBox* box : {ComboBoxActivityList, ComboBoxGH, ComboBoxTC, ComboBoxPT})
        connect(box, &QComboBox::currentIndexChanged, this, &PunchesTab::ComboBoxActivityListChange);
    connect(TrackBar1, &QSlider::valueChanged, this, &PunchesTab::TrackBar1Change);
    connect(AddPunch, &QPushButton::clicked, this, &PunchesTab::AddPunchClick);
    connect(btnToggle, &QPushButton::clicked, this, &PunchesTab::btnToggleClick);
    connect(btnChangePunch, &QPushButton::clicked, this, &PunchesTab::btnChangePunchClick);
    connect(btnPunchHistory, &QPushButton::clicked, this, &PunchesTab::btnPunchHistoryClick);
    connect(btnReloadLists, &QPushButton::clicked, this, &PunchesTab::btnReloadListsClick);
    // Resizing the grid and focus entering the time box have no signal to connect to, so
    // eventFilter picks them out.
    for (QObject* watched : std::initializer_list<QObject*>{stgWork, TimeEdit1}) watched->installEventFilter(this);
}

PunchesTab::~PunchesTab() = default;

void PunchesTab::buildControls() {
    useLightPage(this);
    auto* tab = new QVBoxLayout(this);
    tab->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stgWork = named(new QTableView(this), "stgWork");
    stgWork->setAccessibleName(QStringLiteral("Punches"));
    setUpRowGrid(stgWork, &punchesModel_, labour_columns::punches());
    labour_columns::setUpLabourGrid(stgWork);
    // Rows are tinted by the same field whose sign decides between voiding and restoring.
    punchesModel_.setRowBackground(labour_columns::tintBy("TIMETYPE", row_tints::punchTint));
    tab->addWidget(stgWork, 1);
    tab->addLayout(buildReasonRow());
    tab->addWidget(buildAddPanel());
    // This page's layout does not place the button; reloadListsButton() hands it out, while its
    // click is still handled here.
    btnReloadLists = tallButton(this, "btnReloadLists", QStringLiteral("Reload Lists"), "btnDarkGreyStyle1");
}

QLayout* PunchesTab::buildReasonRow() {
    auto* row = new QHBoxLayout;
    row->setSpacing(kPadding);
    QComboBox* reason = reasons_->reasonBox();
    reason->setStyleSheet(QStringLiteral("font-size: 14px;"));
    btnPunchHistory = tallButton(this, "btnPunchHistory", QStringLiteral("Punch History"), "btnDarkGreyStyle1");
    row->addWidget(captionFor(reason, QStringLiteral("Reason")));
    row->addWidget(reason, 3);
    row->addWidget(reasons_->commentBox(), 4);
    row->addWidget(btnPunchHistory);
    return row;
}

// Builds everything into one frame, so that TabRawPunchesClick shows or hides it with a single
// call. Change and Toggle Punch sit in it too and disappear together with the controls for adding.
QFrame* PunchesTab::buildAddPanel() {
    GridPanelLayout3 = plainPanel(this, "GridPanelLayout3");
    auto* panel = new QVBoxLayout(GridPanelLayout3);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(kPadding);

    AddPunchTimeSlider = plainPanel(GridPanelLayout3, "AddPunchTimeSlider");
    AddPunchTimeSlider->setFixedHeight(40);
    auto* slider = new QHBoxLayout(AddPunchTimeSlider);
    slider->setContentsMargins(0, 0, 0, 0);
    // TrackBar1Change parses the text of this label and of lblEndShift, so both must stay in the
    // HH:mm form. 06:00 and 18:00 hold until a worker with both shift times is loaded.
    lblStartShift = named(new QLabel(QStringLiteral("06:00"), AddPunchTimeSlider), "lblStartShift");
    TrackBar1 = named(new QSlider(Qt::Horizontal, AddPunchTimeSlider), "TrackBar1");
    TrackBar1->setRange(0, 100);
    TrackBar1->setAccessibleName(QStringLiteral("Time of day"));
    lblEndShift = named(new QLabel(QStringLiteral("18:00"), AddPunchTimeSlider), "lblEndShift");
    slider->addWidget(lblStartShift);
    slider->addWidget(TrackBar1, 1);
    slider->addWidget(lblEndShift);
    // Its room stays while it is hidden: the boxes below do not jump under a finger.
    QSizePolicy keepRoom = AddPunchTimeSlider->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    AddPunchTimeSlider->setSizePolicy(keepRoom);
    // Starts hidden; TimeEdit1Enter shows it when the time box gets the focus.
    AddPunchTimeSlider->hide();
    panel->addWidget(AddPunchTimeSlider);

    auto* punch = new QGridLayout;
    punch->setSpacing(kPadding);
    ComboBoxActivityList = pickBox(GridPanelLayout3, "ComboBoxActivityList", QStringLiteral("Activity"));
    TimeEdit1 = named(new QTimeEdit(QTime(6, 0), GridPanelLayout3), "TimeEdit1");
    TimeEdit1->setDisplayFormat(QStringLiteral("HH:mm"));
    TimeEdit1->setAccessibleName(QStringLiteral("Punch time"));
    TimeEdit1->setMinimumWidth(95);
    btnChangePunch = tallButton(GridPanelLayout3, "btnChangePunch", QStringLiteral("Change"), "btnDarkGreyStyle1");
    btnToggle = tallButton(GridPanelLayout3, "btnToggle", QStringLiteral("Toggle Punch"), "btnDarkGreyStyle1");
    AddPunch = tallButton(GridPanelLayout3, "AddPunch", QStringLiteral("Add Punch"), "btnGreenStyle1");
    punch->addWidget(ComboBoxActivityList, 0, 0);
    punch->addWidget(TimeEdit1, 0, 1);
    punch->addWidget(btnChangePunch, 0, 2);
    punch->addWidget(btnToggle, 0, 3);
    punch->addWidget(AddPunch, 0, 4);
    punch->setColumnStretch(0, 1);
    panel->addLayout(punch);

    auto* places = new QGridLayout;
    places->setHorizontalSpacing(kPadding);
    places->setVerticalSpacing(0);
    ComboBoxGH = pickBox(GridPanelLayout3, "ComboBoxGH", {});
    ComboBoxPH = pickBox(GridPanelLayout3, "ComboBoxPH", {});
    ComboBoxPT = pickBox(GridPanelLayout3, "ComboBoxPT", {});
    ComboBoxTC = pickBox(GridPanelLayout3, "ComboBoxTC", {});
    // One row for each place column: the caption goes in grid row 0 and its box in row 1. The
    // stretches 3, 2, 2 and 3 share the width in tenths as far as the minimum widths allow.
    const struct {
        QComboBox* box;
        const char* caption;
        int least;  // pixels: the number that begins its names must show
        int stretch;
    } boxes[] = {{ComboBoxGH, "Greenhouse", 130, 3},
                 {ComboBoxPH, "Phase", 115, 2},
                 {ComboBoxPT, "Path", 115, 2},
                 {ComboBoxTC, "Station", 130, 3}};
    int column = 0;
    for (const auto& place : boxes) {
        place.box->setMinimumWidth(place.least);
        place.box->setStyleSheet(QStringLiteral("font-size: 14px;"));
        places->addWidget(captionFor(place.box, QLatin1String(place.caption)), 0, column);
        places->addWidget(place.box, 1, column);
        places->setColumnStretch(column, place.stretch);
        ++column;
    }
    panel->addLayout(places);
    return GridPanelLayout3;
}

// Looks at the events without consuming them: the base class's answer is returned, so the grid and
// the time box still handle their own resize and focus.
bool PunchesTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == stgWork) fitColumns();
    if (event->type() == QEvent::FocusIn && watched == TimeEdit1) TimeEdit1Enter();
    return QWidget::eventFilter(watched, event);
}

void PunchesTab::fitColumns() {
    labour_columns::shareWidth(stgWork, labour_columns::punches(), labour_columns::kPunchActivityName);
}

// Needs an allowed day and at least one listed worker; it governs the panel, the copying of a
// punch into the boxes and the Change button.
bool PunchesTab::addingOffered() const { return addingAllowed(selection_.date()) && selection_.listed() > 0; }

void PunchesTab::TabRawPunchesClick() {
    // Taken before status_.begin() and compared right after it, so a load whose worker or day has
    // been replaced stops before it touches the grid.
    const std::uint64_t asked = selection_.revision();
    const std::int64_t start = status_.begin();
    if (!selection_.isCurrent(asked)) return;  // a later choice loads instead
    GridPanelLayout3->setVisible(addingOffered());
    const ListedWorker worker = selection_.worker();
    // Closing first makes sure that a worker without punches does not keep the rows of the one
    // before.
    CDS_RawPunches.Close();
    // Kept apart from the selection's date, so that showCount names the day that was really
    // loaded.
    punchesDay_ = selection_.date();
    // A listed count of 0 saves the request and leaves the row set closed, a state that
    // AddPunchClick relies on later.
    if (worker.row >= 0 && worker.punches != 0) {
        OpenProvider(CDS_RawPunches, labour_providers::Punches,
                     labour_providers::punchesParams(worker.employee, punchesDay_));
    }
    showPunchRows();
    if (worker.row >= 0) {
        OpenProvider(CDS_ActivityList, labour_providers::ActivityList,
                     labour_providers::activityListParams(worker.employee));
        fillActivities(false);
        ComboBoxActivityListChange();
    }
    // Both ends are needed, as the slider works between them; they are set together or not at all.
    if (const auto& detail = selection_.detail(); detail && detail->shiftStart && detail->shiftFinish) {
        lblStartShift->setText(detail->shiftStart->toString(QStringLiteral("HH:mm")));
        lblEndShift->setText(detail->shiftFinish->toString(QStringLiteral("HH:mm")));
    }
    fitColumns();
    // Comes after fillActivities, because an activity can only be selected once it is in the list,
    // and is called directly because showPunchRows blocked the row signal.
    stgWorkSelChanged();
    showCount(start);
}

void PunchesTab::showCount(std::int64_t start) {
    status_.showCount(labour_texts::dayText(punchesDay_) + QStringLiteral("  "),
                      CDS_RawPunches.Active() ? CDS_RawPunches.RecordCount() : 0, QStringLiteral(" record found"),
                      QStringLiteral(" records found"), start);
}

// Refills the grid and puts the highlight back by row number, not by punch: row 5 stays row 5 if
// six rows are left, but becomes row 0 if only four are.
void PunchesTab::showPunchRows() {
    const int previous = selectedGridRow(stgWork);
    // Without this, reloading the model would send row changes to stgWorkSelChanged while the grid
    // is being rebuilt. Callers run that method themselves afterwards.
    const QSignalBlocker quiet(stgWork->selectionModel());
    punchesModel_.load(CDS_RawPunches);
    const bool shown = CDS_RawPunches.Active() && gridRowCount(stgWork) > 0;
    if (shown) {
        applyColumnTable(stgWork, labour_columns::punches());
        selectGridRow(stgWork, previous >= 0 && previous < gridRowCount(stgWork) ? previous : 0);
        fitColumns();
    } else {
        hideGridHeader(stgWork);
    }
    // Needed on both branches: the row may have changed or vanished without a signal, and the
    // buttons depend on it.
    updateWriteRules();
}

// Not a plain test: it also moves the row set's cursor. The grid's row number is used as the
// record's index, so the grid must show the records in the row set's own order.
bool PunchesTab::onPunch() {
    const int row = selectedGridRow(stgWork);
    if (!CDS_RawPunches.Active() || row < 0 || row >= CDS_RawPunches.RecordCount()) return false;
    CDS_RawPunches.MoveTo(row);
    return true;
}

void PunchesTab::updateWriteRules() {
    const bool because = reasons_->because().has_value();
    const std::optional<int> activity = pickValue(ComboBoxActivityList);
    const bool activityChosen = activity && *activity != kViewAllActivities;
    // Adding needs a reason and a real activity but no highlighted punch; voiding and restoring
    // need a reason and a punch.
    addTap_.allow(because && activityChosen);
    toggleTap_.allow(because && onPunch());
    // Looking at the history writes nothing, so it asks for no reason.
    btnPunchHistory->setEnabled(onPunch());
    // A change of the live punch's time or activity, not a copy of it.
    bool changed = false;
    // The order matters: onPunch() must have placed the cursor before TIMETYPE is read. A value
    // below zero is a voided punch, which can be restored but not changed.
    if (because && activityChosen && addingOffered() && onPunch() && CDS_RawPunches.AsInteger("TIMETYPE") >= 0) {
        // Seconds are cut off because TimeEdit1 works in hours and minutes: a punch at 07:15:42 is
        // compared as 07:15. Otherwise it would count as changed before the user had touched
        // anything.
        const QTime at = CDS_RawPunches.AsDateTime("STARTING").time();
        changed = QTime(at.hour(), at.minute()) != TimeEdit1->time() ||
                  *activity != CDS_RawPunches.AsInteger("ACTIVITY");
    }
    changeTap_.allow(changed);
}

// Fills the activity box with entries such as "120-Picking", made of number and name. The short
// form keeps the activities with a WORKCOUNT of at least 1 and the worker's default one, so the
// default can be selected even if it was not used yet.
void PunchesTab::fillActivities(bool allOfThem) {
    const auto& detail = selection_.detail();
    std::vector<PickItem> items;
    RowSet& activities = CDS_ActivityList;
    for (activities.First(); activities.Active() && !activities.IsEmpty() && !activities.Eof(); activities.Next()) {
        const int activity = activities.AsInteger("ACTIVITY");
        const bool used = activities.AsInteger("WORKCOUNT") >= 1 || (detail && activity == detail->defActivity);
        if (allOfThem || used)
            items.push_back({QString::number(activity) + QLatin1Char('-') + activities.AsString("NAME"), activity});
    }
    // Left out of the full list, which is what stops ComboBoxActivityListChange from calling
    // itself again.
    if (!allOfThem) items.push_back({QStringLiteral("View All Activities"), kViewAllActivities});
    fillPickList(ComboBoxActivityList, items);
}

void PunchesTab::stgWorkSelChanged() {
    const auto& detail = selection_.detail();
    // onPunch() comes first because it puts the cursor on the row whose ACTIVITY is read at the
    // end of the condition.
    if (onPunch() && addingOffered() && CDS_RawPunches.AsInteger("ACTIVITY") >= kFirstBookableActivity) {
        const RowSet& punch = CDS_RawPunches;
        selectPickValue(ComboBoxActivityList, punch.AsInteger("ACTIVITY"));
        // Called directly, since the box sends no signal when the punch has the same activity as
        // the one selected before.
        ComboBoxActivityListChange();
        selectGreenhouse(ComboBoxGH, punch.AsInteger("GHN"));
        selectPickValue(ComboBoxPH, punch.AsInteger("PHN"));
        selectPickValue(ComboBoxPT, punch.AsInteger("PATH"));
        selectPickValue(ComboBoxTC, punch.AsInteger("STATION"));
        const QTime at = punch.AsDateTime("STARTING").time();
        // Set without seconds, so that updateWriteRules finds a freshly highlighted punch
        // unchanged and keeps Change off.
        TimeEdit1->setTime(QTime(at.hour(), at.minute()));
    } else if (detail) {
        selectPickValue(ComboBoxActivityList, detail->defActivity);
        selectGreenhouse(ComboBoxGH, detail->defGh);
        selectPickValue(ComboBoxPH, detail->defPh);
        selectPickValue(ComboBoxPT, detail->defPath);
        selectPickValue(ComboBoxTC, detail->defClock);
        // A worker without a shift start leaves the time box as it was.
        if (detail->shiftStart) TimeEdit1->setTime(*detail->shiftStart);
    } else {
        for (QComboBox* box : {ComboBoxActivityList, ComboBoxGH, ComboBoxPH, ComboBoxPT, ComboBoxTC})
            box->setCurrentIndex(-1);
    }
    // The box changes above can run the rules while some boxes still hold old values; this last
    // run judges the finished state.
    updateWriteRules();
}

// Choosing "View All Activities" refills the box and runs the handler again for whatever is
// selected then. The first line has already closed the buttons that need a real activity.
void PunchesTab::ComboBoxActivityListChange() {
    updateWriteRules();
    if (pickValue(ComboBoxActivityList) != kViewAllActivities) return;
    fillActivities(true);
    ComboBoxActivityListChange();
}

void PunchesTab::TrackBar1Change() {
    const QTime start = QTime::fromString(lblStartShift->text(), QStringLiteral("HH:mm"));
    const QTime end = QTime::fromString(lblEndShift->text(), QStringLiteral("HH:mm"));
    if (!start.isValid() || !end.isValid()) return;
    // A new time makes TimeEdit1 send timeChanged, which brings the Change button up to date
    // through updateWriteRules.
    TimeEdit1->setTime(labour_texts::sliderTime(start, end, TrackBar1->value()));
}

// Runs on focus-in. The hour is selected through a zero timer, after the events being handled now,
// so that the press which gave the focus does not move the selection again; with TimeEdit1 as its
// context, the call is dropped if the box is gone.
void PunchesTab::TimeEdit1Enter() {
    AddPunchTimeSlider->show();
    // Typed digits begin at the hour wherever the finger landed in the box.
    QTimer::singleShot(0, TimeEdit1, [box = TimeEdit1] { box->setSelectedSection(QDateTimeEdit::HourSection); });
}

void PunchesTab::AddPunchClick() {
    // What the punch is for is taken now: the refresh after it may move the list.
    TimeEdit1->interpretText();
    const std::optional<int> activity = pickValue(ComboBoxActivityList);
    const std::optional<labour_providers::Because> because = reasons_->because();
    // Tested again here because interpretText may just have changed the time, and the values read
    // now are the ones that get sent.
    if (!activity || *activity == kViewAllActivities || !because || selection_.worker().row < 0) return;
    labour_providers::NewPunch punch;
    punch.employee = selection_.worker().employee;
    punch.starting = QDateTime(selection_.date(), TimeEdit1->time());
    punch.activity = *activity;
    // Places without a choice go as 0, but the station stays an empty optional, so "none" and 0
    // remain distinct for it.
    punch.greenhouse = pickValue(ComboBoxGH).value_or(0);
    punch.phase = pickValue(ComboBoxPH).value_or(0);
    punch.path = pickValue(ComboBoxPT).value_or(0);
    punch.station = pickValue(ComboBoxTC);
    // Remembers which worker and day the write belongs to, for the comparison once it has come
    // back.
    const std::uint64_t asked = selection_.revision();
    // The lambda holds the locals above by reference, so it must have run by the time this method
    // returns.
    addTap_.tap([&] {
        const BusyCaption busy(AddPunch, QStringLiteral("Wait"));
        addWrite_.execute(CDS_Commands, labour_providers::AddPunch, labour_providers::addPunchParams(punch, *because));
        // Reached once execute has returned; an exception from it would skip this line and keep
        // the comment for another try.
        reasons_->used();
        if (!selection_.isCurrent(asked)) return;  // another worker or day is shown by now
        if (CDS_RawPunches.Active()) {
            refetchPunches();
        } else {
            // The row set is closed when the list gave the worker no punches. That count is now
            // out of date, so the list is marked for reading again instead of the grid alone.
            selection_.listOutdated();
        }
    });
}

// Reads the same worker's punches again, so callers first check that the selection is still
// theirs. stgWorkSelChanged follows showPunchRows because the latter highlights its row silently.
void PunchesTab::refetchPunches() {
    const std::int64_t start = status_.begin();
    CDS_RawPunches.Refresh();
    showPunchRows();
    stgWorkSelChanged();
    showCount(start);
}

void PunchesTab::btnToggleClick() {
    const std::optional<labour_providers::Because> because = reasons_->because();
    if (!because || !onPunch()) return;
    // The sign of TIMETYPE picks the request: -1 restores the punch, 0 or more voids it.
    const QString& provider =
        CDS_RawPunches.AsInteger("TIMETYPE") < 0 ? labour_providers::RestorePunch : labour_providers::VoidPunch;
    // Built before the tap, while the cursor stands on the highlighted punch; a refresh during the
    // write could move it.
    const labour_providers::Params params =
        labour_providers::punchParams(CDS_RawPunches.AsInteger("WORKID"), *because);
    const std::uint64_t asked = selection_.revision();
    toggleTap_.tap([&] {
        toggleWrite_.execute(CDS_Commands, provider, params);
        reasons_->used();
        if (selection_.isCurrent(asked)) refetchPunches();
    });
}

void PunchesTab::btnChangePunchClick() {
    // Takes over digits that were typed but not yet committed, so the time sent is the one on
    // screen.
    TimeEdit1->interpretText();
    const std::optional<int> activity = pickValue(ComboBoxActivityList);
    const std::optional<labour_providers::Because> because = reasons_->because();
    if (!activity || *activity == kViewAllActivities || !because || !onPunch()) return;
    // The day comes from the punch and the time from the box: a punch of the 5th moved from 07:15
    // to 08:30 stays on the 5th.
    const labour_providers::Params params = labour_providers::changePunchParams(
        CDS_RawPunches.AsInteger("WORKID"), QDateTime(CDS_RawPunches.AsDateTime("STARTING").date(), TimeEdit1->time()),
        *activity, *because);
    const std::uint64_t asked = selection_.revision();
    changeTap_.tap([&] {
        const BusyCaption busy(btnChangePunch, QStringLiteral("Wait"));
        changeWrite_.execute(CDS_Commands, labour_providers::ChangePunch, params);
        reasons_->used();
        if (selection_.isCurrent(asked)) refetchPunches();
    });
}

void PunchesTab::btnPunchHistoryClick() {
    if (!onPunch()) return;
    // All five texts go into one arg() call, which replaces the places in a single pass, so a "%1"
    // inside a name is not taken for a place.
    const QString punch = QStringLiteral("%1 %2, %3 %4-%5")
                              .arg(selection_.worker().number.trimmed(), selection_.worker().name,
                                   QLocale().toString(CDS_RawPunches.AsDateTime("STARTING"),
                                                      QStringLiteral("yyyy-MM-dd HH:mm")),
                                   CDS_RawPunches.AsString("ACTIVITY"), CDS_RawPunches.AsString("ACTIVITYNAME"));
    // Created at the first request and used again for later punches; the tab is its parent and
    // deletes it.
    if (!history_) history_ = new PunchHistoryDialog(services_.connection(), this);
    history_->showFor(CDS_RawPunches.AsInteger("WORKID"), punch);
}

// Searches the loaded punches for the number and highlights its row, whose row signal fills the
// boxes. An unknown number or a closed row set leaves the highlight alone; the cursor moved by the
// search is put back by the next onPunch().
void PunchesTab::choosePunch(int workId) {
    for (int row = 0; CDS_RawPunches.Active() && row < CDS_RawPunches.RecordCount(); ++row) {
        CDS_RawPunches.MoveTo(row);
        if (CDS_RawPunches.AsInteger("WORKID") != workId) continue;
        selectGridRow(stgWork, row);
        return;
    }
}

void PunchesTab::offerPunchAt(const QTime& time) {
    // Not a change of the highlighted punch: the worker's defaults at that time.
    stgWork->selectionModel()->clearCurrentIndex();
    stgWork->clearSelection();
    // Has to come after the clearing: losing the current row can run stgWorkSelChanged, which puts
    // the shift's start into this box.
    TimeEdit1->setTime(time);
    // isVisibleTo(this) ignores whether the tab itself is in front, so the focus is prepared even
    // then, but not when the panel is hidden because adding is not offered.
    if (AddPunch->isVisibleTo(this)) AddPunch->setFocus();
}

void PunchesTab::btnReloadListsClick() {
    {
        const BusyCaption busy(btnReloadLists, QStringLiteral("Wait"));
        reasons_->load();
        // Emptied before the request, so no old places can be picked while the new ones are being
        // fetched.
        for (QComboBox* box : {ComboBoxPH, ComboBoxPT, ComboBoxGH, ComboBoxTC}) clearPickList(box);
        CDS_Labour_Lookups.Close();
        OpenProvider(CDS_Labour_Lookups, labour_providers::LabourLookups, {});
        std::vector<PickItem> phases, paths, greenhouses, stations;
        RowSet& lookups = CDS_Labour_Lookups;
        for (lookups.First(); !lookups.IsEmpty() && !lookups.Eof(); lookups.Next()) {
            const int group = lookups.AsInteger("GROUPTYPE");
            const int lookup = lookups.AsInteger("LOOKUP");
            // RESPONSE is the text shown and LOOKUP the number that a punch carries, which is what
            // stgWorkSelChanged selects by.
            const PickItem item{lookups.AsString("RESPONSE"), lookup};
            if (group == kPhases) phases.push_back(item);
            // Path 99 is dropped and path 100 is kept; stations below follow the same limit, while
            // phases and greenhouses are taken whole.
            if (group == kPaths && lookup >= kFirstOffered) paths.push_back(item);
            if (group == kGreenhouses) greenhouses.push_back(item);
            if (group == kStations && lookup >= kFirstOffered) stations.push_back(item);
        }
        paths.push_back({QString::number(kSpillPath), kSpillPath});
        fillPickList(ComboBoxPH, phases);
        fillPickList(ComboBoxPT, paths);
        fillPickList(ComboBoxGH, greenhouses);
        fillPickList(ComboBoxTC, stations);
    }
    // Stands outside the block, so the button has its caption back and the four place lists are
    // filled before anything reacts to the outdated list.
    selection_.listOutdated();
}

}  // namespace labour
