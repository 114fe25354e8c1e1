/*
 * Swaps the module's host frame for Master3, with a progress text on the pressed button while the
 * switch runs.
 */
#include "menu/module_return.h"

#include "app/master.h"
#include "menu/main_menu.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPushButton>

void returnToMainMenu(QPushButton* mainMenuButton, QFrame* moduleHost) {
    mainMenuButton->setText(QStringLiteral("Loading..."));
    // Without this the new text would not paint until after the switch.
    QCoreApplication::processEvents();
    if (Master->Debug) Master->setCaption(Master->LoginDatabase);
    Master->switchScreen(moduleHost, Master->Master3, frmMain->btnLogout);
    mainMenuButton->setText(QStringLiteral("Main Menu"));
}
