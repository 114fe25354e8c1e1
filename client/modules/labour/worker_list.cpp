// The worker list of the chosen date and filter, and the tab it feeds.
#include "modules/labour/labour_screen.h"

#include "app/session.h"
#include "app/tag.h"
#include "app/ui_helpers.h"
#include "base/platform.h"
#include "login/settings/settings_file.h"
#include "login/settings/settings_store.h"
#include "modules/labour/labour_columns.h"
#include "modules/labour/labour_providers.h"
#include "modules/labour/labour_texts.h"
#include "modules/module_services.h"
#include "modules/row_grid.h"
#include "remote/providers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTableView>

namespace {

// Punches may be added for today and the three days before.
bool addingAllowed(const QDate& day) {
    const QDate today = QDate::currentDate();
    return day >= today.addDays(-3) && day <= today;
}

int rowOfWorker(const QTableView* grid, int employee) {
    const QString wanted = QString::number(employee);
    for (int row = 0; row < gridRowCount(grid); ++row) {
        if (gridCell(grid, row, labour_columns::kWorkerNumber) == wanted) return row;
    }
    return -1;
}

}  // namespace

void Tfrm190::DateEdit1Change() {
    const std::int64_t start = platform::monotonicMs();
    const QDate day = calendarDate();
    GridPanelLayout3->setVisible(addingAllowed(day));
    LabelWorkerSearch->setText(QStringLiteral("Searching..."));
    QCoreApplication::processEvents();
    {
        const GridBatchUpdate batch(stgWorkers);
        if (selectedGridRow(stgWorkers) >= 0) rememberedWorker_ = selectedWorker();
        workersModel_.clear();
        OpenProvider(*CDS_CurrentWorkers, labour_providers::workerListProvider(workerFilter()),
                     labour_providers::workerListParams(day, services_.session().Username));
        workersModel_.load(*CDS_CurrentWorkers);
        if (gridRowCount(stgWorkers) > 0) {
            applyColumnTable(stgWorkers, labour_columns::workers());
            selectGridRow(stgWorkers, 0);
            if (rememberedWorker_ >= labour_providers::kFirstWorker)
                selectGridRow(stgWorkers, rowOfWorker(stgWorkers, rememberedWorker_));
        } else {
            hideGridHeader(stgWorkers);
            GridPanelLayout3->hide();
        }
    }
    FitGridColumn(stgWorkers, labour_columns::kWorkerName);
    stgWorkersSelChanged();
    LabelWorkerSearch->setText(labour_texts::dayText(day) + QStringLiteral("  ") +
                               labour_texts::countText(gridRowCount(stgWorkers), QStringLiteral(" worker found"),
                                                       QStringLiteral(" workers found"), services_.session().Debug,
                                                       platform::monotonicMs() - start));
}

void Tfrm190::btnAllWorkersClick() { chooseFilter(0); }
void Tfrm190::btnPresentWorkersClick() { chooseFilter(1); }
void Tfrm190::btnAbsentWorkersClick() { chooseFilter(2); }
void Tfrm190::btnCheckWorkersClick() { chooseFilter(3); }

void Tfrm190::chooseFilter(int filter) {
    setTag(stgWorkers, filter);
    login_settings::writeWorkerList(login_settings::settingsFilePath(), filter);
    showFilterButtons(filter);
    DateEdit1Change();
}

void Tfrm190::stgWorkersSelChanged() {
    QWidget* tab = activeTab();
    if (tab == TabRawPunches) TabRawPunchesClick();
    if (tab == TabWorkHistory) TabWorkHistoryClick();
    if (tab == TabWorkerNotes) TabWorkerNotesClick();
}
