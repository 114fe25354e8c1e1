/*
 * Turns the raw bytes of a settings file into text. decodeSettingsText looks at the byte-order
 * mark first: UTF-16 is decoded as a whole and must be flawless, while everything else is tried
 * line by line as UTF-8, with Windows-1252 as the fallback that accepts any byte.
 */
#include "login/settings/text_encoding.h"

#include <QStringDecoder>

#include <array>

namespace login_settings {
namespace {

// 0x80-0x9F; the five bytes the code page leaves unassigned keep their C1
// control code points, so no byte is lost.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeUtf16(QByteArrayView bytes, bool littleEndian) {
    QStringDecoder utf16(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                         QStringConverter::Flag::Stateless);
    QString text = utf16(bytes);
    // The decoder lets a lone surrogate through; it could not be written back.
    if (utf16.hasError() || bytes.size() % 2 != 0 || !text.isValidUtf16()) {
        throw UndecodableText("the file is marked as UTF-16 but holds broken UTF-16 text");
    }
    return text;
}

}  // namespace

QString decodeWindows1252(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // char may be signed; without the cast 0x80 would be negative and miss the range test.
        const auto byte = static_cast<unsigned char>(c);
        const bool inHighControlRange = byte >= 0x80 && byte <= 0x9F;
        // 0x80 is entry 0 of the table, U+20AC; outside the range the byte is its own code point,
        // as 0xE9 is U+00E9.
        text.append(QChar(inHighControlRange ? kHighControlRange[byte - 0x80] : char16_t(byte)));
    }
    return text;
}

std::optional<QString> decodeUtf8(QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (utf8.hasError()) return std::nullopt;
    return text;
}

QString decodeSettingsText(const QByteArray& bytes) {
    const bool littleEndian = bytes.startsWith("\xff\xfe");
    if (littleEndian || bytes.startsWith("\xfe\xff")) return decodeUtf16(QByteArrayView(bytes).sliced(2), littleEndian);

    static const QByteArray byteOrderMark = "\xef\xbb\xbf";
    QByteArrayView rest = bytes.startsWith(byteOrderMark) ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    QString text;
    text.reserve(rest.size());
    while (!rest.isEmpty()) {
        const qsizetype lineFeed = rest.indexOf('\n');
        // A line feed byte cannot occur inside a UTF-8 sequence, so no character is cut in two. A
        // line with "Café" stored with the single byte 0xE9 is not valid UTF-8, and that line
        // alone falls back to Windows-1252.
        const QByteArrayView line = lineFeed < 0 ? rest : rest.first(lineFeed + 1);
        if (std::optional<QString> utf8 = decodeUtf8(line)) {
            text += *utf8;
        } else {
            text += decodeWindows1252(line);
        }
        rest = rest.sliced(line.size());
    }
    return text;
}

}  // namespace login_settings
