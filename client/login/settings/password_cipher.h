// The stored password: AES-256-CBC with PKCS#7 padding under the settings
// cipher key (build setting ULMIRA_SETTINGS_KEY), a fresh random 16-byte IV
// in front of the cipher text, standard Base64 on one line.
#pragma once

#include <QString>

#include <stdexcept>

namespace login_settings {

// The settings cipher key is not 32 printable ASCII characters. The message
// never contains the key.
class CipherKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stored value that cannot be deciphered. The message never contains the
// key or any deciphered text.
class CipherError : public std::runtime_error {
public:
    enum class Reason { NotBase64, BadLength, BadPadding, NotUtf8 };
    CipherError(Reason reason, const std::string& message) : std::runtime_error(message), reason_(reason) {}
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

// An empty password gives 44 Base64 characters (IV and one block of padding).
QString encipherPassword(const QString& password);

// The empty value deciphers to the empty password.
QString decipherPassword(const QString& stored);

}  // namespace login_settings
