// The left column of the Labour Manager: the calendar, the workers of the
// user's teams on the chosen date under one of four filters, and the filter
// buttons. It sets the selection: date, filter and the chosen worker.
#pragma once

#include "remote/row_set.h"
#include "remote/row_set_model.h"

#include <QDate>
#include <QFrame>

#include <vector>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class ModuleServices;

namespace labour {

class LabourSelection;

class WorkerList : public QFrame {
    Q_OBJECT
public:
    WorkerList(ModuleServices& services, LabourSelection& selection, QWidget* parent);
    ~WorkerList() override;

    void DateEdit1Change();
    void btnAllWorkersClick() { chooseFilter(0); }
    void btnPresentWorkersClick() { chooseFilter(1); }
    void btnAbsentWorkersClick() { chooseFilter(2); }
    void btnCheckWorkersClick() { chooseFilter(3); }
    void stgWorkersSelChanged();
    void stgWorkersHeaderClick() {}  // the list keeps the server's order
    void Panel1Resize();
    // Narrows the list to the workers whose number begins with the text or
    // whose name holds it; a single match is chosen.
    void edtFindWorkerChange();
    // Enter: the first match is chosen.
    void edtFindWorkerEnter();

    // Chooses the worker on the day, on the whole list when the filter leaves him out.
    void showWorkerOn(const QDate& day, int employee);

    // The launcher's part: the stored filter, and today on the calendar.
    void showWorkerFilter(int filter);
    int workerFilter() const;
    void setCalendarToday();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCalendarWidget* Calendar1 = nullptr;
    QLabel* LabelWorkerSearch = nullptr;
    QLineEdit* edtFindWorker = nullptr;
    QTableView* stgWorkers = nullptr;
    QPushButton* btnAllWorkers = nullptr;
    QPushButton* btnPresentWorkers = nullptr;
    QPushButton* btnAbsentWorkers = nullptr;
    QPushButton* btnCheckWorkers = nullptr;

    RowSet CDS_CurrentWorkers;

    void buildControls();
    void chooseFilter(int filter);
    void showFilterButtons(int filter);
    int rowOfWorker(int employee) const;
    // Hides the rows the search leaves out; the rows that match, in order.
    std::vector<int> applySearch();
    void chooseRow(int row);

    ModuleServices& services_;
    LabourSelection& selection_;
    RowSetModel workersModel_;
    int rememberedWorker_ = 0;
    int wantedWorker_ = 0;  // chosen on the next load whatever was chosen before
    int refreshes_ = 0;
    bool choicePending_ = false;
};

}  // namespace labour
