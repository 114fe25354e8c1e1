/*
 * Lays a panel over the host screen with the logged-in user's entries, where refused ones can be
 * retried or discarded. `refresh` copies the entries into `shown_` and fills the table from it row
 * by row, so a row's number is also its index there. The buttons find their entry through
 * `selected`, call the service, and let its `changed` signal bring the next refresh. No button
 * edits the table itself.
 */
#include "offline/screens/waiting_list.h"

#include "offline/offline_service.h"

#include "app/controls.h"
#include "app/message_dialog.h"
#include "app/style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace offline {
namespace {

constexpr int kRowHeight = 44;

// The header labels and the cells in `refresh` follow this order; kColumns, at the end, is their
// number (4).
enum Column { What, Pressed, For, State, kColumns };

QString stateText(const KeptWrite& write) {
    return write.state == KeptWrite::State::NotSent ? QStringLiteral("Not sent: ") + write.reason
                                                    : QStringLiteral("Waiting to send");
}

}  // namespace

WaitingList::WaitingList(Service& service, QFrame* host) : QFrame(host), service_(service), host_(host) {
    setObjectName(QStringLiteral("Panel_WaitingList"));
    style::setStyleLookup(this, QStringLiteral("Panel2Style1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    lblTitle = new QLabel(QStringLiteral("Waiting to send"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    layout->addWidget(lblTitle);

    stgWaiting = new QTableWidget(0, kColumns, this);
    stgWaiting->setObjectName(QStringLiteral("stgWaiting"));
    stgWaiting->setAccessibleName(QStringLiteral("Waiting to send"));
    style::setStyleLookup(stgWaiting, QStringLiteral("stgDatabasesStyle1"));
    stgWaiting->setHorizontalHeaderLabels(
        {QStringLiteral("What"), QStringLiteral("Pressed"), QStringLiteral("For"), QStringLiteral("State")});
    stgWaiting->setSelectionBehavior(QAbstractItemView::SelectRows);
    stgWaiting->setSelectionMode(QAbstractItemView::SingleSelection);
    stgWaiting->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stgWaiting->setWordWrap(true);
    stgWaiting->verticalHeader()->hide();
    stgWaiting->verticalHeader()->setMinimumSectionSize(kRowHeight);
    stgWaiting->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);  // a reason shown whole
    stgWaiting->horizontalHeader()->setSectionResizeMode(What, QHeaderView::Stretch);
    stgWaiting->horizontalHeader()->setSectionResizeMode(Pressed, QHeaderView::ResizeToContents);
    stgWaiting->horizontalHeader()->setSectionResizeMode(For, QHeaderView::ResizeToContents);
    stgWaiting->horizontalHeader()->setSectionResizeMode(State, QHeaderView::Stretch);
    connect(stgWaiting, &QTableWidget::itemSelectionChanged, this, &WaitingList::selectionChanged);
    layout->addWidget(stgWaiting, 1);

    auto* buttons = new QHBoxLayout;
    btnRetry = makeButton(this, QStringLiteral("btnRetry"), QStringLiteral("Retry"), QStringLiteral("btnGreenStyle1"));
    btnDiscard = makeButton(this, QStringLiteral("btnDiscard"), QStringLiteral("Discard"), QStringLiteral("btnRedStyle1"));
    btnClose = makeButton(this, QStringLiteral("btnClose"), QStringLiteral("Close"), QStringLiteral("btnBlueStyle1"));
    for (QPushButton* button : {btnRetry, btnDiscard, btnClose}) {
        button->setMinimumSize(160, 50);
        buttons->addWidget(button);
    }
    // Index 2 lies between Discard and Close, so the free space pushes Close to the far side, away
    // from Discard.
    buttons->insertStretch(2);
    layout->addLayout(buttons);
    connect(btnRetry, &QPushButton::clicked, this, &WaitingList::btnRetryClick);
    connect(btnDiscard, &QPushButton::clicked, this, &WaitingList::btnDiscardClick);
    connect(btnClose, &QPushButton::clicked, this, &WaitingList::btnCloseClick);

    // A hidden list skips the work, since `open` refreshes it before showing it.
    connect(&service, &Service::changed, this, [this] {
        if (isVisible()) refresh();
    });
    host->installEventFilter(this);
    hide();
}

void WaitingList::open() {
    refresh();
    // The panel is in no layout of the host, so its size is set here and again at each resize of
    // the host; `raise` puts it above the screen's other widgets.
    setGeometry(host_->rect());
    raise();
    show();
    stgWaiting->setFocus();
}

bool WaitingList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_) {
        if (event->type() == QEvent::Resize) setGeometry(host_->rect());
        if (event->type() == QEvent::Hide) hide();  // the screen under it was left
    }
    return QFrame::eventFilter(watched, event);
}

// The user's records, punches and notes, and whatever the server refused.
void WaitingList::refresh() {
    // The selection is remembered by id because rows shift: with the entry in row 2 selected and
    // the one in row 0 sent, it is found again in row 1. 0 stands for no selection.
    const std::int64_t kept = selected() ? selected()->id : 0;
    shown_.clear();
    for (KeptWrite& write : service_.entries()) {
        // A waiting photo or log entry is left out, as in the counts, but a refused one is shown,
        // so that the user can retry or discard it.
        if (write.state == KeptWrite::State::NotSent || service_.counted(write.path)) shown_.push_back(std::move(write));
    }
    // This can call `selectionChanged` while `shown_` is already new and the table still old; the
    // row check in `selected` covers a row beyond the new end.
    stgWaiting->clearSelection();
    stgWaiting->setRowCount(int(shown_.size()));
    for (int row = 0; row < int(shown_.size()); ++row) {
        const KeptWrite& write = shown_[std::size_t(row)];
        const QString cells[kColumns] = {write.what, write.pressed.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                         write.username + QStringLiteral(" (") + write.database + QLatin1Char(')'),
                                         stateText(write)};
        for (int column = 0; column < kColumns; ++column)
            stgWaiting->setItem(row, column, new QTableWidgetItem(cells[column]));
        // An entry that has gone in the meantime matches no row, and nothing is selected.
        if (write.id == kept) stgWaiting->selectRow(row);
    }
    lblTitle->setText(shown_.empty() ? QStringLiteral("Nothing waits to be sent") : QStringLiteral("Waiting to send"));
    // Called directly, since no signal comes when nothing was selected before or after. Without it
    // the buttons would be enabled when the list first opens.
    selectionChanged();
}

const KeptWrite* WaitingList::selected() const {
    // Whole rows are selected, one at a time, so the first item's row is the row of them all.
    const QList<QTableWidgetItem*> items = stgWaiting->selectedItems();
    if (items.isEmpty()) return nullptr;
    const int row = items.front()->row();
    // Points into `shown_`, so it holds only until the next refresh.
    return row < int(shown_.size()) ? &shown_[std::size_t(row)] : nullptr;
}

void WaitingList::selectionChanged() {
    const KeptWrite* write = selected();
    // Retry and Discard are for refused entries alone; a waiting one is the courier's to send.
    const bool refused = write && write->state == KeptWrite::State::NotSent;
    btnRetry->setEnabled(refused);
    btnDiscard->setEnabled(refused);
}

void WaitingList::btnRetryClick() {
    const KeptWrite* write = selected();
    if (!write || write->state != KeptWrite::State::NotSent) return;
    // `retry` emits `changed`, and the refresh that follows empties `shown_`, so `write` must not
    // be used after this call.
    service_.retry(write->id);
}

void WaitingList::btnDiscardClick() {
    const KeptWrite* write = selected();
    if (!write || write->state != KeptWrite::State::NotSent) return;
    const KeptWrite chosen = *write;  // the question lets events run
    // Both values go into one `arg` call, so a "%2" within the entry's own text is not replaced by
    // the time. Every result but Ok leaves the entry as it is.
    if (ShowMessageDialog(QStringLiteral("Discard"),
                          QStringLiteral("Discard \"%1\" of %2? It will never be sent, and it cannot be brought back.")
                              .arg(chosen.what, chosen.pressed.toString(QStringLiteral("yyyy-MM-dd HH:mm")))) !=
        ModalResult::Ok)
        return;
    service_.discard(chosen.id);
}

// Hidden, not deleted: the waiting line keeps its pointer and opens the same list again.
void WaitingList::btnCloseClick() { hide(); }

}  // namespace offline
