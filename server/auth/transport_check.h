// The transport credentials every connection presents: checked against the
// configured hash once, then recognised by a keyed hash of what was sent, so
// that later session opens cost no argon2id check. Opens that arrive while
// the same credentials are being checked (a fleet reconnecting after a
// restart) wait for that one check. The password itself is never kept.
#pragma once

#include "config.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class TransportCheck {
public:
    explicit TransportCheck(const Config& config);

    enum class Verdict { Valid, Invalid, NeedsCheck };
    // At once when it can be told: credentials that passed before, a wrong
    // user name, a test rig's plain password. Otherwise see join().
    Verdict quick(std::string_view user, std::string_view password);
    // When the same credentials are being checked, or have just passed,
    // `awaiting` gets the verdict (on the thread that settles it) and this
    // returns false. True: the caller checks them against hash() and tells
    // settle().
    bool join(std::string_view user, std::string_view password, std::function<void(bool verified)> awaiting);
    void settle(std::string_view user, std::string_view password, bool verified);
    const std::string& hash() const { return hash_; }

private:
    std::string fingerprint(std::string_view user, std::string_view password) const;

    const std::string user_;
    const std::string hash_;   // argon2id, or
    const std::string plain_;  // the password of a test rig
    std::string key_;          // random per process
    std::mutex mutex_;
    std::set<std::string> known_;  // fingerprints of credentials that passed
    std::map<std::string, std::vector<std::function<void(bool)>>> checking_;  // by fingerprint: who waits
};

}  // namespace server
