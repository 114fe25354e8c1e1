/*
 * Lists workers' shift exceptions since a chosen day, lets the user open a worker's day from a
 * row, and marks an exception as reviewed. openList makes the request and counts the unreviewed
 * rows; load uses it for the grid and refreshCount for the tab's caption alone. Grid row n stands
 * for record n of CDS_ShiftExceptions, so the row actions move that row set to the grid's row
 * before reading it. After a review is written the list is loaded again, which also renews the
 * caption and the buttons.
 */
#include "modules/labour/exceptions_tab.h"

#include "base/log.h"
#include "modules/busy_caption.h"
#include "modules/labour/labour_columns.h"
#include "modules/labour/labour_controls.h"
#include "modules/labour/labour_providers.h"
#include "modules/labour/labour_texts.h"
#include "modules/labour/tab_status.h"
#include "modules/module_services.h"
#include "modules/row_grid.h"
#include "remote/providers.h"
#include "remote/remote_error.h"
#include "remote/wire_qt.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace labour {
namespace {

// Today counts as one of the days, so a span of n days starts n - 1 days back, as in the addDays
// calls below.
constexpr int kDaysShown = 7;
// The server looks at most this many days at once.
constexpr int kLongestSpan = 92;
constexpr int kLongestNote = 500;

using labour_columns::minuteOf;

std::vector<GridColumnSpec> openColumns() {
    return {
        {QStringLiteral("WORKDAY"), QStringLiteral("Day"), 80, true,
         [](const wire::Rows& rows, std::size_t row, std::size_t column) {
             return QLocale().toString(remote::dateTimeFromText(remote::cellText(rows, row, column)).date(),
                                       QStringLiteral("MMM-dd ddd"));
         }},
        {QStringLiteral("EMPLOYEE"), QStringLiteral("W#"), 40, true},
        {QStringLiteral("NAME"), QStringLiteral("Name"), 80, true},
        {QStringLiteral("KIND"), QStringLiteral("Exception"), 90, true,
         [](const wire::Rows& rows, std::size_t row, std::size_t column) {
             return labour_texts::exceptionKindText(remote::cellText(rows, row, column));
         }},
        {QStringLiteral("FIRSTPUNCH"), QStringLiteral("Punches"), 80, true,
         [](const wire::Rows& rows, std::size_t row, std::size_t) {
             // A worker with a single punch has the same first and last time, which is then shown
             // once instead of as a range.
             const QString first = minuteOf(rows, row, "FIRSTPUNCH"), last = minuteOf(rows, row, "LASTPUNCH");
             return first == last ? first : first + QStringLiteral("-") + last;
         }},
        {QStringLiteral("SHIFTSTART"), QStringLiteral("Shift"), 80, true,
         [](const wire::Rows& rows, std::size_t row, std::size_t) {
             return minuteOf(rows, row, "SHIFTSTART") + QStringLiteral("-") + minuteOf(rows, row, "SHIFTFINISH");
         }},
    };
}

// The reviewer's column only while reviewed rows are shown: a screen reader hears no empty column.
const std::vector<GridColumnSpec>& exceptionColumns(bool reviewedToo) {
    // Callers get a reference, so both lists are static and outlive the call. The longer one adds
    // its column at the end, which leaves the positions of the others, and so kNameColumn, the
    // same in both.
    static const std::vector<GridColumnSpec> open = openColumns();
    static const std::vector<GridColumnSpec> all = [] {
        std::vector<GridColumnSpec> columns = openColumns();
        columns.push_back({QStringLiteral("REVIEWEDBY"), QStringLiteral("Reviewed"), 70, true});
        return columns;
    }();
    return reviewedToo ? all : open;
}

// The position of NAME in openColumns, counted from 0; it must move with any column put before it.
constexpr int kNameColumn = 2;

}  // namespace

ExceptionsTab::ExceptionsTab(ModuleServices& services, TabStatus& status)
    : CDS_ShiftExceptions(services.connection()),
      CDS_Commands(services.connection()),
      services_(services),
      status_(status) {
    setObjectName(QStringLiteral("TabShiftExceptions"));
    buildControls();
    reviewTap_.attach(btnMarkReviewed);
    // No row is chosen yet, so neither button has anything to act on; rowChosen opens them later.
    reviewTap_.allow(false);
    btnShowPunches->setEnabled(false);
    // Connected after buildControls has set the date and its range, so that building the tab does
    // not start a request.
    connect(DateExceptionsFrom, &QDateEdit::dateChanged, this, &ExceptionsTab::TabShiftExceptionsClick);
    connect(chkShowReviewed, &QCheckBox::toggled, this, &ExceptionsTab::TabShiftExceptionsClick);
    connect(stgExceptions, &QTableView::clicked, this, &ExceptionsTab::stgExceptionsClick);
    connect(stgExceptions, &QTableView::doubleClicked, this, &ExceptionsTab::stgExceptionsDblClick);
    // The selection model belongs to the model set in buildControls. Setting another model on the
    // view would bring a new one, and this connection would have to be made again.
    connect(stgExceptions->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ExceptionsTab::rowChosen);
    connect(btnShowPunches, &QPushButton::clicked, this, &ExceptionsTab::btnShowPunchesClick);
    connect(btnMarkReviewed, &QPushButton::clicked, this, &ExceptionsTab::btnMarkReviewedClick);
    connect(edtReviewNote, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText raises textChanged a second time, but with 500 characters the test fails and it
        // ends there. Pasted text is cut in the same way as typed text.
        if (text.size() > kLongestNote) edtReviewNote->setText(text.left(kLongestNote));
    });
    stgExceptions->installEventFilter(this);
}

ExceptionsTab::~ExceptionsTab() = default;

void ExceptionsTab::buildControls() {
    useLightPage(this);
    auto* tab = new QVBoxLayout(this);
    tab->setContentsMargins(kPadding, kPadding, kPadding, kPadding);

    auto* choice = new QHBoxLayout;
    DateExceptionsFrom = named(new QDateEdit(QDate::currentDate().addDays(1 - kDaysShown), this), "DateExceptionsFrom");
    DateExceptionsFrom->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateExceptionsFrom->setCalendarPopup(true);
    DateExceptionsFrom->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    // 92 days with today included: from 91 days back until today. The range is fixed when the tab
    // is built, so openList checks the start again.
    DateExceptionsFrom->setDateRange(QDate::currentDate().addDays(1 - kLongestSpan), QDate::currentDate());
    DateExceptionsFrom->setMinimumHeight(kButtonHeight);
    auto* from = new QLabel(QStringLiteral("Since"), this);
    from->setBuddy(DateExceptionsFrom);
    DateExceptionsFrom->setAccessibleName(QStringLiteral("Exceptions since"));
    chkShowReviewed = named(new QCheckBox(QStringLiteral("Show reviewed"), this), "chkShowReviewed");
    chkShowReviewed->setAccessibleName(chkShowReviewed->text());
    chkShowReviewed->setMinimumHeight(kButtonHeight);
    chkShowReviewed->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 26px; height: 26px; }"));
    choice->addWidget(from);
    choice->addWidget(DateExceptionsFrom);
    choice->addSpacing(2 * kPadding);
    choice->addWidget(chkShowReviewed);
    choice->addStretch(1);
    tab->addLayout(choice);

    stgExceptions = named(new QTableView(this), "stgExceptions");
    stgExceptions->setAccessibleName(QStringLiteral("Shift exceptions"));
    // Starts without the reviewer's column, matching the check box, which is off at first.
    setUpRowGrid(stgExceptions, &exceptionsModel_, exceptionColumns(false));
    labour_columns::setUpLabourGrid(stgExceptions);
    tab->addWidget(stgExceptions, 1);

    auto* review = new QHBoxLayout;
    edtReviewNote = named(new QLineEdit(this), "edtReviewNote");
    edtReviewNote->setPlaceholderText(QStringLiteral("Review note (optional)"));
    edtReviewNote->setAccessibleName(QStringLiteral("Review note"));
    edtReviewNote->setMinimumHeight(kButtonHeight);
    btnShowPunches = tallButton(this, "btnShowPunches", QStringLiteral("Show Punches"), "btnDarkGreyStyle1");
    btnMarkReviewed = tallButton(this, "btnMarkReviewed", QStringLiteral("Mark Reviewed"), "btnGreenStyle1");
    review->addWidget(edtReviewNote, 1);
    review->addWidget(btnShowPunches);
    review->addWidget(btnMarkReviewed);
    tab->addLayout(review);
}

bool ExceptionsTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stgExceptions) {
        if (event->type() == QEvent::Resize) fitColumns();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter does what a single click does. It is consumed even when no row is current,
                // in which case chooseRow returns at once.
                chooseRow(stgExceptions->currentIndex(), false);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ExceptionsTab::fitColumns() {
    // The column list must be the one load has put into the grid, hence the same test of the check
    // box.
    labour_columns::shareWidth(stgExceptions, exceptionColumns(chkShowReviewed->isChecked()), kNameColumn);
}

QString ExceptionsTab::caption() const {
    // "Shift Exceptions (12)" does not fit a quarter of the tabs at 1024 x 768.
    return openCount_ > 0 ? QStringLiteral("Exceptions (%1)").arg(openCount_) : QStringLiteral("Shift Exceptions");
}

// Fills the row set it is given and renews openCount_. The row set is left on its last record, so
// a caller must move it before reading a particular row.
void ExceptionsTab::openList(RowSet& rows) {
    // Read anew for each request: on a screen left open past midnight the date box may still hold
    // a day that is now 92 days back, and the start is then moved up to keep the span within the
    // limit.
    const QDate today = QDate::currentDate();
    OpenProvider(rows, labour_providers::ShiftExceptions,
                 labour_providers::shiftExceptionsParams(
                     std::max(DateExceptionsFrom->date(), today.addDays(1 - kLongestSpan)), today,
                     chkShowReviewed->isChecked()));
    int open = 0;
    for (int row = 0; row < rows.RecordCount(); ++row) {
        rows.MoveTo(row);
        // Reviewed rows do not count even when they are listed: 12 rows with 3 reviewed give 9.
        if (rows.IsNull("REVIEWEDBY")) ++open;
    }
    // Set after the whole count, so that a request that throws leaves the former number in place.
    openCount_ = open;
}

void ExceptionsTab::load() {
    CDS_ShiftExceptions.Close();
    {
        // Emptying and refilling the model can change the current row while the row set is closed
        // or half ready. The signals wait, and rowChosen is called once by hand when grid and row
        // set agree again.
        const QSignalBlocker quiet(stgExceptions->selectionModel());
        exceptionsModel_.clear();
        // The check box may have changed since the last load, so the columns are set anew before
        // the rows come in.
        exceptionsModel_.setColumns(modelColumns(exceptionColumns(chkShowReviewed->isChecked())));
        openList(CDS_ShiftExceptions);
        exceptionsModel_.load(CDS_ShiftExceptions);
        if (gridRowCount(stgExceptions) > 0)
            applyColumnTable(stgExceptions, exceptionColumns(chkShowReviewed->isChecked()));
        else
            hideGridHeader(stgExceptions);
    }
    rowChosen();
    fitColumns();
    // Comes after openList, since the caption is made from openCount_.
    emit captionChanged(caption());
}

// Serves the date box and the check box as well as the tab itself and the reload after a review;
// the values their signals carry are not needed, as load reads the controls.
void ExceptionsTab::TabShiftExceptionsClick() {
    const std::int64_t start = status_.begin();
    load();
    status_.showCount(QStringLiteral("Since ") + labour_texts::dayText(DateExceptionsFrom->date()) +
                          QStringLiteral(": "),
                      gridRowCount(stgExceptions), QStringLiteral(" exception found"),
                      QStringLiteral(" exceptions found"), start);
}

void ExceptionsTab::refreshCount() {
    try {
        // The rows wait for the tab: opening the screen fills no hidden grid.
        RowSet counted(services_.connection());
        // A row set of its own, because CDS_ShiftExceptions must keep matching the rows in the
        // grid. Only the count outlives this call.
        openList(counted);
        emit captionChanged(caption());
    } catch (const RemoteError& error) {
        // The count is a hint; the list says what went wrong once the tab is opened.
        qCWarning(lcApp) << "shift exceptions not counted:" << error.what();
    }
}

// Tells whether the selected row is still unreviewed and, when the row exists, moves
// CDS_ShiftExceptions to it. btnMarkReviewedClick relies on that move for the fields it reads.
bool ExceptionsTab::onOpenRow() {
    const int row = selectedGridRow(stgExceptions);
    if (!CDS_ShiftExceptions.Active() || row < 0 || row >= CDS_ShiftExceptions.RecordCount()) return false;
    CDS_ShiftExceptions.MoveTo(row);
    return CDS_ShiftExceptions.IsNull("REVIEWEDBY");
}

void ExceptionsTab::rowChosen() {
    const int row = selectedGridRow(stgExceptions);
    btnShowPunches->setEnabled(row >= 0);
    // A reviewed row can still show its punches but cannot be reviewed again.
    reviewTap_.allow(onOpenRow());
}

void ExceptionsTab::chooseRow(const QModelIndex& index, bool punches) {
    // The row set is closed and reopened by each load, so an index is checked against it before
    // the move.
    if (!index.isValid() || !CDS_ShiftExceptions.Active() || index.row() >= CDS_ShiftExceptions.RecordCount()) return;
    CDS_ShiftExceptions.MoveTo(index.row());
    emit workerDayChosen(CDS_ShiftExceptions.AsDateTime("WORKDAY").date(), CDS_ShiftExceptions.AsInteger("EMPLOYEE"),
                         punches);
}

void ExceptionsTab::stgExceptionsClick(const QModelIndex& index) { chooseRow(index, false); }

// Qt reports the first click of a double click as a click of its own, so workerDayChosen goes out
// twice: first with punches false, then with true.
void ExceptionsTab::stgExceptionsDblClick(const QModelIndex& index) { chooseRow(index, true); }

void ExceptionsTab::btnShowPunchesClick() { chooseRow(stgExceptions->currentIndex(), true); }

void ExceptionsTab::btnMarkReviewedClick() {
    if (!onOpenRow()) return;
    // Collected before the write, because the reload inside the tap closes and refills the row set
    // these values come from. Worker, day and kind name the exception, not its row number.
    const labour_providers::Params params = labour_providers::markReviewedParams(
        CDS_ShiftExceptions.AsInteger("EMPLOYEE"), CDS_ShiftExceptions.AsDateTime("WORKDAY").date(),
        CDS_ShiftExceptions.AsString("KIND"), edtReviewNote->text().trimmed());
    reviewTap_.tap([&] {
        const BusyCaption busy(btnMarkReviewed, QStringLiteral("Wait"));
        reviewWrite_.execute(CDS_Commands, labour_providers::MarkReviewed, params);
        // Reached once the write has returned, so an error thrown by it leaves the typed note in
        // the box for another try.
        edtReviewNote->clear();
        // Loads from the server instead of changing the row here, so that list, count and caption
        // come from the same answer.
        TabShiftExceptionsClick();
    });
}

}  // namespace labour
