/*
 * Feeds raw settings bytes to decodeSettingsText and compares the text that comes out. Bytes that
 * are valid UTF-8 throughout are read as UTF-8, without a leading byte order mark; anything else
 * is read as Windows-1252 from the first byte to the last.
 */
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

TEST_P(SettingsTextDecoding, Decodes) {
    EXPECT_EQ(decodeSettingsText(GetParam().bytes), GetParam().expected);
}

// Two cases show how strict the UTF-8 test is. In c3 a9 20 e9 the last byte starts a sequence that
// never continues, so even the valid é before it comes out as Ã©. And c0 af would be an overlong
// slash.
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
        // Valid UTF-8 everywhere but one byte: the whole text is the old code page.
        DecodeCase{"MixedFallsBackWhole", "\xc3\xa9 \xe9", QString::fromUtf8("Ã© é")},
        DecodeCase{"OverlongUtf8IsNotUtf8", "\xc0\xaf", QString::fromUtf8("À¯")}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

}  // namespace
