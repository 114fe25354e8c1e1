// The login settings as last read from the settings file, which the login
// and the login-settings screens both show, and the central list of
// databases the last version check brought.
#pragma once

#include "login/settings/settings_store.h"

#include <QObject>
#include <QString>

class LoginSettings : public QObject {
    Q_OBJECT
public:
    // Reads the settings file; `loaded` tells the screens. Throws as
    // login_settings::loadSettings does, and then keeps what it held.
    void load();
    // Writes the settings file; `load` reads it back.
    void save(const login_settings::SettingsValues& values) const;

    const login_settings::LoadedSettings& values() const { return values_; }
    // The loaded "Parameters" text.
    const QString& launchOptions() const { return values_.parameters; }
    // Shown in a password box whose stored password could not be read.
    QString passwordPlaceholder() const;

    const QString& centralList() const { return centralList_; }
    void setCentralList(const QString& list) { centralList_ = list; }

signals:
    void loaded();

private:
    login_settings::LoadedSettings values_;
    QString centralList_;
};
