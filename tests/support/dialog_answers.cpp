/*
 * Installs a hook that runs for each message dialog shown, records its title, text and Cancel
 * button, then closes it with a key press. Answers are taken from the front of the queue.
 */
#include "support/dialog_answers.h"

#include "support/children.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

DialogAnswers::DialogAnswers() {
    TfrmMessageDlg::setShownHook([this](TfrmMessageDlg& dialog) {
        const auto* report = child<QPlainTextEdit>(&dialog, "Memo1");
        const QString text = report->isVisible() ? report->toPlainText() : child<QLabel>(&dialog, "Message")->text();
        // Recorded before the key press, while the visibility of the dialog's parts still tells
        // what was offered.
        shown_.push_back({dialog.windowTitle(), text, child<QPushButton>(&dialog, "ButtonCancel")->isVisible()});
        const ModalResult result = answers_.empty() ? ModalResult::Ok : answers_.front();
        if (!answers_.empty()) answers_.pop_front();
        // Answer the way a user does: Enter takes the default button, Esc cancels.
        QTest::keyClick(&dialog, result == ModalResult::Ok ? Qt::Key_Return : Qt::Key_Escape);
    });
}

// The hook captures this object, so it must not outlive it.
DialogAnswers::~DialogAnswers() { TfrmMessageDlg::setShownHook({}); }

QStringList DialogAnswers::titles() const {
    QStringList titles;
    for (const ShownDialog& dialog : shown_) titles << dialog.title;
    return titles;
}
