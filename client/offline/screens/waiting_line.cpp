/*
 * Keeps one widget at the foot of a host screen: a button that opens the list for a logged-in
 * user, a label under the login. Each `changed` of the service leads to `refresh`, which asks for
 * the text anew and hides the widget when it is empty. An event filter on the host keeps the
 * widget last in the layout.
 */
#include "offline/screens/waiting_line.h"

#include "offline/offline_service.h"
#include "offline/screens/waiting_list.h"
#include "offline/screens/waiting_texts.h"

#include "app/controls.h"
#include "app/style.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace offline {
namespace {

constexpr int kLineHeight = 46;  // a finger's tap; the style sheet holds it for the button

}  // namespace

WaitingLine::WaitingLine(Service& service, QFrame* host, Scope scope)
    : QObject(host), service_(service), host_(host), scope_(scope) {
    // Exactly one of `button_` and `label_` is made; the other methods tell the scope by which one
    // is not null.
    QWidget* line = nullptr;
    if (scope == Scope::LoggedIn) {
        button_ = makeButton(host, QStringLiteral("btnWaitingToSend"), {}, QStringLiteral("btnAmberStyle1"));
        connect(button_, &QPushButton::clicked, this, &WaitingLine::showList);
        line = button_;
    } else {
        label_ = new QLabel(host);
        label_->setObjectName(QStringLiteral("lblWaitingToSend"));
        style::setStyleLookup(label_, QStringLiteral("lblAmberStyle1"));
        label_->setAlignment(Qt::AlignCenter);
        label_->setWordWrap(true);
        line = label_;
    }
    line->setMinimumHeight(kLineHeight);
    line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // the screen above keeps the rest
    line->hide();
    host->layout()->addWidget(line);
    host->installEventFilter(this);
    connect(&service, &Service::changed, this, &WaitingLine::refresh);
    // Writes kept by an earlier run may wait already, before any `changed` comes.
    refresh();
}

WaitingLine::~WaitingLine() = default;

QWidget* WaitingLine::widget() const { return button_ ? static_cast<QWidget*>(button_) : label_; }

// The screen's own panel joins the host after the line (on first use): the
// line moves back below it.
bool WaitingLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::LayoutRequest) {
        // The cast is unchecked: the host's layout must be a QBoxLayout.
        auto* layout = static_cast<QBoxLayout*>(host_->layout());
        // Moving the widget asks for a new layout and so brings this event again; the test for the
        // last place ends that circle.
        if (layout->indexOf(widget()) != layout->count() - 1) {
            layout->removeWidget(widget());
            layout->addWidget(widget());
        }
    }
    return QObject::eventFilter(watched, event);
}

void WaitingLine::refresh() {
    if (button_) {
        const QString text = waitingLineText(service_.counts(), service_.keptSinceReached(), service_.shownAsOf());
        button_->setText(text);
        button_->setAccessibleName(text);
        button_->setVisible(!text.isEmpty());
    } else {
        const QString text = awaitingLoginText(service_.waitingByUser());
        label_->setText(text);
        label_->setAccessibleName(text);
        label_->setVisible(!text.isEmpty());
    }
}

void WaitingLine::showList() {
    // Made at the first tap and then reused. The host is its parent and deletes it.
    if (!list_) list_ = new WaitingList(service_, host_);
    list_->open();
}

}  // namespace offline
