// The settings file "UlmiraTablet.ini" in the user's Documents folder: every
// access reads it whole and every change writes it back whole.
#pragma once

#include "login/settings/ini_document.h"

#include <QString>

#include <stdexcept>

namespace login_settings {

// The file could not be read or written; the message names the file and the cause.
class SettingsFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString settingsFilePath(const QString& documentsFolder);
// In the user's Documents folder, which is created when missing, so that a
// fresh account can save its settings.
QString settingsFilePath();

// A missing file reads as empty; one that exists but cannot be read throws,
// so that a later write cannot replace what could not be seen.
IniDocument readSettingsFile(const QString& path);

// Replaces the file in one step (a temporary file in the same folder, then a
// rename): on failure it throws and the file keeps its previous content.
void writeSettingsFile(const QString& path, const IniDocument& document);

}  // namespace login_settings
