/*
 * Shows one worker's past work in a grid, as detail or as summaries. The caption doubles as the
 * view's state: a double tap flips it, announces it and then runs the same load as a single tap.
 * That load takes the worker from the shared selection, fills the row set, hands it to the model,
 * sizes the columns and reports the count. A resize of the grid arrives through the event filter
 * and refits the columns without a new load.
 */
#include "modules/labour/history_tab.h"

#include "modules/labour/labour_columns.h"
#include "modules/labour/labour_controls.h"
#include "modules/labour/labour_providers.h"
#include "modules/labour/labour_selection.h"
#include "modules/labour/row_tints.h"
#include "modules/labour/tab_status.h"
#include "modules/module_services.h"
#include "modules/row_grid.h"
#include "remote/providers.h"

#include <QEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace labour {
namespace {

const QString kDetailView = QStringLiteral("History Detail");
const QString kSummaryView = QStringLiteral("History Summary");

}  // namespace

HistoryTab::HistoryTab(ModuleServices& services, LabourSelection& selection, TabStatus& status)
    : CDS_WorkHistory(services.connection()), selection_(selection), status_(status), caption_(kDetailView) {
    setObjectName(QStringLiteral("TabWorkHistory"));
    useLightPage(this);
    auto* tab = new QVBoxLayout(this);
    tab->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stgWorkHistory = named(new QTableView(this), "stgWorkHistory");
    stgWorkHistory->setAccessibleName(QStringLiteral("Work history"));
    setUpRowGrid(stgWorkHistory, &historyModel_, labour_columns::history());
    labour_columns::setUpLabourGrid(stgWorkHistory);
    historyModel_.setRowBackground(labour_columns::tintBy("TIMETYPE", row_tints::historyTint));
    tab->addWidget(stgWorkHistory);
    stgWorkHistory->installEventFilter(this);
}

HistoryTab::~HistoryTab() = default;

bool HistoryTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == stgWorkHistory) fitColumns();
    // The resize is only observed: the result stays the base class's, so the grid still gets its
    // event.
    return QWidget::eventFilter(watched, event);
}

void HistoryTab::fitColumns() {
    labour_columns::shareWidth(stgWorkHistory, labour_columns::history(), labour_columns::kPunchActivityName);
}

void HistoryTab::TabWorkHistoryClick() {
    // Taken before begin(), so that a choice made during that call shows as a changed revision in
    // the check below.
    const std::uint64_t asked = selection_.revision();
    const std::int64_t start = status_.begin();
    if (!selection_.isCurrent(asked)) return;  // a later choice loads instead
    // Closed before the worker is checked: without a valid one the row set stays closed, and the
    // header is hidden instead of standing over the last worker's rows.
    CDS_WorkHistory.Close();
    // The last parameter picks the view: 1 for detail, 2 for summaries.
    if (selection_.validWorker()) {
        OpenProvider(
            CDS_WorkHistory, labour_providers::WorkHistory,
            labour_providers::workHistoryParams(selection_.worker().employee, caption_ == kDetailView ? 1 : 2));
    }
    historyModel_.load(CDS_WorkHistory);
    if (CDS_WorkHistory.Active() && gridRowCount(stgWorkHistory) > 0) {
        applyColumnTable(stgWorkHistory, labour_columns::history());
    } else {
        hideGridHeader(stgWorkHistory);
    }
    fitColumns();
    status_.showCount(QStringLiteral("Past 30 days: "), gridRowCount(stgWorkHistory), QStringLiteral(" record found"),
                      QStringLiteral(" records found"), start);
}

void HistoryTab::TabWorkHistoryDblClick() {
    caption_ = caption_ != kSummaryView ? kSummaryView : kDetailView;
    emit captionChanged(caption_);
    TabWorkHistoryClick();
}

}  // namespace labour
