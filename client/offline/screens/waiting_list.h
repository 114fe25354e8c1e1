// The list a tap on the waiting line opens, over the screen it was tapped
// on: what waits and what the server refused, when it was pressed, for whom
// and its state. A refused entry can be sent again or, after a question,
// discarded.
#pragma once

#include "offline/offline_queue.h"

#include <QFrame>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace offline {

class Service;

class WaitingList : public QFrame {
    Q_OBJECT
public:
    WaitingList(Service& service, QFrame* host);

    // Fills it, lays it over the host and shows it.
    void open();
    void btnRetryClick();
    void btnDiscardClick();
    void btnCloseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void selectionChanged();
    const KeptWrite* selected() const;

    Service& service_;
    QFrame* host_;
    QLabel* lblTitle = nullptr;
    QTableWidget* stgWaiting = nullptr;
    QPushButton* btnRetry = nullptr;
    QPushButton* btnDiscard = nullptr;
    QPushButton* btnClose = nullptr;
    std::vector<KeptWrite> shown_;
};

}  // namespace offline
