/*
 * Keeps the worker header in step with the shared selection: its workerChanged signal rewrites the
 * text lines, and asks for a photo only when the employee number differs. The text comes from
 * detail the selection already holds; photos come from a provider, go into a cache keyed by
 * database and employee, and are drawn from there as thumbnail and overlay. shownEmployee_ records
 * whose photo is on display, 0 for nobody, and both the overlay and the reload rely on it. The
 * overlay needs its geometry before its picture, which is scaled to that size.
 */
#include "modules/labour/worker_header.h"

#include "app/session.h"
#include "modules/busy_caption.h"
#include "modules/fitted_label.h"
#include "modules/labour/labour_controls.h"
#include "modules/labour/labour_providers.h"
#include "modules/labour/labour_selection.h"
#include "modules/labour/labour_texts.h"
#include "modules/module_services.h"
#include "remote/providers.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace labour {
namespace {

const QString kReloadPhoto = QStringLiteral("Reload Photo");

// The text argument serves titles only; a value label starts empty and waits for the selection to
// fill it.
QLabel* headerLabel(QWidget* parent, const char* name, const QString& text, bool title) {
    QLabel* label = title ? new QLabel(text, parent) : new FittedLabel(parent);
    named(label, name);
    label->setStyleSheet(title ? QStringLiteral("font-size: 14pt; color: silver;")
                               : QStringLiteral("font-size: 14pt;"));
    if (title) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

}  // namespace

WorkerHeader::WorkerHeader(ModuleServices& services, LabourSelection& selection, QWidget* screen, QWidget* parent)
    : QFrame(parent),
      CDS_WorkerPhotos(services.connection()),
      services_(services),
      selection_(selection),
      screen_(screen) {
    setObjectName(QStringLiteral("Panel3"));
    setFrameShape(QFrame::NoFrame);
    // The lines after this one use ReloadPhoto, WorkerPhoto and Image1, which are null until the
    // controls are built.
    buildControls(screen);
    connect(&selection_, &LabourSelection::workerChanged, this, &WorkerHeader::TabRawPunchesDblClick);
    connect(ReloadPhoto, &QPushButton::clicked, this, &WorkerHeader::ReloadPhotoClick);
    // A QLabel has no clicked signal, so both pictures get their clicks through eventFilter.
    for (QObject* watched : std::initializer_list<QObject*>{WorkerPhoto, Image1}) watched->installEventFilter(this);
}

WorkerHeader::~WorkerHeader() = default;

void WorkerHeader::buildControls(QWidget* screen) {
    setFixedHeight(195);
    auto* header = new QGridLayout(this);
    header->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    header->setVerticalSpacing(0);

    WorkerPhoto = named(new QLabel(this), "WorkerPhoto");
    WorkerPhoto->setFixedSize(155, 175);
    WorkerPhoto->setAlignment(Qt::AlignCenter);
    WorkerPhoto->setStyleSheet(QStringLiteral("border-radius: 5px;"));
    WorkerPhoto->setAccessibleName(QStringLiteral("Worker photo"));
    WorkerPhoto->setPixmap(placeholderPhoto(WorkerPhoto->size()));
    // The span of 7 rows equals the number of entries in the table below; another entry needs a
    // larger span to keep the photo beside all of them.
    header->addWidget(WorkerPhoto, 0, 0, 7, 1, Qt::AlignTop);
    WorkerPhotoDefault = named(new QLabel(this), "WorkerPhotoDefault");
    WorkerPhotoDefault->setFixedSize(155, 175);
    WorkerPhotoDefault->setPixmap(placeholderPhoto(WorkerPhotoDefault->size()));
    WorkerPhotoDefault->hide();

    // An entry holds the addresses of two member pointers, so the loop both creates the labels and
    // sets the members the other methods use.
    const struct {
        QLabel** title;
        const char* titleName;
        const char* caption;
        QLabel** value;
        const char* valueName;
    } lines[] = {
        {&NameTitle, "NameTitle", "Name", &WorkerName, "WorkerName"},
        {&TeamTitle, "TeamTitle", "Team", &WorkerTeam, "WorkerTeam"},
        {&ShiftTitle, "ShiftTitle", "Shift", &WorkerShift, "WorkerShift"},
        {&FirstTitle, "FirstTitle", "Active", &WorkerFirst, "WorkerFirst"},
        {&LastTitle, "LastTitle", "Activity", &WorkerLast, "WorkerLast"},
        {&DefaultTitle, "DefaultTitle", "Station", &WorkerDefault, "WorkerDefault"},
        {&HistoryTitle, "HistoryTitle", "History", &WorkerHistory, "WorkerHistory"},
    };
    int row = 0;
    // The ignored size hint and zero minimum width keep a long value from widening the header;
    // column 2 takes the spare width instead.
    for (const auto& line : lines) {
        *line.title = headerLabel(this, line.titleName, QLatin1String(line.caption), true);
        *line.value = headerLabel(this, line.valueName, {}, false);
        (*line.value)->setMinimumWidth(0);
        (*line.value)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        header->addWidget(*line.title, row, 1);
        header->addWidget(*line.value, row, 2);
        ++row;
    }
    header->setColumnStretch(2, 1);

    ReloadPhoto = tallButton(this, "ReloadPhoto", kReloadPhoto, "btnDarkGreyStyle1");

    // Its parent is the screen, not this frame, since a child of the 195 pixel high header would
    // be clipped to it.
    Image1 = named(new QLabel(screen), "Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 200); border-radius: 10px;"));
    Image1->setAccessibleName(QStringLiteral("Enlarged photo"));
    Image1->hide();
}

// Acts on the release of the left button and then passes the event on, so the labels still receive
// it.
bool WorkerHeader::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == WorkerPhoto) WorkerPhotoClick();
        if (watched == Image1) Image1Click();
    }
    return QFrame::eventFilter(watched, event);
}

// A new date can bring other detail for the same worker, so the text is rewritten on every call,
// while the photo request carries no date and is made only for a number other than shownEmployee_.
void WorkerHeader::TabRawPunchesDblClick() {
    const ListedWorker& worker = selection_.worker();
    if (!selection_.validWorker()) {
        clearDetail();
        return;
    }
    WorkerName->setText(worker.number + QLatin1Char('-') + worker.name);
    if (!selection_.detail()) {
        // No detail on that date: nothing of another worker or day may stay.
        for (QLabel* label : {WorkerTeam, WorkerShift, WorkerFirst, WorkerLast, WorkerDefault, WorkerHistory})
            label->clear();
    } else {
        fillDetail();
    }
    if (worker.employee != shownEmployee_) {
        // Recorded before the request, because a load can run pending events and a reload still in
        // progress compares this number to notice the change.
        shownEmployee_ = worker.employee;
        ReloadPhoto->setText(kReloadPhoto);
        fetchPhoto(worker.employee);
        showPhoto(worker.employee);
    }
}

// Needs a detail in the selection; the caller has tested for one before coming here.
void WorkerHeader::fillDetail() {
    using labour_texts::headerDate;
    const WorkerDetail& info = *selection_.detail();
    const QString dash = QStringLiteral(" - ");
    WorkerTeam->setText(info.teamName + dash + headerDate(info.teamDate));
    WorkerShift->setText(info.shiftName + dash + headerDate(info.shiftDate));
    WorkerFirst->setText(headerDate(info.firstPunch) + dash + headerDate(info.lastPunch) +
                         labour_texts::absenceNote(info.lastPunch, QDateTime::currentDateTime()));
    WorkerLast->setText(info.defActivityText.trimmed() + QLatin1Char('-') + info.defActivityName.trimmed());
    WorkerDefault->setText(info.defClockText.trimmed() + QLatin1Char('/') + info.defClockName.trimmed() +
                           QStringLiteral(" at ") + info.defClockPhase.trimmed() + QLatin1Char('/') +
                           info.defPathText.trimmed());
    WorkerHistory->setText(labour_texts::totalText(info.totalHours) + QStringLiteral(" hours over ") +
                           labour_texts::totalText(info.totalDays) + QStringLiteral(" days"));
}

void WorkerHeader::clearDetail() {
    for (QLabel* label : {WorkerName, WorkerTeam, WorkerShift, WorkerFirst, WorkerLast, WorkerDefault, WorkerHistory})
        label->clear();
    if (shownEmployee_ != 0) ReloadPhoto->setText(kReloadPhoto);
    // With 0 recorded, choosing the same worker again counts as a change and fetches his photo
    // anew.
    shownEmployee_ = 0;
    showPhoto(0);
}

void WorkerHeader::fetchPhoto(int employee) {
    OpenProvider(CDS_WorkerPhotos, labour_providers::WorkerPhotos, labour_providers::workerPhotoParams(employee));
    QPixmap photo;
    // A missing record or undecodable data leaves photo null, which showPhoto draws as the
    // placeholder.
    if (!CDS_WorkerPhotos.IsEmpty()) photo.loadFromData(CDS_WorkerPhotos.AsBytes("LOGO_DATA"));
    CDS_WorkerPhotos.Close();
    WorkerPhotos.store(WorkerPhotoCache::keyOf(services_.session().TargetDatabase, employee), photo);
}

// Employee 0: nobody is shown; the placeholder, and the photo takes no clicks.
void WorkerHeader::showPhoto(int employee) {
    const QPixmap photo =
        employee > 0 ? WorkerPhotos.photo(WorkerPhotoCache::keyOf(services_.session().TargetDatabase, employee))
                     : QPixmap();
    const QPixmap shown = photo.isNull() ? placeholderPhoto(WorkerPhoto->size()) : photo;
    WorkerPhoto->setPixmap(shown.scaled(WorkerPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    WorkerPhoto->setEnabled(employee > 0);
    // An overlay without a size yet counts as 400 by 450, so its picture is fitted into 380 by
    // 430; a square photo becomes 380 by 380.
    const QSize overlay = Image1->size().isEmpty() ? QSize(400, 450) : Image1->size();
    Image1->setPixmap(shown.scaled(overlay - QSize(20, 20), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void WorkerHeader::placeOverlay() {
    Image1->setGeometry(screen_->rect().adjusted(50, 50, -50, -50));
    // A hidden overlay is not redrawn here, which is why WorkerPhotoClick draws it itself after
    // placing it.
    if (Image1->isVisible()) showPhoto(shownEmployee_);
}

void WorkerHeader::WorkerPhotoClick() {
    if (!WorkerPhoto->isEnabled()) return;
    placeOverlay();
    showPhoto(shownEmployee_);
    Image1->show();
    Image1->raise();
}

void WorkerHeader::Image1Click() { Image1->hide(); }

void WorkerHeader::ReloadPhotoClick() {
    if (!selection_.detail()) return;
    const int employee = selection_.detail()->employee;
    const QString database = services_.session().TargetDatabase;
    const bool isWorker = employee > labour_providers::kFirstWorker;
    const QString key = isWorker ? WorkerPhotoCache::keyOf(database, employee) : WorkerPhotoCache::missingKey(database);
    BusyCaption busy(ReloadPhoto, QStringLiteral("Wait ") + QString::number(WorkerPhotos.count()));
    if (isWorker) fetchPhoto(employee);
    // The fetched photo was stored under its own key, but drawing it now would put one worker's
    // picture beside another's text.
    if (shownEmployee_ != employee) {
        busy.finishWith(kReloadPhoto);  // another worker was chosen while it ran
        return;
    }
    if (isWorker) showPhoto(employee);
    busy.finishWith(WorkerPhotos.contains(key) ? key : QStringLiteral("!") + key);
}

}  // namespace labour
