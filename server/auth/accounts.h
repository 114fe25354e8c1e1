// Application users' accounts (the table app_user of each plant database)
// as the sessions see them: a session ends as soon as its user's stored
// password hash is no longer the one he logged in with, be it changed, the
// account disabled or removed.
#pragma once

#include "db/statement.h"
#include "sessions.h"

#include <optional>
#include <string>
#include <string_view>

namespace server {

// A disabled account keeps its hash behind this mark (UserAdmin), so that
// enabling it again restores the password; no password verifies against it.
inline constexpr char kDisabledMark = '!';

// What a session keeps of the hash: a digest, never the hash itself.
std::string credentialTag(std::string_view storedHash);

// The stored hash of `username` (upper case); nothing for an unknown user.
std::optional<std::string> storedHash(db::Connection& plant, const QString& username);

// False once the user's account no longer matches the session's login.
bool accountUnchanged(db::Connection& plant, const SessionLogin& login);

}  // namespace server
