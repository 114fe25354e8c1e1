// Answers the program's message dialogs in tests, in the order they appear,
// and remembers what each one said.
#pragma once

#include "app/message_dialog.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

struct ShownDialog {
    QString title;
    QString text;  // the label's text, or the memo's for an error report
    bool cancelOffered = false;
};

class DialogAnswers {
public:
    DialogAnswers();
    ~DialogAnswers();

    // Queues the answer for the next dialog; dialogs beyond the queue get Ok.
    void answer(ModalResult result) { answers_.push_back(result); }
    const std::vector<ShownDialog>& shown() const { return shown_; }
    QStringList titles() const;

private:
    std::deque<ModalResult> answers_;
    std::vector<ShownDialog> shown_;
};
