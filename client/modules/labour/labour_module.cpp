/*
 * Describes the labour screen to the module registry and runs its opening. The screen is installed
 * first, then given its filter, first tab, lists and date, and shown only after its data has been
 * asked for. DateEdit1Change comes after the filter and the date because it refreshes the worker
 * list.
 */
#include "modules/labour/labour_module.h"

#include "login/settings/settings_file.h"
#include "login/settings/settings_store.h"
#include "modules/labour/labour_screen.h"

#include <QPushButton>

namespace {

void openLabour(ModuleOpening& opening) {
    opening.step(QStringLiteral("Loading...1/5"));
    auto& labour = opening.install<Tfrm190>();
    opening.step(QStringLiteral("Loading...2/5"));
    // The filter buttons are lit even when the stored default cannot be read.
    int filter = labour.workerFilter();
    try {
        filter = login_settings::readWorkerList(login_settings::settingsFilePath());
    } catch (...) {
        labour.showWorkerFilter(filter);
        // The rethrow ends the opening here, so after a failed settings read no list is loaded and
        // show() is not reached.
        throw;
    }
    labour.showWorkerFilter(filter);
    opening.step(QStringLiteral("Loading...3/5"));
    labour.showRawPunchesTab();
    labour.btnReloadListsClick();
    opening.step(QStringLiteral("Loading...4/5"));
    labour.setCalendarToday();
    opening.step(QStringLiteral("Loading...5/5"));
    labour.DateEdit1Change();
    labour.refreshExceptionCount();
    opening.logOpening();
    opening.show();
    opening.raise();
    labour.mainMenuButton()->setFocus();
}

}  // namespace

ModuleDescriptor labourModule() {
    return {
        .number = 190,
        .caption = QStringLiteral("Labour"),
        .autoLoginNames = {QStringLiteral("LABOUR"), QStringLiteral("LABOR")},
        .host = QStringLiteral("Master190"),
        .accessLogCode = 2190,
        .create = [](ModuleServices& services) { return std::make_unique<Tfrm190>(services); },
        .open = openLabour,
    };
}
