// Opens the registered modules in their hosts: creates each screen on first
// use with the services it is given, and runs its open sequence.
#pragma once

#include "modules/module_registry.h"

#include <QString>

#include <memory>
#include <vector>

class QPushButton;
class Shell;
class TfrmMain;
struct Session;

class ModuleLauncher {
public:
    ModuleLauncher(TfrmMain& menu, Shell& shell, Session& session, const ModuleRegistry& registry);
    ~ModuleLauncher();

    const ModuleRegistry& registry() const { return registry_; }
    // Runs the module's open sequence; `button` carries its progress texts.
    void open(int number, QPushButton* button, const QString& caption);
    // The module's screen once it has been opened, else null.
    ModuleScreen* screen(int number) const;

private:
    class Slot;
    class Opening;
    Slot* slot(int number) const;

    TfrmMain& menu_;
    ModuleRegistry registry_;
    std::vector<std::unique_ptr<Slot>> slots_;
};
