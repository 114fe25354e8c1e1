// The history tab: the chosen worker's last 30 days, in detail (work
// intervals under a grey line per day) or as day summaries; a double tap on
// the tab switches the view, and the tab's caption names it.
#pragma once

#include "remote/row_set.h"
#include "remote/row_set_model.h"

#include <QWidget>

class QTableView;
class ModuleServices;

namespace labour {

class LabourSelection;
class TabStatus;

class HistoryTab : public QWidget {
    Q_OBJECT
public:
    HistoryTab(ModuleServices& services, LabourSelection& selection, TabStatus& status);
    ~HistoryTab() override;

    // "History Detail" or "History Summary": the view, and the tab's caption.
    const QString& caption() const { return caption_; }

    void TabWorkHistoryClick();
    void TabWorkHistoryDblClick();
    void fitColumns();

signals:
    void captionChanged(const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* stgWorkHistory = nullptr;
    RowSet CDS_WorkHistory;

    LabourSelection& selection_;
    TabStatus& status_;
    RowSetModel historyModel_;
    QString caption_;
};

}  // namespace labour
