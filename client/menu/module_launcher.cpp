/*
 * Keeps one slot per registered module and runs its opening. The constructor gives each module a
 * host in the shell; open finds the slot and passes a short-lived Opening to the descriptor's own
 * open function, which decides on the steps. The screen is created at the first install and kept
 * in the slot, which also serves as the services that screen calls back into.
 */
#include "menu/module_launcher.h"

#include "app/session.h"
#include "app/shell.h"
#include "base/platform.h"
#include "menu/main_menu.h"
#include "modules/module_services.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPushButton>

// One registered module: its host, its screen once created, and the
// services that screen is given.
class ModuleLauncher::Slot : public ModuleServices {
public:
    Slot(TfrmMain& menu, Shell& shell, Session& state, const ModuleDescriptor& descriptor)
        : menu(menu), shell(shell), state(state), descriptor(descriptor), host(shell.addHost(descriptor.host)) {}

    Session& session() override { return state; }
    RemoteConnection& connection() override { return menu.SQLConnection1; }
    using ModuleServices::logAccess;
    // Goes through the menu, so a module's entries use the menu connection and its handling of
    // failures.
    void logAccess(int module, const QString& action, int processTime, const remote::WriteKey& key) override {
        menu.logAccess(module, action, processTime, key);
    }
    void restartInactivityCount() override { menu.restartInactivityCount(); }
    void returnToMainMenu(QPushButton* mainMenuButton) override {
        mainMenuButton->setText(QStringLiteral("Loading..."));
        QCoreApplication::processEvents();
        if (state.Debug) shell.setCaption(state.LoginDatabase, {});
        shell.switchScreen(host, shell.menuHost(), menu.logoutButton());
        mainMenuButton->setText(QStringLiteral("Main Menu"));
    }
    void showCaption(const QString& text) override { shell.setCaption(state.LoginDatabase, text); }

    TfrmMain& menu;
    Shell& shell;
    Session& state;
    const ModuleDescriptor& descriptor;
    QFrame* host;
    // Null until the first install, then kept for later openings.
    std::unique_ptr<ModuleScreen> screen;
};

// One opening in progress, alive only during ModuleLauncher::open. The clock starts at
// construction, so the logged time covers the steps taken before logOpening is called.
class ModuleLauncher::Opening : public ModuleOpening {
public:
    Opening(Slot& slot, QPushButton* button, const QString& caption)
        : slot_(slot), button_(button), caption_(caption), start_(platform::monotonicMs()) {}

    void step(const QString& text) override {
        button_->setText(text);
        QCoreApplication::processEvents();
    }
    // A second opening reuses the screen, with whatever state it holds, but registers and installs
    // it again.
    ModuleScreen& install() override {
        if (!slot_.screen) slot_.screen = slot_.descriptor.create(slot_);
        slot_.shell.registerScreen(slot_.host, slot_.screen.get());
        slot_.shell.installScreen(slot_.host);
        if (slot_.state.Debug) slot_.shell.setCaption(slot_.state.LoginDatabase, caption_);
        return *slot_.screen;
    }
    void logOpening() override {
        slot_.logAccess(slot_.descriptor.accessLogCode, QStringLiteral("Open"),
                        static_cast<int>(platform::monotonicMs() - start_));
    }
    // Resetting the count keeps earlier escape presses from adding to those made in the module.
    // The module's host is shown before the others are hidden, so the window is not left empty in
    // between.
    void show() override {
        slot_.shell.resetEscapeCount();
        slot_.host->show();
        slot_.shell.menuHost()->hide();
        slot_.shell.loginHost()->hide();
    }
    void raise() override { slot_.host->raise(); }

private:
    Slot& slot_;
    QPushButton* button_;
    QString caption_;
    std::int64_t start_;
};

ModuleLauncher::ModuleLauncher(TfrmMain& menu, Shell& shell, Session& session, const ModuleRegistry& registry)
    : menu_(menu), registry_(registry) {
    for (const ModuleDescriptor& descriptor : registry_.modules())
        slots_.push_back(std::make_unique<Slot>(menu_, shell, session, descriptor));
}

// Defined here, where Slot is complete, so that the slots can be deleted.
ModuleLauncher::~ModuleLauncher() = default;

ModuleLauncher::Slot* ModuleLauncher::slot(int number) const {
    for (const auto& slot : slots_) {
        if (slot->descriptor.number == number) return slot.get();
    }
    return nullptr;
}

// A number without a slot is ignored.
void ModuleLauncher::open(int number, QPushButton* button, const QString& caption) {
    Slot* module = slot(number);
    if (!module) return;
    Opening opening(*module, button, caption);
    module->descriptor.open(opening);
}

ModuleScreen* ModuleLauncher::screen(int number) const {
    const Slot* module = slot(number);
    return module ? module->screen.get() : nullptr;
}
