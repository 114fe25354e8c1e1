// The history tab: the worker's last 30 days, in detail or as day summaries.
#include "modules/labour/labour_screen.h"

#include "app/ui_helpers.h"
#include "modules/even_tabs.h"
#include "modules/labour/labour_columns.h"
#include "modules/labour/labour_providers.h"
#include "modules/row_grid.h"
#include "remote/providers.h"

#include <QTableView>

namespace {

// The tab's own caption holds the mode: a click compares it with kDetailView, and a caption that
// differs in one character loads day summaries.
const QString kDetailView = QStringLiteral("History Detail");
const QString kSummaryView = QStringLiteral("History Summary");

}  // namespace

void Tfrm190::TabWorkHistoryClick() {
    const std::int64_t start = beginTabLoad();
    // Closed before the worker check, so that without a valid worker Active() is false below and
    // the grid header is hidden.
    CDS_WorkHistory->Close();
    if (validWorkerSelected()) {
        const bool detail = TabControl1->tabText(TabControl1->indexOf(TabWorkHistory)) == kDetailView;
        OpenProvider(*CDS_WorkHistory, labour_providers::WorkHistory,
                     labour_providers::workHistoryParams(selectedWorker(), detail ? 1 : 2));
    }
    historyModel_.load(*CDS_WorkHistory);
    if (CDS_WorkHistory->Active() && gridRowCount(stgWorkHistory) > 0 && historyModel_.columnCount() >= 4) {
        applyColumnTable(stgWorkHistory, labour_columns::history());
    } else {
        hideGridHeader(stgWorkHistory);
    }
    FitGridColumn(stgWorkHistory, labour_columns::kPunchActivityName);
    TabRawPunchesDblClick();
    showTabCount(QStringLiteral("Past 30 days: "), gridRowCount(stgWorkHistory), QStringLiteral(" record found"),
                 QStringLiteral(" records found"), start);
}

// Flips the caption before reloading, since the load reads the mode from it; a caption other than
// the summary one turns into summary.
void Tfrm190::TabWorkHistoryDblClick() {
    const int tab = TabControl1->indexOf(TabWorkHistory);
    TabControl1->setTabText(tab, TabControl1->tabText(tab) != kSummaryView ? kSummaryView : kDetailView);
    TabWorkHistoryClick();
}
