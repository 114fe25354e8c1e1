// The transport credentials every connection presents: checked against the
// configured hash once, then recognised by a keyed hash of what was sent, so
// that later session opens cost no argon2id check. The password itself is
// never kept.
#pragma once

#include "config.h"

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace server {

class TransportCheck {
public:
    explicit TransportCheck(const Config& config);

    enum class Verdict { Valid, Invalid, NeedsCheck };
    // At once when it can be told: credentials that passed before, a wrong
    // user name, a test rig's plain password. Otherwise the password must be
    // checked against hash(), and remember() told when it passes.
    Verdict quick(std::string_view user, std::string_view password);
    const std::string& hash() const { return hash_; }
    void remember(std::string_view user, std::string_view password);

private:
    std::string fingerprint(std::string_view user, std::string_view password) const;

    const std::string user_;
    const std::string hash_;   // argon2id, or
    const std::string plain_;  // the password of a test rig
    std::string key_;          // random per process
    std::mutex mutex_;
    std::set<std::string> known_;  // fingerprints of credentials that passed
};

}  // namespace server
