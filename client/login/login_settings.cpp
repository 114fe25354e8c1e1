/*
 * Reads and writes the settings file; load() replaces the held values before it signals, while
 * save() leaves them alone until the next load().
 */
#include "login/login_settings.h"

#include "login/settings/settings_file.h"

void LoginSettings::load() {
    values_ = login_settings::loadSettings(login_settings::settingsFilePath());
    emit loaded();
}

void LoginSettings::save(const login_settings::SettingsValues& values) const {
    login_settings::saveSettings(login_settings::settingsFilePath(), values);
}

QString LoginSettings::passwordPlaceholder() const {
    return values_.passwordNotice.isEmpty() ? QString() : QStringLiteral("stored password unreadable");
}
