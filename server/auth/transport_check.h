// The transport credentials every connection presents: checked against the
// configured hash once, then recognised by a keyed hash of what was sent, so
// that later session opens cost no argon2id check. The password itself is
// never kept.
#pragma once

#include "auth/password_checks.h"
#include "config.h"

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace server {

class TransportCheck {
public:
    TransportCheck(const Config& config, PasswordChecks& checks);

    bool valid(std::string_view user, std::string_view password);

private:
    std::string fingerprint(std::string_view user, std::string_view password) const;

    const std::string user_;
    const std::string hash_;   // argon2id, or
    const std::string plain_;  // the password of a test rig
    PasswordChecks& checks_;
    std::string key_;  // random per process
    std::mutex mutex_;
    std::set<std::string> known_;  // fingerprints of credentials that passed
};

}  // namespace server
