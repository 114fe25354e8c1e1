/*
 * Describes the IPM module for whoever opens it: a factory for the screen and openIpm, which
 * installs the screen, logs, shows it, runs its opening sequence, raises it and only then focuses
 * Main Menu.
 */
#include "modules/ipm/ipm_module.h"

#include "modules/ipm/ipm_screen.h"

#include <QPushButton>

namespace {

void openIpm(ModuleOpening& opening) {
    auto& ipm = opening.install<Tfrm217>();
    opening.logOpening();
    opening.show();
    ipm.openSequence();
    opening.raise();
    ipm.mainMenuButton()->setFocus();
}

}  // namespace

ModuleDescriptor ipmModule() {
    return {
        .number = 217,
        .caption = QStringLiteral("IPM"),
        .autoLoginNames = {QStringLiteral("IPM")},
        .host = QStringLiteral("Master217"),
        .accessLogCode = 2217,
        .create = [](ModuleServices& services) { return std::make_unique<Tfrm217>(services); },
        .open = openIpm,
    };
}
