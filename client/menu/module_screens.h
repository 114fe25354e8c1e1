// What the launcher needs of the two module screens. The modules implement
// these; the program's composition root creates them on first use.
#pragma once

#include "app/hosted_screen.h"

#include <functional>

class QPushButton;

class ModuleScreen : public HostedScreen {
public:
    virtual QPushButton* mainMenuButton() const = 0;
    void escapePressed() override { btnMainMenuClick(); }
    virtual void btnMainMenuClick() = 0;
};

class LabourScreen : public ModuleScreen {
public:
    // Stores the worker-list filter (0 all, 1 present, 2 absent, 3 to check)
    // and lights its filter button.
    virtual void showWorkerFilter(int filter) = 0;
    virtual int workerFilter() const = 0;
    virtual void showRawPunchesTab() = 0;
    virtual void btnReloadListsClick() = 0;
    virtual void setCalendarToday() = 0;
    virtual void DateEdit1Change() = 0;
};

class IpmScreen : public ModuleScreen {
public:
    // The screen's open sequence: first template, reset record, ready texts.
    virtual void openSequence() = 0;
};

struct ModuleFactories {
    std::function<LabourScreen*()> labour;  // creates the screen on first call, then returns it
    std::function<IpmScreen*()> ipm;
};
