/*
 * Shows a team's day in a table and turns taps on it into requests for a worker, a punch or a new
 * punch, sent out as signals. TabCrewDayClick is the one way to load: a change of team and a
 * change of date both end there. It fills crewModel_, which the table, the CrewTimeline delegate
 * and the CrewAxisHeader read together. tapped measures with the same axis and cell rectangle the
 * delegate draws with, so a tap finds the mark the user sees.
 */
#include "modules/labour/crew_tab.h"

#include "modules/labour/crew_timeline.h"
#include "modules/labour/labour_columns.h"
#include "modules/labour/labour_controls.h"
#include "modules/labour/labour_providers.h"
#include "modules/labour/labour_selection.h"
#include "modules/labour/labour_texts.h"
#include "modules/labour/tab_status.h"
#include "modules/module_services.h"
#include "modules/pick_list.h"
#include "modules/row_grid.h"
#include "remote/providers.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdlib>

namespace labour {
namespace {

constexpr int kDay = 24 * 60;
// A new punch is offered on the slider's 5-minute steps.
constexpr int kOfferStep = 5;

}  // namespace

CrewTab::CrewTab(ModuleServices& services, LabourSelection& selection, TabStatus& status)
    : CDS_VisibleTeams(services.connection()),
      CDS_CrewDay(services.connection()),
      selection_(selection),
      status_(status) {
    setObjectName(QStringLiteral("TabCrewDay"));
    buildControls();
    // A change that arrives here counts as the user's own choice and from then on outranks the
    // chosen worker's team. TabCrewDayClick therefore sets its default with the box's signals
    // blocked.
    connect(ComboBoxCrewTeam, &QComboBox::currentIndexChanged, this, [this] {
        teamPicked_ = true;
        ComboBoxCrewTeamChange();
    });
    // Mouse events of an item view go to its viewport, while keys and the table's own resize go to
    // the table, so both need the filter.
    stgCrew->viewport()->installEventFilter(this);
    stgCrew->installEventFilter(this);
}

CrewTab::~CrewTab() = default;

void CrewTab::buildControls() {
    useLightPage(this);
    auto* tab = new QVBoxLayout(this);
    tab->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    auto* choice = new QHBoxLayout;
    ComboBoxCrewTeam = pickBox(this, "ComboBoxCrewTeam", {});
    ComboBoxCrewTeam->setMinimumWidth(220);
    ComboBoxCrewTeam->setMinimumHeight(kButtonHeight);
    choice->addWidget(captionFor(ComboBoxCrewTeam, QStringLiteral("Team")));
    choice->addWidget(ComboBoxCrewTeam);
    choice->addStretch(1);
    tab->addLayout(choice);

    stgCrew = named(new QTableView(this), "stgCrew");
    stgCrew->setAccessibleName(QStringLiteral("Crew day"));
    stgCrew->setHorizontalHeader(new CrewAxisHeader(crewModel_, stgCrew));
    stgCrew->setModel(&crewModel_);
    setUpTouchGrid(stgCrew);
    labour_columns::setUpLabourGrid(stgCrew);
    stgCrew->setItemDelegate(new CrewTimeline(crewModel_, stgCrew));
    QHeaderView* header = stgCrew->horizontalHeader();
    header->setSectionResizeMode(CrewDayModel::Day, QHeaderView::Stretch);
    header->setMinimumSectionSize(40);
    tab->addWidget(stgCrew, 1);
}

bool CrewTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stgCrew && event->type() == QEvent::Resize) fitColumns();
    // The release is not consumed: the view still gets it for its own handling. Enter below is
    // consumed, so that the table does not act on it as well.
    if (watched == stgCrew->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        tapped(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (watched == stgCrew && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = stgCrew->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid()) {
            emit workerChosen(crewModel_.worker(current.row()).employee);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CrewTab::fitColumns() {
    stgCrew->setColumnWidth(CrewDayModel::Number, 50);
    // The Day column stretches over what these leave. A viewport 1000 wide gives 50, 200 and 166,
    // so 584 for the day; at 500 the lower limits of 120 and 110 apply.
    stgCrew->setColumnWidth(CrewDayModel::Name, std::max(120, stgCrew->viewport()->width() / 5));
    stgCrew->setColumnWidth(CrewDayModel::Exceptions, std::max(110, stgCrew->viewport()->width() / 6));
}

void CrewTab::fillTeams() {
    CDS_VisibleTeams.Close();
    OpenProvider(CDS_VisibleTeams, labour_providers::VisibleTeams, {});
    std::vector<PickItem> teams;
    RowSet& rows = CDS_VisibleTeams;
    for (rows.First(); !rows.IsEmpty() && !rows.Eof(); rows.Next())
        teams.push_back({rows.AsString("NAME"), rows.AsInteger("TEAM")});
    fillPickList(ComboBoxCrewTeam, teams);
}

void CrewTab::TabCrewDayClick() {
    const std::int64_t start = status_.begin();
    // The teams are fetched once and kept; an empty list is asked for again at the next load.
    if (ComboBoxCrewTeam->count() == 0) fillTeams();
    // Until the user picks a team, the box follows the chosen worker's. If that gives no match and
    // nothing is selected yet, the first team is taken. Without the blocker, setting the index
    // would mark the team as picked and start a second load inside this one.
    if (!teamPicked_ || ComboBoxCrewTeam->currentIndex() < 0) {
        const QSignalBlocker quiet(ComboBoxCrewTeam);
        const auto& detail = selection_.detail();
        const bool his = detail && selectPickValue(ComboBoxCrewTeam, detail->team);
        if (!his && ComboBoxCrewTeam->currentIndex() < 0 && ComboBoxCrewTeam->count() > 0)
            ComboBoxCrewTeam->setCurrentIndex(0);
    }
    shownDay_ = selection_.date();
    CDS_CrewDay.Close();
    // Emptied before the request, so that neither a missing team nor an error while opening leaves
    // the previous team's workers under the new choice.
    crewModel_.clear();
    if (const std::optional<int> team = pickValue(ComboBoxCrewTeam)) {
        OpenProvider(CDS_CrewDay, labour_providers::CrewDay, labour_providers::crewDayParams(*team, shownDay_));
        crewModel_.load(CDS_CrewDay, shownDay_);
    }
    fitColumns();
    status_.showCount(labour_texts::dayText(shownDay_) + QStringLiteral("  ") + ComboBoxCrewTeam->currentText() +
                          QStringLiteral(": "),
                      crewModel_.rowCount(), QStringLiteral(" worker found"), QStringLiteral(" workers found"), start);
}

void CrewTab::followSelection() {
    // shownDay_ is a null date before the first load, so the first valid date loads the tab.
    if (shownDay_ != selection_.date()) TabCrewDayClick();
}

void CrewTab::ComboBoxCrewTeamChange() { TabCrewDayClick(); }

void CrewTab::tapped(const QPoint& at) {
    const QModelIndex index = stgCrew->indexAt(at);
    if (!index.isValid()) return;
    const CrewWorker& worker = crewModel_.worker(index.row());
    if (index.column() != CrewDayModel::Day) {
        emit workerChosen(worker.employee);
        return;
    }
    const QRect cell = stgCrew->visualRect(index);
    const CrewAxis& axis = crewModel_.axis();
    const CrewPunch* nearest = nullptr;
    // Looks for the mark closest to the tap within kReach, voided ones included. For a tap at 300
    // with marks at 290 and 308 the second wins, 8 pixels against 10; at equal distance the
    // earlier one in the list stays.
    for (const CrewPunch& punch : worker.punches) {
        const int distance = std::abs(axis.x(cell, punch.minute) - at.x());
        if (distance <= CrewTimeline::kReach &&
            (!nearest || distance < std::abs(axis.x(cell, nearest->minute) - at.x())))
            nearest = &punch;
    }
    if (nearest) {
        emit punchChosen(worker.employee, nearest->workId);
        return;
    }
    // Adding half a step rounds to the nearest 5 minutes: 482 gives 480 and 483 gives 485.
    const int minute = (axis.minuteAt(cell, at.x()) + kOfferStep / 2) / kOfferStep * kOfferStep;
    // The signal carries a time without a date, so a gap before midnight or on the next day cannot
    // be expressed and the tap asks for the worker instead. Rounding can lead here too: 1438
    // becomes 1440.
    if (minute < 0 || minute >= kDay) {
        emit workerChosen(worker.employee);
        return;
    }
    emit gapChosen(worker.employee, QTime(minute / 60, minute % 60));
}

}  // namespace labour
