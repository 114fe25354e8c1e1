#include "login/settings/settings_file.h"

#include "base/log.h"
#include "base/platform.h"
#include "login/settings/text_encoding.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace login_settings {
namespace {

[[noreturn]] void fail(const QString& what, const QString& path, const QString& cause) {
    qCWarning(lcSettings).noquote() << what << path << cause;
    throw SettingsFileError(QStringLiteral("%1 \"%2\": %3").arg(what, path, cause).toStdString());
}

}  // namespace

QString settingsFilePath(const QString& documentsFolder) {
    return documentsFolder + QStringLiteral("/UlmiraTablet.ini");
}

QString settingsFilePath() {
    const QString documents = platform::documentsFolder();
    QDir().mkpath(documents);  // a failure shows where the file is written
    return settingsFilePath(documents);
}

IniDocument readSettingsFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read the settings file"), path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        fail(QStringLiteral("Cannot read the settings file"), path, file.errorString());
    }
    try {
        return IniDocument::parse(decodeSettingsText(bytes));
    } catch (const UndecodableText& error) {
        // Refused rather than read as something else: a save would overwrite it.
        fail(QStringLiteral("Cannot read the settings file"), path, QString::fromUtf8(error.what()));
    }
}

void writeSettingsFile(const QString& path, const IniDocument& document) {
    const QString cannotWrite = QStringLiteral("Cannot write the settings file");
    QSaveFile file(path);
    // Unbuffered, so that a short write (full disk) shows here: a buffered
    // write that fails while the buffer is flushed still lets commit() replace
    // the file with the part that was written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail(cannotWrite, path, file.errorString());
    // It holds enciphered passwords and the site's transport secret: its owner's alone.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        fail(cannotWrite, path, file.errorString());
    }
    const QByteArray bytes = document.toText().toUtf8();
    if (file.write(bytes) != bytes.size()) {
        // A short write sets no error of its own.
        const QString cause =
            file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("the disk is full");
        file.cancelWriting();
        fail(cannotWrite, path, cause);
    }
    if (!file.commit()) fail(cannotWrite, path, file.errorString());
}

}  // namespace login_settings
