// The frame every module screen shares: its root panel with the title and
// the "Main Menu" button.
#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

struct ModuleFrame {
    QFrame* root = nullptr;         // Panel_ + form name
    QVBoxLayout* layout = nullptr;  // the screen's content goes below the header
    QLabel* title = nullptr;
    QPushButton* mainMenu = nullptr;  // btnMainMenu
};

ModuleFrame makeModuleFrame(QWidget* form, const QString& rootName, const QString& title);
