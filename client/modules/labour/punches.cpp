// The punches tab: a worker's punches on the date, adding one with the time
// slider and the pick lists, voiding and restoring one.
#include "modules/labour/labour_screen.h"

#include "app/session.h"
#include "app/ui_helpers.h"
#include "modules/busy_caption.h"
#include "modules/labour/labour_columns.h"
#include "modules/labour/labour_providers.h"
#include "modules/labour/labour_texts.h"
#include "modules/module_services.h"
#include "modules/pick_list.h"
#include "modules/row_grid.h"
#include "remote/providers.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableView>
#include <QTimeEdit>

namespace {

// Value of the extra entry that fillActivities appends, not an activity to book: AddPunchClick
// returns on it and ComboBoxActivityListChange answers it with the full list.
constexpr int kViewAllActivities = 9999;
// stgWorkSelChanged copies a punch into the boxes from this number up: a punch with activity 100
// is copied, one with 99 gives the worker's defaults instead.
constexpr int kFirstBookableActivity = 100;

int cellNumber(const QTableView* grid, int column) { return selectedCell(grid, column).toInt(); }

// Selects the greenhouse, and the first one when the wanted one is not offered.
void selectGreenhouse(QComboBox* box, int greenhouse) {
    // A negative index after this call means that nothing is selected, which sends the box to its
    // first entry; an empty box stays without a choice.
    selectPickValue(box, greenhouse);
    if (box->currentIndex() < 0 && box->count() > 0) box->setCurrentIndex(0);
}

}  // namespace

// Loads the tab in a fixed order: punches, grid, activities, boxes. The boxes come last because
// stgWorkSelChanged can only select an activity that fillActivities has already put in the list.
void Tfrm190::TabRawPunchesClick() {
    const std::int64_t start = beginTabLoad();
    CDS_RawPunches->Close();
    const bool workerSelected = selectedGridRow(stgWorkers) >= 0;
    // The worker list already tells how many punches there are, so a count of "0" saves the
    // request. The row set then stays closed, which AddPunchClick takes as its sign to load the
    // whole date again.
    if (workerSelected && selectedCell(stgWorkers, labour_columns::kWorkerPunches) != QLatin1String("0")) {
        OpenProvider(*CDS_RawPunches, labour_providers::RawPunches,
                     labour_providers::rawPunchesParams(selectedWorker(), calendarDate()));
    }
    showPunchRows();
    TabRawPunchesDblClick();
    if (workerSelected) {
        OpenProvider(*CDS_ActivityList, labour_providers::ActivityList,
                     labour_providers::activityListParams(selectedWorker()));
        fillActivities(false);
        ComboBoxActivityListChange();
    }
    FitGridColumn(stgWork, labour_columns::kPunchActivityName);
    // Called by hand because showPunchRows selects its row with the selection model's signals
    // blocked.
    stgWorkSelChanged();
    showTabCount(labour_texts::dayText(calendarDate()) + QStringLiteral("  "), gridRowCount(stgWork),
                 QStringLiteral(" record found"), QStringLiteral(" records found"), start);
}

// Reloads the grid and keeps the highlighted row by number. With row 4 highlighted and three rows
// left, the highlight goes to row 0; the same happens when no row was highlighted before.
void Tfrm190::showPunchRows() {
    const int previous = selectedGridRow(stgWork);
    // Blocks the signals until the method returns, so that the reload and the new highlight do not
    // run the selection handler on half-loaded rows.
    const QSignalBlocker quiet(stgWork->selectionModel());
    punchesModel_.load(*CDS_RawPunches);
    const bool shown = CDS_RawPunches->Active() && gridRowCount(stgWork) > 0 && punchesModel_.columnCount() >= 9;
    if (shown) {
        applyColumnTable(stgWork, labour_columns::punches());
        selectGridRow(stgWork, previous >= 0 && previous < gridRowCount(stgWork) ? previous : 0);
        FitGridColumn(stgWork, labour_columns::kPunchActivityName);
    } else {
        hideGridHeader(stgWork);
    }
    btnToggle->setEnabled(shown);
}

void Tfrm190::fillActivities(bool allOfThem) {
    const bool haveDetail = CDS_WorkerInfo->Active() && !CDS_WorkerInfo->IsEmpty();
    // The 0 is a filler: haveDetail is tested again below, so an activity numbered 0 is not taken
    // for a default when there is no worker detail.
    const int defaultActivity = haveDetail ? CDS_WorkerInfo->AsInteger("DEF_ACTIVITY") : 0;
    std::vector<PickItem> items;
    RowSet& activities = *CDS_ActivityList;
    // Rewinds first, since the same row set is read a second time when the full list is asked for.
    for (activities.First(); activities.Active() && !activities.IsEmpty() && !activities.Eof(); activities.Next()) {
        const int activity = activities.AsInteger("ACTIVITY");
        const bool used = activities.AsInteger("WORKCOUNT") >= 1 || (haveDetail && activity == defaultActivity);
        if (allOfThem || used)
            items.push_back({QString::number(activity) + QLatin1Char('-') + activities.AsString("NAME"), activity});
    }
    // The full list must not carry this entry: its absence is what ends the recursion in
    // ComboBoxActivityListChange.
    if (!allOfThem) items.push_back({QStringLiteral("View All Activities"), kViewAllActivities});
    fillPickList(ComboBoxActivityList, items);
}

void Tfrm190::stgWorkSelChanged() {
    moveToSelectedRow(*CDS_RawPunches, stgWork);
    // isHidden() asks whether the panel itself was hidden, not whether it is on screen, so a panel
    // on a page that is not in front still counts as shown.
    const bool fromPunch = !GridPanelLayout3->isHidden() && selectedGridRow(stgWork) >= 0 &&
                           cellNumber(stgWork, labour_columns::kPunchActivity) >= kFirstBookableActivity;
    if (fromPunch) {
        selectPickValue(ComboBoxActivityList, cellNumber(stgWork, labour_columns::kPunchActivity));
        // Brings AddPunch in line with the activity just selected; a punch whose activity is not
        // in the short list leaves no pick value, and the button goes off.
        ComboBoxActivityListChange();
        selectGreenhouse(ComboBoxGH, cellNumber(stgWork, labour_columns::kPunchGreenhouse));
        selectPickValue(ComboBoxPH, cellNumber(stgWork, labour_columns::kPunchPhase));
        selectPickValue(ComboBoxPT, cellNumber(stgWork, labour_columns::kPunchPath));
        selectPickValue(ComboBoxTC, cellNumber(stgWork, labour_columns::kPunchStation));
    } else if (CDS_WorkerInfo->Active()) {
        const RowSet& info = *CDS_WorkerInfo;
        selectPickValue(ComboBoxActivityList, info.AsInteger("DEF_ACTIVITY"));
        selectGreenhouse(ComboBoxGH, info.AsInteger("DEF_GH"));
        selectPickValue(ComboBoxPH, info.AsInteger("DEF_PH"));
        selectPickValue(ComboBoxPT, info.AsInteger("DEF_PATH"));
        selectPickValue(ComboBoxTC, info.AsInteger("DEF_CLOCK"));
    } else {
        for (QComboBox* box : {ComboBoxActivityList, ComboBoxGH, ComboBoxPH, ComboBoxPT, ComboBoxTC})
            box->setCurrentIndex(-1);
        AddPunch->setEnabled(false);
    }
}

// Runs itself once more after swapping the short list for the full one. An empty choice compares
// unequal to kViewAllActivities, so it switches the button off and returns.
void Tfrm190::ComboBoxActivityListChange() {
    const std::optional<int> activity = pickValue(ComboBoxActivityList);
    AddPunch->setEnabled(activity.has_value());
    if (activity != kViewAllActivities) return;
    fillActivities(true);
    ComboBoxActivityListChange();
}

// The two labels are the source of the shift's ends, not just captions: their text is read back as
// HH:mm, and text that does not parse leaves the time as it is.
void Tfrm190::TrackBar1Change() {
    const QTime start = QTime::fromString(lblStartShift->text(), QStringLiteral("HH:mm"));
    const QTime end = QTime::fromString(lblEndShift->text(), QStringLiteral("HH:mm"));
    if (!start.isValid() || !end.isValid()) return;
    TimeEdit1->setTime(labour_texts::sliderTime(start, end, TrackBar1->value()));
}

void Tfrm190::TimeEdit1Enter() { AddPunchTimeSlider->show(); }

void Tfrm190::AddPunchClick() {
    const std::optional<int> activity = pickValue(ComboBoxActivityList);
    if (!activity || *activity == kViewAllActivities) return;  // the button is off without an activity
    const BusyCaption busy(AddPunch, QStringLiteral("Wait"));
    labour_providers::NewPunch punch;
    punch.employee = selectedWorker();
    punch.day = calendarDate();
    punch.time = TimeEdit1->time();
    punch.activity = *activity;
    // A place without a choice is sent as 0, here and for the phase and the path.
    punch.greenhouse = pickValue(ComboBoxGH).value_or(0);
    punch.phase = pickValue(ComboBoxPH).value_or(0);
    punch.path = pickValue(ComboBoxPT).value_or(0);
    punch.shift = CDS_WorkerInfo->Active() ? CDS_WorkerInfo->AsInteger("SHIFT") : 0;
    punch.team = CDS_WorkerInfo->Active() ? CDS_WorkerInfo->AsInteger("TEAM") : 0;
    punch.modifier = services_.session().Username;
    ExecuteProvider(*CDS_Commands, labour_providers::AddPunch, labour_providers::addPunchParams(punch));
    // An open row set is read again in place. A closed one belongs to a worker listed with no
    // punches, so the date's load has to run to bring the new punch in.
    if (CDS_RawPunches->Active()) {
        CDS_RawPunches->Refresh();
        showPunchRows();
    } else {
        DateEdit1Change();
    }
}

void Tfrm190::btnToggleClick() {
    if (!CDS_RawPunches->Active() || selectedGridRow(stgWork) < 0) return;
    // The fields below come from the row set's current row, not from the grid, so the row set must
    // first stand on the highlighted row.
    moveToSelectedRow(*CDS_RawPunches, stgWork);
    // A TIMETYPE below zero marks a voided punch: -1 asks for kLive, while 0 or more asks for
    // kVoided. The present value is sent along with the wanted one.
    const int present = CDS_RawPunches->AsInteger("TIMETYPE");
    const int wanted = present < 0 ? labour_providers::kLive : labour_providers::kVoided;
    ExecuteProvider(*CDS_Commands, labour_providers::LabourToggle,
                    labour_providers::toggleParams(wanted, selectedWorker(), CDS_RawPunches->AsDateTime("STARTING"),
                                                   CDS_RawPunches->AsInteger("ACTIVITY"), present));
    CDS_RawPunches->Refresh();
    showPunchRows();
}

void Tfrm190::stgWorkCellDblClick() { btnToggleClick(); }
