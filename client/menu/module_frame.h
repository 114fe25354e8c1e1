// What the shell gives a module screen: its root panel with the title and
// the "Main Menu" button, and the way back to the menu.
#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

struct ModuleFrame {
    QFrame* root = nullptr;          // Panel_ + form name
    QVBoxLayout* layout = nullptr;   // the screen's content goes below the header
    QLabel* title = nullptr;
    QPushButton* mainMenu = nullptr; // btnMainMenu
};

ModuleFrame makeModuleFrame(QWidget* form, const QString& rootName, const QString& title);

void returnToMainMenu(QPushButton* mainMenuButton, QFrame* moduleHost);
