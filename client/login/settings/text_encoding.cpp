#include "login/settings/text_encoding.h"

#include <QStringDecoder>

#include <array>

namespace login_settings {
namespace {

// 0x80-0x9F; the five bytes the code page leaves unassigned keep their C1
// control code points, so no byte is lost.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

QString decodeWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool inHighControlRange = byte >= 0x80 && byte <= 0x9F;
        text.append(QChar(inHighControlRange ? kHighControlRange[byte - 0x80] : char16_t(byte)));
    }
    return text;
}

std::optional<QString> decodeUtf8(QByteArrayView bytes) {
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (utf8.hasError()) return std::nullopt;
    return text;
}

QString decodeSettingsText(const QByteArray& bytes) {
    static const QByteArray byteOrderMark = "\xef\xbb\xbf";
    const QByteArrayView withoutMark = bytes.startsWith(byteOrderMark) ? QByteArrayView(bytes).sliced(3) : bytes;
    if (std::optional<QString> text = decodeUtf8(withoutMark)) return *text;
    return decodeWindows1252(bytes);
}

}  // namespace login_settings
