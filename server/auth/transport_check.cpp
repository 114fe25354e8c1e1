/*
 * Tells whether presented credentials are the configured ones while running the costly check as
 * seldom as possible. A caller asks quick() first and on NeedsCheck goes to join(); if that
 * returns true, it runs the check and must call settle() whatever the outcome, or later callers
 * with the same credentials keep waiting. Fingerprints stand for the credentials in both tables,
 * which share one mutex.
 */
#include "auth/transport_check.h"

#include "password.h"

#include <sodium.h>

namespace server {
namespace {

// The configured credentials are one pair; room for a few in case the hash is
// changed under a running client fleet is plenty.
constexpr std::size_t kRemembered = 8;

}  // namespace

TransportCheck::TransportCheck(const Config& config)
    : user_(config.transportUser.toStdString()),
      hash_(config.transportPasswordHash.toStdString()),
      plain_(config.transportPassword.toStdString()) {
    randomToken();  // initialises libsodium
    key_.resize(crypto_generichash_KEYBYTES);
    randombytes_buf(key_.data(), key_.size());
}

std::string TransportCheck::fingerprint(std::string_view user, std::string_view password) const {
    crypto_generichash_state state;
    crypto_generichash_init(&state, reinterpret_cast<const unsigned char*>(key_.data()), key_.size(),
                            crypto_generichash_BYTES);
    // The length marks where the user name ends: ab with c hashes as 2:abc, a with bc as 1:abc.
    const std::string length = std::to_string(user.size()) + ":";
    for (const std::string_view part : {std::string_view(length), user, password})
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part.data()), part.size());
    std::string digest(crypto_generichash_BYTES, '\0');
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(digest.data()), digest.size());
    return digest;
}

TransportCheck::Verdict TransportCheck::quick(std::string_view user, std::string_view password) {
    if (!sameSecret(user, user_)) return Verdict::Invalid;
    // Without a configured hash the plain password decides at once, so NeedsCheck arises only with
    // a hash.
    if (hash_.empty()) return sameSecret(password, plain_) ? Verdict::Valid : Verdict::Invalid;
    std::lock_guard lock(mutex_);
    return known_.count(fingerprint(user, password)) ? Verdict::Valid : Verdict::NeedsCheck;
}

bool TransportCheck::join(std::string_view user, std::string_view password, std::function<void(bool)> awaiting) {
    const std::string seen = fingerprint(user, password);
    {
        std::lock_guard lock(mutex_);
        // Looked up again, because another caller's check may have been settled since quick()
        // answered.
        if (!known_.count(seen)) {
            // Whoever creates the entry does the check, and its own callback is not kept; those
            // who find an entry leave theirs in it.
            const auto [under, first] = checking_.try_emplace(seen);
            if (first) return true;
            under->second.push_back(std::move(awaiting));
            return false;
        }
    }
    awaiting(true);
    return false;
}

void TransportCheck::settle(std::string_view user, std::string_view password, bool verified) {
    const std::string seen = fingerprint(user, password);
    // The callbacks are moved out under the lock and called after it, so one that calls back into
    // this object does not deadlock.
    std::vector<std::function<void(bool)>> awaiting;
    {
        std::lock_guard lock(mutex_);
        if (verified) {
            // Forgetting everything costs no more than a new check for each pair still in use.
            if (known_.size() >= kRemembered) known_.clear();
            known_.insert(seen);
        }
        if (const auto under = checking_.find(seen); under != checking_.end()) {
            awaiting.swap(under->second);
            checking_.erase(under);
        }
    }
    for (const auto& tell : awaiting) tell(verified);
}

}  // namespace server
