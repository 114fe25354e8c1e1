// The header about the selected worker, his photo and the photo overlay.
#include "modules/labour/labour_screen.h"

#include "app/session.h"
#include "modules/busy_caption.h"
#include "modules/labour/labour_columns.h"
#include "modules/labour/labour_providers.h"
#include "modules/labour/labour_texts.h"
#include "modules/module_services.h"
#include "modules/row_grid.h"
#include "remote/providers.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

// The name label doubles as the record of who is loaded: it holds number, dash and name, and a
// call that would write the same text ends at once. The history tab calls this on every load, so
// the early return spares it the detail and photo requests.
void Tfrm190::TabRawPunchesDblClick() {
    const QString expected = selectedCell(stgWorkers, labour_columns::kWorkerNumber) + QLatin1Char('-') +
                             selectedCell(stgWorkers, labour_columns::kWorkerName);
    if (WorkerName->text() == expected) return;  // the same worker is not fetched twice in a row
    // A cleared label never equals the expected text, which holds at least the dash, so a call
    // with nobody selected reaches this check even after a clear.
    if (!validWorkerSelected()) {
        clearWorkerDetail();
        return;
    }
    WorkerName->setText(expected);
    const int employee = selectedWorker();
    OpenProvider(*CDS_WorkerInfo, labour_providers::WorkerInfo,
                 labour_providers::workerInfoParams(calendarDate(), employee));
    if (CDS_WorkerInfo->IsEmpty()) return;
    fillWorkerDetail();
    // The fetch hands the photo to the cache and the display reads it from there, so the order
    // matters.
    fetchWorkerPhoto(employee);
    showWorkerPhoto(employee);
}

// Builds the lines from the current record; the caller has made sure there is one. The absence
// note is given the last punch and the present time, not the calendar's date.
void Tfrm190::fillWorkerDetail() {
    using labour_texts::headerDate;
    const RowSet& info = *CDS_WorkerInfo;
    const auto trimmed = [&info](const char* column) { return info.AsString(column).trimmed(); };
    const QString dash = QStringLiteral(" - ");
    WorkerTeam->setText(info.AsString("TEAMNAME") + dash + headerDate(info.AsDateTime("TEAMDATE")));
    WorkerShift->setText(info.AsString("SHIFTNAME") + dash + headerDate(info.AsDateTime("SHIFTDATE")));
    const QDateTime lastPunch = info.AsDateTime("LAST_PUNCH");
    WorkerFirst->setText(headerDate(info.AsDateTime("FIRST_PUNCH")) + dash + headerDate(lastPunch) +
                         labour_texts::absenceNote(lastPunch, QDateTime::currentDateTime()));
    WorkerLast->setText(trimmed("DEF_ACTIVITY") + QLatin1Char('-') + trimmed("DEF_ACTIVITYNAME"));
    WorkerDefault->setText(trimmed("DEF_CLOCK") + QLatin1Char('/') + trimmed("DEF_CLOCK_NAME") +
                           QStringLiteral(" at ") + trimmed("DEF_CLOCK_PHASE") + QLatin1Char('/') +
                           trimmed("DEF_PATH"));
    WorkerHistory->setText(labour_texts::totalText(info.AsFloat("TOTAL_HOURS")) + QStringLiteral(" hours over ") +
                           labour_texts::totalText(info.AsFloat("TOTAL_DAYS")) + QStringLiteral(" days"));
    // Without shift times the slider keeps the last ones it had.
    if (!info.IsNull("START") && !info.IsNull("FINISH")) {
        lblStartShift->setText(labour_texts::shortTime(info.AsDateTime("START")));
        lblEndShift->setText(labour_texts::shortTime(info.AsDateTime("FINISH")));
    }
}

void Tfrm190::clearWorkerDetail() {
    // Clearing WorkerName also drops the loaded mark, so choosing the same worker again loads him
    // afresh.
    for (QLabel* label : {WorkerName, WorkerTeam, WorkerShift, WorkerFirst, WorkerLast, WorkerDefault, WorkerHistory})
        label->clear();
    showWorkerPhoto(0);
}

void Tfrm190::fetchWorkerPhoto(int employee) {
    OpenProvider(*CDS_WorkerPhotos, labour_providers::WorkerPhotos, labour_providers::workerPhotoParams(employee));
    QPixmap photo;
    // Without a record, or with bytes that are no image, photo stays null and goes to the cache as
    // it is.
    if (!CDS_WorkerPhotos->IsEmpty()) photo.loadFromData(CDS_WorkerPhotos->AsBytes("LOGO_DATA"));
    CDS_WorkerPhotos->Close();
    WorkerPhotos.store(WorkerPhotoCache::keyOf(services_.session().TargetDatabase, employee), photo);
}

// Employee 0: nobody is shown; the placeholder, and the photo takes no clicks.
void Tfrm190::showWorkerPhoto(int employee) {
    const QPixmap photo =
        employee > 0 ? WorkerPhotos.photo(WorkerPhotoCache::keyOf(services_.session().TargetDatabase, employee))
                     : QPixmap();
    const QPixmap shown = photo.isNull() ? placeholderPhoto(WorkerPhoto->size()) : photo;
    WorkerPhoto->setPixmap(shown.scaled(WorkerPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    WorkerPhoto->setEnabled(employee > 0);
    // Until the overlay has a size, 400 by 450 stands in. The 20 pixels taken off leave a margin:
    // a 300 by 400 photo is fitted into 380 by 430 and comes out about 322 by 430.
    const QSize overlay = Image1->size().isEmpty() ? QSize(400, 450) : Image1->size();
    Image1->setPixmap(shown.scaled(overlay - QSize(20, 20), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void Tfrm190::WorkerPhotoClick() {
    if (!WorkerPhoto->isEnabled()) return;
    // The geometry goes first, because showWorkerPhoto scales the overlay's picture to the size
    // Image1 has at that moment. A panel of 1000 by 700 gives an overlay of 900 by 600.
    Image1->setGeometry(Panel_frm190->rect().adjusted(50, 50, -50, -50));
    showWorkerPhoto(CDS_WorkerInfo->Active() ? CDS_WorkerInfo->AsInteger("EMPLOYEE") : 0);
    Image1->show();
    Image1->raise();
}

void Tfrm190::Image1Click() { Image1->hide(); }

void Tfrm190::ReloadPhotoClick() {
    if (!CDS_WorkerInfo->Active()) return;
    const int employee = CDS_WorkerInfo->AsInteger("EMPLOYEE");
    const QString database = services_.session().TargetDatabase;
    const bool isWorker = employee > labour_providers::kFirstWorker;
    // A number not above kFirstWorker fetches nothing and uses the missing key. The button ends
    // with the key, preceded by "!" when the cache has no entry under it.
    const QString key = isWorker ? WorkerPhotoCache::keyOf(database, employee) : WorkerPhotoCache::missingKey(database);
    BusyCaption busy(ReloadPhoto, QStringLiteral("Wait ") + QString::number(WorkerPhotos.count()));
    if (isWorker) {
        fetchWorkerPhoto(employee);
        showWorkerPhoto(employee);
    }
    busy.finishWith(WorkerPhotos.contains(key) ? key : QStringLiteral("!") + key);
}
