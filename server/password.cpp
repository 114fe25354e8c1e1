/*
 * Hashes and verifies passwords with argon2id, compares secrets and draws random tokens, all
 * through libsodium. Each public function calls ensureSodium() first, so callers need no set-up
 * step. That one initialisation is the only state they share.
 */
#include "password.h"

#include <sodium.h>

#include <stdexcept>

namespace server {
namespace {

void ensureSodium() {
    // Runs once, even when threads race for it. sodium_init() returns 1 if already initialised,
    // hence the >= 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium cannot be initialised");
}

}  // namespace

std::string hashPassword(std::string_view password, HashCost cost) {
    ensureSodium();
    char hash[crypto_pwhash_STRBYTES];
    const bool minimal = cost == HashCost::Minimal;
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return hash;
}

bool verifyPassword(const std::string& hash, std::string_view password) {
    ensureSodium();
    // Salt and cost are read from the hash string, so no HashCost is needed.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool sameSecret(std::string_view a, std::string_view b) {
    ensureSodium();
    // Only the length shows in the time taken.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string randomToken() {
    ensureSodium();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // Two digits per byte and a terminator: 65 characters.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

}  // namespace server
