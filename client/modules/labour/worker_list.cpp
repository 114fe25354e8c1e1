/*
 * Loads the workers of one date and filter into a grid and reports the chosen row to the shared
 * selection. A date change, a filter button and the selection's refresh signal all lead to
 * DateEdit1Change, which announces the new list, queries it, restores the earlier worker where it
 * can and publishes the choice through stgWorkersSelChanged. Searching only hides rows, so a grid
 * row number still serves as the record number in CDS_CurrentWorkers. The filter number lives in
 * the grid's tag. Because a refresh runs pending events, a revision and a counter tell an
 * overtaken one to stop.
 */
#include "modules/labour/worker_list.h"

#include "app/session.h"
#include "app/style.h"
#include "app/tag.h"
#include "app/ui_helpers.h"
#include "base/platform.h"
#include "login/settings/settings_file.h"
#include "login/settings/settings_store.h"
#include "modules/labour/labour_columns.h"
#include "modules/labour/labour_controls.h"
#include "modules/labour/labour_providers.h"
#include "modules/labour/labour_selection.h"
#include "modules/labour/labour_texts.h"
#include "modules/labour/row_tints.h"
#include "modules/module_services.h"
#include "modules/row_grid.h"
#include "remote/providers.h"
#include "remote/wire_qt.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace labour {

WorkerList::WorkerList(ModuleServices& services, LabourSelection& selection, QWidget* parent)
    : QFrame(parent), CDS_CurrentWorkers(services.connection()), services_(services), selection_(selection) {
    setObjectName(QStringLiteral("Panel7"));
    setFrameShape(QFrame::NoFrame);
    buildControls();
    {
        const QSignalBlocker quiet(Calendar1);
        Calendar1->setSelectedDate(QDate::currentDate());
    }
    connect(Calendar1, &QCalendarWidget::selectionChanged, this, &WorkerList::DateEdit1Change);
    connect(btnAllWorkers, &QPushButton::clicked, this, &WorkerList::btnAllWorkersClick);
    connect(btnPresentWorkers, &QPushButton::clicked, this, &WorkerList::btnPresentWorkersClick);
    connect(btnAbsentWorkers, &QPushButton::clicked, this, &WorkerList::btnAbsentWorkersClick);
    connect(btnCheckWorkers, &QPushButton::clicked, this, &WorkerList::btnCheckWorkersClick);
    // The choice waits until the grid has handled the key or tap that moved it: a load lets
    // pending events run, and a key handled inside it would leave the grid highlighting a row
    // the loads are not for. Presses that come meanwhile make one choice.
    connect(stgWorkers->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (choicePending_) return;
        choicePending_ = true;
        QTimer::singleShot(0, this, [this] {
            choicePending_ = false;
            // A refresh selects a row and publishes it directly, which also starts this timer;
            // comparing with the row the selection already has keeps the same choice from being
            // announced twice.
            if (selectedGridRow(stgWorkers) != selection_.worker().row) stgWorkersSelChanged();
        });
    });
    connect(edtFindWorker, &QLineEdit::textEdited, this, &WorkerList::edtFindWorkerChange);
    connect(edtFindWorker, &QLineEdit::returnPressed, this, &WorkerList::edtFindWorkerEnter);
    connect(&selection_, &LabourSelection::listRefreshWanted, this, &WorkerList::DateEdit1Change);
    for (QObject* watched : std::initializer_list<QObject*>{this, stgWorkers}) watched->installEventFilter(this);
}

WorkerList::~WorkerList() = default;

void WorkerList::buildControls() {
    setFixedWidth(300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);

    Calendar1 = named(new QCalendarWidget(this), "Calendar1");
    Calendar1->setFirstDayOfWeek(Qt::Sunday);
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    Calendar1->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    Calendar1->setGridVisible(true);
    Calendar1->setAccessibleName(QStringLiteral("Date"));
    const struct {
        const char* part;
        const char* name;
    } navigation[] = {{"qt_calendar_prevmonth", "Previous month"},
                      {"qt_calendar_nextmonth", "Next month"},
                      {"qt_calendar_monthbutton", "Month"},
                      {"qt_calendar_yearbutton", "Year"}};
    // These are the object names Qt gives the calendar's own buttons. findChild returns null for a
    // name it does not find, and that button then simply keeps its default accessible name.
    for (const auto& part : navigation)
        if (auto* button = Calendar1->findChild<QToolButton*>(QLatin1String(part.part)))
            button->setAccessibleName(QLatin1String(part.name));
    column->addWidget(Calendar1);

    // Under Debug the count carries its time and takes a second line.
    LabelWorkerSearch = named(new QLabel(QStringLiteral("Searching..."), this), "LabelWorkerSearch");
    LabelWorkerSearch->setWordWrap(true);
    column->addWidget(LabelWorkerSearch);
    edtFindWorker = named(new QLineEdit(this), "edtFindWorker");
    edtFindWorker->setPlaceholderText(QStringLiteral("Find a worker: number or name"));
    edtFindWorker->setAccessibleName(QStringLiteral("Find a worker"));
    edtFindWorker->setClearButtonEnabled(true);
    // The clear button is a child that exists only once it has been enabled, so it is named
    // afterwards.
    for (QToolButton* clear : edtFindWorker->findChildren<QToolButton*>())
        clear->setAccessibleName(QStringLiteral("Clear the search"));
    edtFindWorker->setMinimumHeight(kButtonHeight);
    column->addWidget(edtFindWorker);
    stgWorkers = named(new QTableView(this), "stgWorkers");
    stgWorkers->setAccessibleName(QStringLiteral("Workers"));
    setUpRowGrid(stgWorkers, &workersModel_, labour_columns::workers());
    labour_columns::setUpLabourGrid(stgWorkers);
    workersModel_.setRowBackground([](const wire::Rows& rows, std::size_t row) {
        const int punches = rows.columnIndex("PUNCHES");
        const int seconds = rows.columnIndex("SECS_WORKED");
        // Without both columns no row can be judged, and an empty QVariant leaves the background
        // as it is.
        if (punches < 0 || seconds < 0) return QVariant();
        const auto tint = row_tints::workerTint(remote::cellText(rows, row, static_cast<std::size_t>(punches)),
                                                remote::cellText(rows, row, static_cast<std::size_t>(seconds)));
        return tint ? QVariant(*tint) : QVariant();
    });
    column->addWidget(stgWorkers, 1);

    auto* filters = new QHBoxLayout;
    filters->setSpacing(kPadding);
    btnAllWorkers = tallButton(this, "btnAllWorkers", QStringLiteral("All"), "btnDarkGreyStyle1");
    btnPresentWorkers = tallButton(this, "btnPresentWorkers", QStringLiteral("Here"), "btnDarkGreyStyle1");
    btnAbsentWorkers = tallButton(this, "btnAbsentWorkers", QStringLiteral("Away"), "btnDarkGreyStyle1");
    btnCheckWorkers = tallButton(this, "btnCheckWorkers", QStringLiteral("Check"), "btnDarkGreyStyle1");
    for (QPushButton* button : {btnAllWorkers, btnPresentWorkers, btnAbsentWorkers, btnCheckWorkers}) {
        // Four captions share 290 pixels: narrow side padding keeps each whole.
        button->setStyleSheet(QStringLiteral("padding: 4px 2px;"));
        // Measured after the padding is set, since the size hint includes it.
        button->setMinimumWidth(button->sizeHint().width());
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        filters->addWidget(button, 1);
    }
    column->addLayout(filters);
}

bool WorkerList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && (watched == this || watched == stgWorkers)) Panel1Resize();
    return QFrame::eventFilter(watched, event);
}

void WorkerList::Panel1Resize() { FitGridColumn(stgWorkers, labour_columns::kWorkerName); }

void WorkerList::DateEdit1Change() {
    const std::int64_t start = platform::monotonicMs();
    const QDate day = Calendar1->selectedDate();
    selection_.beginList(day, workerFilter());
    const std::uint64_t asked = selection_.revision();
    // Gives this call its own number, because a further refresh can start inside it. If this one
    // is 5 and a nested one raises the counter to 6, the comparison at the end fails and the older
    // count is not written.
    const int refresh = ++refreshes_;
    LabelWorkerSearch->setText(QStringLiteral("Searching..."));
    QCoreApplication::processEvents();
    if (!selection_.isCurrent(asked)) return;  // a later date or filter was chosen meanwhile
    {
        const GridBatchUpdate batch(stgWorkers);
        // The number is replaced only while a row is selected. A date with an empty list therefore
        // leaves it alone, and the worker can be selected again on a later date that lists him.
        if (selectedGridRow(stgWorkers) >= 0 && CDS_CurrentWorkers.Active())
            rememberedWorker_ = selection_.worker().employee;
        // A worker asked for by showWorkerOn takes precedence over the one selected before, and
        // the exchange resets the request so that it serves a single refresh.
        if (wantedWorker_ != 0) rememberedWorker_ = std::exchange(wantedWorker_, 0);
        workersModel_.clear();
        CDS_CurrentWorkers.Close();
        OpenProvider(CDS_CurrentWorkers, labour_providers::workerListProvider(workerFilter()),
                     labour_providers::workerListParams(day, services_.session().Username));
        workersModel_.load(CDS_CurrentWorkers);
        if (gridRowCount(stgWorkers) > 0) {
            applyColumnTable(stgWorkers, labour_columns::workers());
            // The search runs before a row is chosen, because the remembered worker is taken only
            // if his row is still visible, and otherwise the first match is.
            const std::vector<int> matches = applySearch();
            const int remembered =
                rememberedWorker_ >= labour_providers::kFirstWorker ? rowOfWorker(rememberedWorker_) : -1;
            if (remembered >= 0 && !stgWorkers->isRowHidden(remembered))
                selectGridRow(stgWorkers, remembered);
            else
                selectGridRow(stgWorkers, matches.empty() ? -1 : matches.front());  // none matches: no one
        } else {
            hideGridHeader(stgWorkers);
        }
    }
    FitGridColumn(stgWorkers, labour_columns::kWorkerName);
    // Called directly instead of waiting for the row signal, so that an empty list or a list
    // without a match also reaches the selection, as nobody chosen.
    stgWorkersSelChanged();
    if (refresh != refreshes_) return;  // a later refresh has written its own count
    LabelWorkerSearch->setText(labour_texts::dayText(day) + QStringLiteral("  ") +
                               labour_texts::countText(gridRowCount(stgWorkers), QStringLiteral(" worker found"),
                                                       QStringLiteral(" workers found"), services_.session().Debug,
                                                       platform::monotonicMs() - start));
}

// Compares the cell's text with the plain decimal number, so 42 finds "42" but not "0042". The
// first matching row wins; -1 means no rows, no EMPLOYEE column or no match.
int WorkerList::rowOfWorker(int employee) const {
    const std::shared_ptr<const wire::Rows> rows = CDS_CurrentWorkers.rows();
    const int column = rows ? rows->columnIndex("EMPLOYEE") : -1;
    if (column < 0) return -1;
    const QString wanted = QString::number(employee);
    for (std::size_t row = 0; row < rows->rowCount(); ++row)
        if (remote::cellText(*rows, row, static_cast<std::size_t>(column)) == wanted) return static_cast<int>(row);
    return -1;
}

// Shows the matching rows, hides the others and returns the matches from top to bottom. A number
// must begin with the search text and a name may hold it anywhere, in either case: "12" finds 1204
// but not 3121, unless that worker's name contains it. An empty search, or a list lacking one of
// the two columns, matches every row.
std::vector<int> WorkerList::applySearch() {
    const QString wanted = edtFindWorker->text().trimmed();
    std::vector<int> matches;
    const std::shared_ptr<const wire::Rows> rows = CDS_CurrentWorkers.rows();
    const int number = rows ? rows->columnIndex("EMPLOYEE") : -1;
    const int name = rows ? rows->columnIndex("NAME") : -1;
    const int count = gridRowCount(stgWorkers);
    for (int row = 0; row < count; ++row) {
        const auto at = static_cast<std::size_t>(row);
        const bool match =
            wanted.isEmpty() || number < 0 || name < 0 ||
            remote::cellText(*rows, at, static_cast<std::size_t>(number)).startsWith(wanted) ||
            remote::cellText(*rows, at, static_cast<std::size_t>(name)).contains(wanted, Qt::CaseInsensitive);
        // Equal values mean the row is in the wrong state, hidden though it matches or visible
        // though it does not; rows already right are not touched.
        if (stgWorkers->isRowHidden(row) == match) stgWorkers->setRowHidden(row, !match);
        if (match) matches.push_back(row);
    }
    return matches;
}

// Only moves the grid's selection; the row signal then publishes the choice from its timer. A
// negative row or the row already selected changes nothing.
void WorkerList::chooseRow(int row) {
    if (row < 0 || row == selectedGridRow(stgWorkers)) return;
    selectGridRow(stgWorkers, row);
}

// Typing chooses a worker only when a single row is left, so that a half-typed search with several
// matches does not start loads for a worker nobody asked for.
void WorkerList::edtFindWorkerChange() {
    std::vector<int> matches;
    {
        const GridBatchUpdate batch(stgWorkers);
        matches = applySearch();
    }
    if (matches.size() == 1) chooseRow(matches.front());
}

// Enter settles for the topmost of several matches; without a match the choice stays as it was.
void WorkerList::edtFindWorkerEnter() {
    const std::vector<int> matches = applySearch();
    if (!matches.empty()) chooseRow(matches.front());
}

// Copies the selected record into a ListedWorker and hands it to the selection. With no row, a
// closed set or a row beyond the records, the worker keeps its default values and is handed over
// all the same.
void WorkerList::stgWorkersSelChanged() {
    ListedWorker worker;
    const int row = selectedGridRow(stgWorkers);
    if (row >= 0 && CDS_CurrentWorkers.Active() && row < CDS_CurrentWorkers.RecordCount()) {
        CDS_CurrentWorkers.MoveTo(row);
        worker.row = row;
        worker.number = CDS_CurrentWorkers.AsString("EMPLOYEE");
        worker.name = CDS_CurrentWorkers.AsString("NAME");
        // The leading zero turns an empty number into "0" and so into 0, and does not alter
        // others: "1042" becomes "01042", read in base ten as 1042. Text that is not a number
        // gives 0.
        worker.employee = (QStringLiteral("0") + worker.number).toInt();
        worker.punches = CDS_CurrentWorkers.AsInteger("PUNCHES");
    }
    selection_.choose(worker, gridRowCount(stgWorkers));
}

// Goes to a worker on a given day. The search is cleared so that it cannot hide him, and the
// calendar's signal is blocked so that only the explicit call loads. If a filter leaves him out,
// the list is loaded again under filter 0; the wanted number has to be set a second time, because
// the first load used it up.
void WorkerList::showWorkerOn(const QDate& day, int employee) {
    edtFindWorker->clear();
    {
        const QSignalBlocker quiet(Calendar1);
        Calendar1->setSelectedDate(day);
    }
    wantedWorker_ = employee;
    DateEdit1Change();
    if (rowOfWorker(employee) >= 0 || workerFilter() == 0) return;
    showWorkerFilter(0);
    wantedWorker_ = employee;
    DateEdit1Change();
}

// The tag is set before the refresh, which reads its filter from there. The choice is also written
// to the settings file, unlike in showWorkerFilter.
void WorkerList::chooseFilter(int filter) {
    setTag(stgWorkers, filter);
    login_settings::writeWorkerList(login_settings::settingsFilePath(), filter);
    showFilterButtons(filter);
    DateEdit1Change();
}

// Sets the filter without saving it or loading the list, so the caller has to start the refresh.
void WorkerList::showWorkerFilter(int filter) {
    setTag(stgWorkers, filter);
    showFilterButtons(filter);
}

void WorkerList::showFilterButtons(int filter) {
    // The position in the array is the filter number: 0 for All, 1 for Here, 2 for Away, 3 for
    // Check. A number outside that range leaves no button green.
    const std::array buttons{btnAllWorkers, btnPresentWorkers, btnAbsentWorkers, btnCheckWorkers};
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        const QString wanted = i == filter ? QStringLiteral("btnGreenStyle1") : QStringLiteral("btnDarkGreyStyle1");
        // The style is set only where it differs, so buttons that keep their look are not styled
        // again.
        if (style::styleLookup(buttons[i]).compare(wanted, Qt::CaseInsensitive) != 0)
            style::setStyleLookup(buttons[i], wanted);
    }
}

int WorkerList::workerFilter() const { return tagOf(stgWorkers); }

// Moves the calendar without loading, as its signal is blocked; the list follows at the next
// DateEdit1Change.
void WorkerList::setCalendarToday() {
    const QSignalBlocker quiet(Calendar1);
    Calendar1->setSelectedDate(QDate::currentDate());
}

}  // namespace labour
