/*
 * Reads a user's stored password hash and tells whether a session's login still matches it. The
 * login carries only the digest credentialTag() makes of a hash, so accountUnchanged() reads the
 * hash again, digests it the same way and compares the two.
 */
#include "auth/accounts.h"

#include <sodium.h>

namespace server {

std::string credentialTag(std::string_view storedHash) {
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(storedHash.data()),
                       storedHash.size(), nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::optional<std::string> storedHash(db::Connection& plant, const QString& username) {
    db::StatementLease query = plant.statement("SELECT password_hash FROM app_user WHERE username = :USERNAME");
    query->run({wire::Value::string(username.toStdString())});
    if (!query->next() || query->cell(0).kind != db::Cell::Kind::Text) return std::nullopt;
    return std::string(query->cell(0).bytes);
}

bool accountUnchanged(db::Connection& plant, const SessionLogin& login) {
    if (login.credential.empty()) return false;
    const std::optional<std::string> hash = storedHash(plant, login.username);
    // The mark is tested apart from the digest, so a tag made from a marked hash does not pass
    // either. The test for empty has to come first, as front() needs a character.
    return hash && !hash->empty() && hash->front() != kDisabledMark && credentialTag(*hash) == login.credential;
}

}  // namespace server
