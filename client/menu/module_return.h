#pragma once

class QFrame;
class QPushButton;

// The way back from a module to the main menu, shared by the modules'
// "Main Menu" buttons.
void returnToMainMenu(QPushButton* mainMenuButton, QFrame* moduleHost);
