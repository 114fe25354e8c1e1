// What the shell and the launcher need of a module screen.
#pragma once

#include "app/hosted_screen.h"

class QPushButton;

class ModuleScreen : public HostedScreen {
public:
    virtual QPushButton* mainMenuButton() const = 0;
    // Returns to the main menu; also what Esc does while the module is shown.
    virtual void btnMainMenuClick() = 0;
    void escapePressed() override { btnMainMenuClick(); }
};
