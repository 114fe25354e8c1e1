/*
 * Shows a red modal box with either a wrapped message or a read-only report, and turns the user's
 * choice into a ModalResult. showMessage() or showReport() fills it, then run() centres it and
 * blocks until it closes; ShowMessageDialog() takes these steps for a plain message. Controls are
 * placed by hand, again on each resize.
 */
#include "app/message_dialog.h"
#include "app/controls.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

TfrmMessageDlg::ShownHook& shownHook() {
    static TfrmMessageDlg::ShownHook hook;
    return hook;
}

QPushButton* makeDialogButton(QWidget* parent, const char* name, const QString& text) {
    QPushButton* button = makeButton(parent, QLatin1String(name), text, QStringLiteral("btnDarkGreyStyle1"));
    button->setFixedSize(75, 30);
    // The style's least height and padding would make it taller than the room below the text.
    button->setStyleSheet(QStringLiteral("min-height: 0px; padding: 0px;"));
    return button;
}

}  // namespace

TfrmMessageDlg::TfrmMessageDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmMessageDlg"));
    setWindowTitle(QStringLiteral("Message"));
    setModal(true);

    Message = new QLabel(QStringLiteral("Message"), this);
    Message->setObjectName(QStringLiteral("Message"));
    Message->setWordWrap(true);
    Message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Message->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setAccessibleName(QStringLiteral("Error details"));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont fixed(QStringLiteral("Consolas"), 10);
    fixed.setStyleHint(QFont::Monospace);
    Memo1->setFont(fixed);
    Memo1->hide();

    ButtonOk = makeDialogButton(this, "ButtonOk", QStringLiteral("Ok"));
    ButtonOk->setDefault(true);
    ButtonCancel = makeDialogButton(this, "ButtonCancel", QStringLiteral("Cancel"));
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(500, 200);
    // A hidden widget gets its resize event only when shown, so the controls are placed here too.
    placeControls();
}

void TfrmMessageDlg::showMessage(const QString& text, bool offerCancel) {
    Message->setText(text);
    // Esc still rejects the dialog, so a caller can get ModalResult::Cancel without having offered
    // it.
    if (!offerCancel) ButtonCancel->hide();
}

void TfrmMessageDlg::showReport(const QString& text) {
    Message->hide();
    Memo1->show();
    Memo1->setPlainText(text);
}

ModalResult TfrmMessageDlg::run() {
    // With neither a parent nor an active window the position is left to Qt. Over a 1024x768
    // window at 0,0 a 500x200 dialog moves to 511-249, 383-99, which is 262,284.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : QApplication::activeWindow()) {
        move(main->geometry().center() - rect().center());
    }
    // With WA_DeleteOnClose set, exec() deletes the dialog before it returns, so no member may be
    // touched after it.
    return exec() == QDialog::Accepted ? ModalResult::Ok : ModalResult::Cancel;
}

void TfrmMessageDlg::setShownHook(ShownHook hook) { shownHook() = std::move(hook); }

void TfrmMessageDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(255, 0, 0));
    gradient.setColorAt(1, QColor(112, 0, 0));
    painter.fillRect(rect(), gradient);
}

void TfrmMessageDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownHook()) {
        // Queued so that the hook runs inside the modal loop. The timer is dropped if the dialog
        // dies first, and the hook is tested again because it may be cleared meanwhile.
        QTimer::singleShot(0, this, [this] {
            if (shownHook()) shownHook()(*this);
        });
    }
}

void TfrmMessageDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

// Buttons keep to the bottom right; the text and the memo take the rest.
void TfrmMessageDlg::placeControls() {
    // At 500x200 Ok spans x 330 to 405 and Cancel 415 to 490, both from y 165; the message ends at
    // 150 and the memo at 153, clear of the buttons.
    const int w = width();
    const int h = height();
    ButtonOk->move(w - 170, h - 35);
    ButtonCancel->move(w - 85, h - 35);
    Message->setGeometry(20, 20, w - 40, h - 70);
    Memo1->setGeometry(10, 10, w - 20, h - 57);
}

ModalResult ShowMessageDialog(const QString& title, const QString& text, bool offerCancel) {
    auto* dialog = new TfrmMessageDlg(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->showMessage(text, offerCancel);
    return dialog->run();
}
