#include "login/settings/text_encoding.h"

#include <gtest/gtest.h>

using login_settings::decodeSettingsText;

namespace {

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QString expected;
};

class SettingsTextDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(SettingsTextDecoding, Decodes) { EXPECT_EQ(decodeSettingsText(GetParam().bytes), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsTextDecoding,
    testing::Values(
        DecodeCase{"Utf8", "Caf\xc3\xa9 Serres \xe2\x82\xac", QString::fromUtf8("Café Serres €")},
        DecodeCase{"Utf8WithByteOrderMark", "\xef\xbb\xbf[Defaults]", QStringLiteral("[Defaults]")},
        DecodeCase{"Windows1252Letters", "Caf\xe9 Serres \xc5sa \xfc", QString::fromUtf8("Café Serres Åsa ü")},
        DecodeCase{"Windows1252HighControlRange", "\x80 \x8a\x9a \x93q\x94 \x96 \x9f",
                   QString::fromUtf8("€ Šš “q” – Ÿ")},
        // Bytes the code page leaves unassigned keep their code points.
        DecodeCase{"Windows1252Unassigned", "\x81\x8d\x8f\x90\x9d", QStringLiteral("\u0081\u008d\u008f\u0090\u009d")},
        // Each line in its own encoding: a line of the old code page leaves the UTF-8 lines alone.
        DecodeCase{"MixedLineByLine", "Jos\xc3\xa9\r\nCaf\xe9 \x80\r\n\xe2\x82\xac",
                   QString::fromUtf8("José\r\nCafé €\r\n€")},
        DecodeCase{"OneLineWithBothIsTheOldCodePage", "\xc3\xa9 \xe9", QString::fromUtf8("Ã© é")},
        DecodeCase{"Utf8MarkBeforeOldCodePage", "\xef\xbb\xbf[Defaults]\r\nUsername=Jos\xe9",
                   QString::fromUtf8("[Defaults]\r\nUsername=José")},
        DecodeCase{"Utf16LittleEndian", QByteArrayLiteral("\xff\xfe[\0D\0]\0\r\0\n\0\xe9\0"),
                   QString::fromUtf8("[D]\r\né")},
        DecodeCase{"Utf16BigEndian", QByteArrayLiteral("\xfe\xff\0[\0D\0]\0\n\x20\xac"), QString::fromUtf8("[D]\n€")},
        DecodeCase{"OverlongUtf8IsNotUtf8", "\xc0\xaf", QString::fromUtf8("À¯")}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(SettingsTextDecodingErrors, BrokenUtf16IsRefused) {
    const QByteArray broken[] = {
        QByteArrayLiteral("\xff\xfe[\0D"),  // half a character at the end
        QByteArrayLiteral("\xff\xfe"
                          "A\0\x65\xdc\n\0"),  // a lone low surrogate: could not be written back
        QByteArrayLiteral("\xfe\xff\0"
                          "A\xd8\x01\0\n"),  // a high surrogate without its low half
    };
    for (const QByteArray& bytes : broken)
        EXPECT_THROW(decodeSettingsText(bytes), login_settings::UndecodableText) << bytes.toHex().toStdString();
}

}  // namespace
