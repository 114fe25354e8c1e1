// A punch's whole record of changes: who added, voided, restored or changed
// it, when and why, and the punch before and after. It opens over the
// screen without holding up the event loop and closes with its button.
#pragma once

#include "remote/row_set.h"
#include "remote/row_set_model.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;
class RemoteConnection;

namespace labour {

class PunchHistoryDialog : public QDialog {
    Q_OBJECT
public:
    PunchHistoryDialog(RemoteConnection& connection, QWidget* parent);

    // Reads the history of the punch and shows it; `punch` says which one it is.
    void showFor(int workId, const QString& punch);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* lblPunchHistory = nullptr;
    QTableView* stgPunchHistory = nullptr;
    QPushButton* btnCloseHistory = nullptr;
    RowSet CDS_PunchHistory;
    RowSetModel historyModel_;
};

}  // namespace labour
