/*
 * Builds a screen's root panel with a header row and returns plain pointers to its parts. The
 * caller adds its content to the returned layout, which places it under the header, and connects
 * the menu button itself.
 */
#include "modules/module_frame.h"

#include "app/controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ModuleFrame makeModuleFrame(QWidget* form, const QString& rootName, const QString& title) {
    ModuleFrame frame;
    frame.root = makePanel(form, rootName, QStringLiteral("Panel2Style1"));
    frame.layout = new QVBoxLayout(frame.root);
    frame.layout->setContentsMargins(10, 10, 10, 10);

    auto* header = new QHBoxLayout;
    frame.title = new QLabel(title, frame.root);
    frame.title->setObjectName(QStringLiteral("lblTitle"));
    frame.title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    frame.mainMenu = makeButton(frame.root, QStringLiteral("btnMainMenu"), QStringLiteral("Main Menu"),
                                QStringLiteral("btnRedStyle1"));
    frame.mainMenu->setMinimumSize(140, 46);
    // The stretch of 1 gives the title the spare width and keeps the button at the right edge.
    header->addWidget(frame.title, 1);
    header->addWidget(frame.mainMenu);
    frame.layout->addLayout(header);
    return frame;
}
