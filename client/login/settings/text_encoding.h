// Settings files of earlier versions were written in the Windows 8-bit code
// page; ours are UTF-8. Reading accepts both.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace login_settings {

// UTF-8 (with or without a byte-order mark) when the bytes are valid UTF-8,
// else Windows-1252.
QString decodeSettingsText(const QByteArray& bytes);

QString decodeWindows1252(const QByteArray& bytes);

// The text when the bytes are valid UTF-8, else nothing. A leading
// byte-order mark stays in the text as a character.
std::optional<QString> decodeUtf8(QByteArrayView bytes);

}  // namespace login_settings
