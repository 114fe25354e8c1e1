// The "Shift Exceptions" tab: missed punches, late starts, early finishes,
// intervals off the quarter hour and days too long or short of the user's
// teams since a chosen day. A tap on a row chooses its worker and day;
// "Mark Reviewed" takes the row off everyone's list. The tab's caption
// counts the open ones.
#pragma once

#include "modules/one_tap.h"
#include "modules/repeatable_write.h"
#include "remote/row_set.h"
#include "remote/row_set_model.h"

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;
class ModuleServices;

namespace labour {

class TabStatus;

class ExceptionsTab : public QWidget {
    Q_OBJECT
public:
    ExceptionsTab(ModuleServices& services, TabStatus& status);
    ~ExceptionsTab() override;

    // "Shift Exceptions", or "Exceptions (N)" once N open ones are counted.
    QString caption() const;

    // Loads the list and says what it found on the status line.
    void TabShiftExceptionsClick();
    // Reads the list for the caption's count alone; a failure leaves the caption plain.
    void refreshCount();
    void stgExceptionsClick(const QModelIndex& index);
    void stgExceptionsDblClick(const QModelIndex& index);
    void btnShowPunchesClick();
    void btnMarkReviewedClick();
    void fitColumns();

signals:
    void captionChanged(const QString& caption);
    // The person asked for this worker on this day; `punches`: on the punches tab.
    void workerDayChosen(const QDate& day, int employee, bool punches);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDateEdit* DateExceptionsFrom = nullptr;
    QCheckBox* chkShowReviewed = nullptr;
    QTableView* stgExceptions = nullptr;
    QLineEdit* edtReviewNote = nullptr;
    QPushButton* btnShowPunches = nullptr;
    QPushButton* btnMarkReviewed = nullptr;

    RowSet CDS_ShiftExceptions;
    RowSet CDS_Commands;

    void buildControls();
    // Opens the list as the date and switch ask into `rows` and counts its open rows.
    void openList(RowSet& rows);
    void load();
    void rowChosen();
    // A row is highlighted and not reviewed yet; the row set stands on it.
    bool onOpenRow();
    void chooseRow(const QModelIndex& index, bool punches);

    ModuleServices& services_;
    TabStatus& status_;
    RowSetModel exceptionsModel_;
    OneTap reviewTap_;
    RepeatableWrite reviewWrite_;
    int openCount_ = -1;  // -1: not known yet
};

}  // namespace labour
