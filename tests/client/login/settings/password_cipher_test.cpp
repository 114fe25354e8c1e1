/*
 * Checks the password cipher both against itself and against the openssl command, so that a
 * mistake made alike in both directions still shows. A stored password is Base64 over a 16-byte IV
 * followed by AES-256-CBC blocks: helpers build such strings under a fixed IV for
 * decipherPassword, and encipherPassword's output is taken apart again for openssl. Unusable input
 * must end in a CipherError with the matching reason, an unusable key in a CipherKeyError. The key
 * comes from an environment variable, which is state of the whole process, so the tests that
 * replace it put it back.
 */
#include "login/settings/password_cipher.h"

#include "settings_fixture.h"

#include <gtest/gtest.h>

using namespace login_settings;
using Reason = CipherError::Reason;

namespace {

const QByteArray kKeyHex = QByteArray(settings_test::kKey).toHex();
const QByteArray kIv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

// Enciphers with the openssl command, independent of our code.
QByteArray opensslEncipher(const QByteArray& plain, const QStringList& extraArguments = {}) {
    const auto result = settings_test::run(
        QStringLiteral("openssl"),
        QStringList{QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                    QString::fromLatin1(kKeyHex), QStringLiteral("-iv"), QString::fromLatin1(kIv.toHex())} +
            extraArguments,
        plain);
    // EXPECT, because the fatal ASSERT forms only compile in functions that return void.
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    return result.out;
}

// Puts the IV in front of the ciphertext before encoding; without it decipherPassword would take
// the first cipher block for the IV.
QString storedByOpenssl(const QByteArray& plain, const QStringList& extraArguments = {}) {
    return QString::fromLatin1((kIv + opensslEncipher(plain, extraArguments)).toBase64());
}

class PasswordRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(PasswordRoundTrip, DeciphersToThePasswordWithTheExpectedLength) {
    const QString password = QString::fromUtf8(GetParam());
    const QString stored = encipherPassword(password);

    // Counted in UTF-8 bytes, because those are enciphered: the password with the euro sign has 11
    // characters but 15 bytes.
    const qsizetype utf8Length = password.toUtf8().size();
    // IV plus padded blocks. PKCS#7 adds at least one byte, so 15 bytes fill one block, 16 * (0 +
    // 2) = 32 in all, while 16 bytes need a second one, 16 * (1 + 2) = 48.
    const qsizetype dataLength = 16 * (utf8Length / 16 + 2);
    // Base64 makes 4 characters of every started group of 3 bytes: 32 bytes give 34 / 3 * 4 = 44,
    // 48 bytes give 64.
    EXPECT_EQ(stored.size(), (dataLength + 2) / 3 * 4);
    EXPECT_EQ(decipherPassword(stored), password);
}

INSTANTIATE_TEST_SUITE_P(Passwords, PasswordRoundTrip,
                         testing::Values("", "a", "fifteen-bytes!!", "sixteen-bytes!!!", "seventeen-bytes!!",
                                         "p\xc3\xa4ss w\xc3\xb6rd \xe2\x82\xac",
                                         "\xef\xbb\xbf"
                                         "starts with a mark"));

TEST(PasswordCipher, EmptyPasswordIsFortyFourCharacters) {
    EXPECT_EQ(encipherPassword(QString()).size(), 44);
    // A stored value of no characters is read as an empty password and not refused for its length.
    EXPECT_EQ(decipherPassword(QString()), QString());
}

TEST(PasswordCipher, EveryEncipheringDrawsAFreshIv) {
    const QString first = encipherPassword(QStringLiteral("secret"));
    const QString second = encipherPassword(QStringLiteral("secret"));
    EXPECT_NE(first, second);
    // The first 16 bytes are the IV, so this shows where the difference comes from.
    EXPECT_NE(QByteArray::fromBase64(first.toLatin1()).left(16), QByteArray::fromBase64(second.toLatin1()).left(16));
}

TEST(PasswordCipher, DeciphersWhatTheOpensslCommandEnciphered) {
    EXPECT_EQ(decipherPassword(storedByOpenssl("Gr\xc3\xbcn-2019")), QString::fromUtf8("Grün-2019"));
    EXPECT_EQ(decipherPassword(storedByOpenssl("")), QString());
}

TEST(PasswordCipher, OpensslCommandDeciphersWhatWeEnciphered) {
    const QByteArray data = QByteArray::fromBase64(encipherPassword(QString::fromUtf8("Grün-2019")).toLatin1());
    // openssl takes the IV as an argument and expects the bare ciphertext on its input, so the
    // data is split after byte 16.
    const auto result = settings_test::run(
        QStringLiteral("openssl"),
        {QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
         QString::fromLatin1(kKeyHex), QStringLiteral("-iv"), QString::fromLatin1(data.left(16).toHex())},
        data.mid(16));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QString::fromUtf8("Grün-2019").toUtf8());
}

struct UndecipherableCase {
    const char* name;
    // A function rather than a string, so that the cipher and openssl run inside the test and not
    // while gtest collects the parameters.
    QString (*stored)();
    Reason reason;
};

class UndecipherablePassword : public testing::TestWithParam<UndecipherableCase> {};

TEST_P(UndecipherablePassword, FailsWithItsReasonAndWithoutSecretsInTheMessage) {
    try {
        decipherPassword(GetParam().stored());
        FAIL() << "deciphered";
    } catch (const CipherError& error) {
        EXPECT_EQ(error.reason(), GetParam().reason) << error.what();
        const std::string message = error.what();
        EXPECT_EQ(message.find(settings_test::kKey), std::string::npos);
        EXPECT_EQ(message.find("plain-secret"), std::string::npos);
    }
}

// The cases fail at successive steps. Chopping 2 of 44 characters leaves 42, no multiple of four;
// an IV alone has no block to decipher; 20 bytes after the IV are no multiple of 16; the last case
// has valid padding, but 0xff occurs nowhere in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndecipherablePassword,
    testing::Values(
        UndecipherableCase{"PlainText", [] { return QStringLiteral("plain-secret"); }, Reason::NotBase64},
        UndecipherableCase{"MissingPadding", [] { return encipherPassword(QStringLiteral("plain-secret")).chopped(2); },
                           Reason::NotBase64},
        UndecipherableCase{"OnlyAnIv", [] { return QString::fromLatin1(kIv.toBase64()); }, Reason::BadLength},
        UndecipherableCase{"NotWholeBlocks", [] { return QString::fromLatin1((kIv + QByteArray(20, 'x')).toBase64()); },
                           Reason::BadLength},
        // A last byte of 0x11 is no PKCS#7 padding of a 16-byte block.
        UndecipherableCase{
            "BadPadding",
            [] { return storedByOpenssl(QByteArray("plain-secret\x11\x11\x11\x11"), {QStringLiteral("-nopad")}); },
            Reason::BadPadding},
        UndecipherableCase{"NotUtf8", [] { return storedByOpenssl("plain-secret\xff\xfe"); }, Reason::NotUtf8}),
    [](const testing::TestParamInfo<UndecipherableCase>& info) { return std::string(info.param.name); });

class BadSettingsKey : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Must come before the key is replaced, since encipherPassword would throw with the bad
        // one.
        storedWithGoodKey = encipherPassword(QStringLiteral("secret"));
        qputenv("ULMIRA_SETTINGS_KEY", GetParam());
    }
    void TearDown() override { qputenv("ULMIRA_SETTINGS_KEY", settings_test::kKey); }

    QString storedWithGoodKey;
};

TEST_P(BadSettingsKey, IsRefusedWithoutShowingIt) {
    try {
        encipherPassword(QStringLiteral("secret"));
        FAIL() << "enciphered";
    } catch (const CipherKeyError& error) {
        EXPECT_EQ(std::string(error.what()).find(GetParam()), std::string::npos);
    }
    // The stored text is good, so only the key can cause this error.
    EXPECT_THROW(decipherPassword(storedWithGoodKey), CipherKeyError);
}

// AES-256 needs 32 bytes. These have 31, then 33, then 32 characters that make 33 bytes because of
// the é, and last 32 bytes of which one is a tab, so the right length alone is not enough.
INSTANTIATE_TEST_SUITE_P(Keys, BadSettingsKey,
                         testing::Values("Test-Key-For-Settings-012345678", "Test-Key-For-Settings-0123456789X",
                                         "Test-Key-For-Settings-012345678\xc3\xa9",
                                         "Test-Key-For-Settings\t0123456789"));

}  // namespace
