// The settings file as the login screens read it: bytes in any of the
// encodings it may hold, loaded, saved back and loaded again. A save must
// keep every value it was given, and a document read back from its own text
// must give the same text.
#include "fuzz_check.h"

#include "login/settings/ini_document.h"
#include "login/settings/settings_file.h"
#include "login/settings/settings_store.h"
#include "login/settings/text_encoding.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>

namespace {

using namespace login_settings;

std::vector<DatabaseEntry> listed(std::vector<DatabaseEntry> rows) {
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const DatabaseEntry& row) { return row.code.isEmpty(); }),
               rows.end());
    return rows;
}

bool sameValues(const SettingsValues& a, const SettingsValues& b) {
    return a.username == b.username && a.password == b.password && a.database == b.database &&
           a.parameters == b.parameters && a.relvaneOne == b.relvaneOne && a.relvaneTwo == b.relvaneTwo &&
           listed(a.databases) == listed(b.databases);
}

void documentText(const QByteArray& bytes) {
    QString text;
    try {
        text = decodeSettingsText(bytes);
    } catch (const UndecodableText&) {
        return;
    }
    const QString once = IniDocument::parse(text).toText();
    FUZZ_REQUIRE(IniDocument::parse(once).toText() == once);
}

void loadSaveLoad(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    FUZZ_REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_REQUIRE(file.write(bytes) == bytes.size());
    file.close();
    LoadedSettings loaded;
    try {
        loaded = loadSettings(path);
    } catch (const SettingsFileError&) {
        return;  // text that cannot be read is refused, never guessed
    }
    try {
        readWorkerList(path);
    } catch (const SettingsValueError&) {
    }
    saveSettings(path, loaded);
    FUZZ_REQUIRE(sameValues(loadSettings(path), loaded));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    documentText(bytes);
    loadSaveLoad(folder.filePath(QStringLiteral("UlmiraTablet.ini")), bytes);
    return 0;
}
