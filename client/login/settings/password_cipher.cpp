/*
 * Turns a password into the text kept in the settings file and back, using OpenSSL. Both
 * directions fetch and check the key anew on each call and share one layout: the IV in the first
 * 16 bytes, the cipher text behind it. A stored value passes checks for Base64, length, padding
 * and UTF-8 in that order, and the first that fails names the reason in a CipherError; a failing
 * library call while enciphering gives a plain std::runtime_error.
 */
#include "login/settings/password_cipher.h"

#include "base/build_settings.h"
#include "login/settings/text_encoding.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <memory>

namespace login_settings {
namespace {

constexpr int kKeySize = 32;
constexpr int kBlockSize = 16;

// The key bytes, cleared from memory when they go.
struct Key {
    // Each copy of a Key has its own array and clears it in its own destructor.
    std::array<unsigned char, kKeySize> bytes;
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    const unsigned char* data() const { return bytes.data(); }
};

Key settingsKey() {
    const QString text = build_settings::value("ULMIRA_SETTINGS_KEY");
    const bool printableAscii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; });
    // The size counts UTF-16 units. Since each is ASCII, 32 units become exactly 32 bytes, which
    // fills the array without overrunning it or losing bits in the cast.
    if (text.size() != kKeySize || !printableAscii) {
        throw CipherKeyError(
            "The settings cipher key (build setting ULMIRA_SETTINGS_KEY) must be exactly 32 printable "
            "ASCII characters.");
    }
    Key key;
    std::transform(text.begin(), text.end(), key.bytes.begin(),
                   [](QChar c) { return static_cast<unsigned char>(c.unicode()); });
    return key;
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Clears the plain text from memory when it goes.
struct Cleansed {
    // Holds a reference, so it must be declared after the array it clears: it is then destroyed
    // first, while the bytes still exist.
    QByteArray& bytes;
    ~Cleansed() { OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size())); }
};

CipherContext newContext() {
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) throw std::runtime_error("Cannot create a cipher context.");
    return context;
}

auto* bytesOf(QByteArray& bytes) { return reinterpret_cast<unsigned char*>(bytes.data()); }
const auto* bytesOf(const QByteArray& bytes) { return reinterpret_cast<const unsigned char*>(bytes.constData()); }

}  // namespace

QString encipherPassword(const QString& password) {
    const Key key = settingsKey();
    QByteArray plain = password.toUtf8();
    const Cleansed cleansePlain{plain};

    // Padding adds 1 to 16 bytes, so a full last block brings another one: 5 bytes need 16 + 16 =
    // 32, and 16 bytes need 16 + 32 = 48.
    QByteArray data(kBlockSize + (plain.size() / kBlockSize + 1) * kBlockSize, Qt::Uninitialized);
    // Fills only the IV at the front. A new one each time makes the same password give a different
    // stored text.
    if (RAND_bytes(bytesOf(data), kBlockSize) != 1) throw std::runtime_error("The random source failed.");

    const CipherContext context = newContext();
    int written = 0;
    int finalWritten = 0;
    // The order matters: the final call writes the last padded block behind what the update wrote.
    // For 20 bytes the update writes 16 and the final call 16.
    const bool ok = EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), bytesOf(data)) == 1 &&
                    EVP_EncryptUpdate(context.get(), bytesOf(data) + kBlockSize, &written, bytesOf(plain),
                                      static_cast<int>(plain.size())) == 1 &&
                    EVP_EncryptFinal_ex(context.get(), bytesOf(data) + kBlockSize + written, &finalWritten) == 1;
    if (!ok) throw std::runtime_error("The password could not be enciphered.");
    data.truncate(kBlockSize + written + finalWritten);
    return QString::fromLatin1(data.toBase64());
}

QString decipherPassword(const QString& stored) {
    // Returns before the key is read, so an empty value works even when no valid key is set.
    if (stored.isEmpty()) return {};
    using Reason = CipherError::Reason;

    const QByteArray text = stored.toLatin1();
    const auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // The decoder accepts text whose closing "=" signs are missing, so the length is checked as
    // well.
    if (text.size() % 4 != 0 || !decoded) {
        throw CipherError(Reason::NotBase64, "The stored password is not Base64 text.");
    }
    const QByteArray& data = decoded.decoded;
    // Even an empty password fills one block after the IV, so 32 bytes is the least possible.
    if (data.size() < 2 * kBlockSize || data.size() % kBlockSize != 0) {
        throw CipherError(Reason::BadLength, "The stored password has a wrong length: " + std::to_string(data.size()) +
                                                 " bytes where a 16-byte IV and whole 16-byte blocks were expected.");
    }

    const Key key = settingsKey();
    QByteArray plain(data.size() - kBlockSize, Qt::Uninitialized);
    const Cleansed cleansePlain{plain};
    const CipherContext context = newContext();
    int written = 0;
    int finalWritten = 0;
    // The update holds back the last block until the final call has checked and removed its
    // padding. Of 48 stored bytes, 32 are cipher text: the update gives 16 and the final call 0 to
    // 15.
    const bool ok = EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), bytesOf(data)) == 1 &&
                    EVP_DecryptUpdate(context.get(), bytesOf(plain), &written, bytesOf(data) + kBlockSize,
                                      static_cast<int>(data.size() - kBlockSize)) == 1 &&
                    EVP_DecryptFinal_ex(context.get(), bytesOf(plain) + written, &finalWritten) == 1;
    if (!ok) {
        throw CipherError(Reason::BadPadding,
                          "The stored password could not be deciphered: bad padding (the value is damaged "
                          "or was written with another settings key).");
    }

    // A view picks out the password instead of shortening the array, because the clean-up clears
    // only size() bytes and would miss a cut-off tail. A wrong key can leave valid padding by
    // chance, so the bytes are still checked as UTF-8.
    std::optional<QString> password = decodeUtf8(QByteArrayView(plain).first(written + finalWritten));
    if (!password) throw CipherError(Reason::NotUtf8, "The deciphered password is not UTF-8 text.");
    return *password;
}

}  // namespace login_settings
