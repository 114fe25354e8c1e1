/*
 * Gives module screens a common header and a common way back to the menu, the latter through the
 * global Master and frmMain.
 */
#include "menu/module_frame.h"

#include "app/master.h"
#include "app/style.h"
#include "menu/main_menu.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The panel belongs to the form and the header's widgets to the panel, so Qt deletes them with the
// form; the returned struct only points at them.
ModuleFrame makeModuleFrame(QWidget* form, const QString& rootName, const QString& title) {
    ModuleFrame frame;
    frame.root = new QFrame(form);
    frame.root->setObjectName(rootName);
    style::setStyleLookup(frame.root, QStringLiteral("Panel2Style1"));
    frame.layout = new QVBoxLayout(frame.root);
    frame.layout->setContentsMargins(10, 10, 10, 10);

    auto* header = new QHBoxLayout;
    frame.title = new QLabel(title, frame.root);
    frame.title->setObjectName(QStringLiteral("lblTitle"));
    frame.title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    frame.mainMenu = new QPushButton(QStringLiteral("Main Menu"), frame.root);
    frame.mainMenu->setObjectName(QStringLiteral("btnMainMenu"));
    style::setStyleLookup(frame.mainMenu, QStringLiteral("btnRedStyle1"));
    frame.mainMenu->setMinimumSize(140, 46);
    // The stretch of 1 gives the title the spare width and keeps the button at the right edge.
    header->addWidget(frame.title, 1);
    header->addWidget(frame.mainMenu);
    frame.layout->addLayout(header);
    return frame;
}

// The button shows Loading... while the screens change and gets its caption back afterwards, ready
// for the module's next opening.
void returnToMainMenu(QPushButton* mainMenuButton, QFrame* moduleHost) {
    mainMenuButton->setText(QStringLiteral("Loading..."));
    QCoreApplication::processEvents();
    if (Master->Debug) Master->setCaption(Master->LoginDatabase);
    Master->switchScreen(moduleHost, Master->Master3, frmMain->btnLogout);
    mainMenuButton->setText(QStringLiteral("Main Menu"));
}
