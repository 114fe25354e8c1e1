// Settings files of earlier versions were written in the Windows 8-bit code
// page; ours are UTF-8. Reading accepts both, even mixed in one file (an older
// client and this one sharing it), and UTF-16 as some Windows editors save it.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace login_settings {

// Bytes that cannot be read as settings text (broken UTF-16).
struct UndecodableText : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// With a UTF-16 byte-order mark (either order), UTF-16. Otherwise, without a
// leading UTF-8 byte-order mark, line by line: a line that is valid UTF-8 is
// UTF-8, any other line Windows-1252, so no line changes because another one
// is in the other encoding. Throws UndecodableText for broken UTF-16.
QString decodeSettingsText(const QByteArray& bytes);

QString decodeWindows1252(QByteArrayView bytes);

// The text when the bytes are valid UTF-8, else nothing. A leading
// byte-order mark stays in the text as a character.
std::optional<QString> decodeUtf8(QByteArrayView bytes);

}  // namespace login_settings
