// The modules the program knows: one descriptor per module. The menu shows a
// module's button live when its number is registered, and the launcher opens
// it by its descriptor; neither names a module.
#pragma once

#include "modules/module_screen.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class ModuleServices;

// The launcher's side of opening a module. A module's open sequence calls
// these in its own order.
class ModuleOpening {
public:
    virtual ~ModuleOpening() = default;
    // A progress text on the pressed menu button, painted before going on.
    virtual void step(const QString& text) = 0;
    // Creates the screen on first use and moves its root panel into the
    // module's host; with Debug, puts the button's caption into the window caption.
    virtual ModuleScreen& install() = 0;
    template <class Screen>
    Screen& install() {
        return static_cast<Screen&>(install());
    }
    // The access-log entry of the opening, timed from the press.
    virtual void logOpening() = 0;
    // Shows the module's host in place of the menu and the login; Esc count 0.
    virtual void show() = 0;
    virtual void raise() = 0;
};

struct ModuleDescriptor {
    int number = 0;              // the client module number of the menu rows
    QString caption;             // the text of its menu button
    QStringList autoLoginNames;  // "AUTOLOGIN=<name>" opens it right after login
    QString host;                // the host panel's name
    int accessLogCode = 0;       // the module number of its access-log entries
    // Called once, on the first opening.
    std::function<std::unique_ptr<ModuleScreen>(ModuleServices&)> create;
    // Ends with the screen shown and its first control focused.
    std::function<void(ModuleOpening&)> open;
};

class ModuleRegistry {
public:
    ModuleRegistry() = default;
    ModuleRegistry(std::initializer_list<ModuleDescriptor> modules);

    void add(ModuleDescriptor module);
    const ModuleDescriptor* find(int number) const;
    // In registration order, which is the order of the auto-login test and of Esc.
    const std::vector<ModuleDescriptor>& modules() const { return modules_; }

private:
    std::vector<ModuleDescriptor> modules_;
};
