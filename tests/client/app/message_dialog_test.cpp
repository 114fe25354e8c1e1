/*
 * Checks the result, the Cancel button, the lifetime and the layout of the message dialog. A shown
 * dialog blocks its caller, so it is answered from inside: by DialogAnswers, or by a shown hook
 * that clicks a button. The layout test builds the dialog directly and never shows it.
 */
#include "app/message_dialog.h"
#include "support/children.h"
#include "support/dialog_answers.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(MessageDialog, EnterGivesOkAndEscGivesCancel) {
    DialogAnswers answers;
    // Answers are used in the order they are queued: Ok for the first dialog, Cancel for the
    // second.
    answers.answer(ModalResult::Ok);
    answers.answer(ModalResult::Cancel);
    EXPECT_EQ(ShowMessageDialog(QStringLiteral("First"), QStringLiteral("one")), ModalResult::Ok);
    EXPECT_EQ(ShowMessageDialog(QStringLiteral("Second"), QStringLiteral("two")), ModalResult::Cancel);
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].title, QStringLiteral("First"));
    EXPECT_EQ(answers.shown()[1].text, QStringLiteral("two"));
    EXPECT_TRUE(answers.shown()[0].cancelOffered);
}

TEST(MessageDialog, CancelIsHiddenWhenNotOffered) {
    DialogAnswers answers;
    ShowMessageDialog(QStringLiteral("Module Not Availalable"), QStringLiteral("text"), false);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_FALSE(answers.shown()[0].cancelOffered);
}

TEST(MessageDialog, EachCallIsANewInstanceThatFreesItself) {
    // A QPointer turns null when its object is destroyed, so it shows that the dialog is gone
    // without keeping it alive.
    std::vector<QPointer<TfrmMessageDlg>> seen;
    TfrmMessageDlg::setShownHook([&](TfrmMessageDlg& dialog) {
        seen.emplace_back(&dialog);
        child<QPushButton>(&dialog, "ButtonOk")->click();
    });
    ShowMessageDialog(QStringLiteral("a"), QStringLiteral("a"));
    ShowMessageDialog(QStringLiteral("b"), QStringLiteral("b"));
    // The hook holds a reference to the local `seen`, so it must not outlive this test.
    TfrmMessageDlg::setShownHook({});
    ASSERT_EQ(seen.size(), 2u);
    // Deferred deletes wait for an event loop, and none runs here, so they are delivered by hand
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(seen[0].isNull());
    EXPECT_TRUE(seen[1].isNull());
}

TEST(MessageDialog, LongTextWrapsInsideTheLabel) {
    TfrmMessageDlg dialog;
    child<QLabel>(&dialog, "Message")
        ->setText(QString(40, QLatin1Char('w')).append(QStringLiteral(" word")).repeated(10));
    EXPECT_TRUE(child<QLabel>(&dialog, "Message")->wordWrap());
    EXPECT_LE(child<QLabel>(&dialog, "Message")->width(), dialog.width());
    EXPECT_EQ(child<QPushButton>(&dialog, "ButtonOk")->geometry(), QRect(330, 165, 75, 30));
    EXPECT_EQ(child<QPushButton>(&dialog, "ButtonCancel")->geometry(), QRect(415, 165, 75, 30));
}
