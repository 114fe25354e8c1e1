// Settings files of earlier versions were written in the Windows 8-bit code
// page; ours are UTF-8. Reading accepts both.
#pragma once

#include <QByteArray>
#include <QString>

namespace login_settings {

// UTF-8 (with or without a byte-order mark) when the bytes are valid UTF-8,
// else Windows-1252.
QString decodeSettingsText(const QByteArray& bytes);

QString decodeWindows1252(const QByteArray& bytes);

}  // namespace login_settings
